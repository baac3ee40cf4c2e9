// Icon bytes come from configuration files anyone may edit. The directory
// reader must neither crash nor read outside them, and the image it picks,
// for every size asked, must be a drawable one of the directory.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/IcoFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const auto ico = dorvane::ParseIco(bytes);
  if (!ico && !ico.images.empty()) std::abort();
  for (const auto& e : ico.images) {
    // Every image lies inside the bytes and after the directory.
    if (e.offset > size || e.size > size - e.offset || e.offset < 6 + 16 * ico.images.size()) std::abort();
    if (e.drawable) {
      volatile std::uint8_t last = data[e.offset + e.size - 1];
      (void)last;
    }
  }
  for (const int wanted : {1, 16, 29, 32, 48, 256}) {
    const auto picked = dorvane::PickIcoEntry(ico, wanted);
    if (picked && !picked->drawable) std::abort();
    if (picked && picked->offset + picked->size > size) std::abort();
  }
  return 0;
}
