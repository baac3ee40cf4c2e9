#include "platform/AtomicFile.h"

#include <atomic>

namespace dorvane {
namespace {
std::atomic<WriteFault> g_fault{WriteFault::None};
}

void SetWriteFaultForTesting(WriteFault fault) { g_fault = fault; }

namespace detail {
WriteFault CurrentWriteFault() { return g_fault.load(); }
}  // namespace detail

}  // namespace dorvane
