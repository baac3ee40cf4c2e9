#include "ui/Icons_win.h"

#include "ui/WindowLogic.h"

namespace dorvane {

UniqueIcon LoadIcoBytes(std::span<const std::uint8_t> bytes, int size) {
  const auto image = PickIcoImage(bytes, size);
  if (!image) return UniqueIcon();
  // The system reads the image directly from the bytes; PickIcoImage has
  // checked that it lies within them.
  auto* data = const_cast<PBYTE>(bytes.data() + image->offset);
  return UniqueIcon(::CreateIconFromResourceEx(data, static_cast<DWORD>(image->size), TRUE, 0x00030000, size, size,
                                               LR_DEFAULTCOLOR));
}

}  // namespace dorvane
