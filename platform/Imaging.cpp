#include "platform/Imaging.h"

namespace dorvane {

std::vector<std::uint8_t> IcoFromImageFile(const std::wstring& path) {
  const auto image = DecodeImageFile(path);
  return image ? MakeIcoFile(*image, EncodePng) : std::vector<std::uint8_t>{};
}

}  // namespace dorvane
