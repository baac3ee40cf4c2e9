#include "platform/AtomicFile.h"

#include <atomic>

namespace dorvane {
namespace {
std::atomic<WriteFault> g_fault{WriteFault::None};
std::atomic<bool> g_skipFlush{false};
}

void SetSkipFlushForTesting(bool skip) { g_skipFlush = skip; }

void SetWriteFaultForTesting(WriteFault fault) { g_fault = fault; }

namespace detail {
WriteFault CurrentWriteFault() { return g_fault.load(); }
bool SkipFlush() { return g_skipFlush.load(); }
}  // namespace detail

}  // namespace dorvane
