#include "platform/Imaging.h"

namespace dorvane {

std::vector<std::uint8_t> IcoFromImageFile(const std::wstring& path) {
  const auto image = DecodeImageFile(path);
  return image ? MakeIcoFile(*image, EncodePng) : std::vector<std::uint8_t>{};
}

std::optional<TBgraImage> ScaleToSide(const TBgraImage& image, int side) {
  if (!image.Valid() || side < 1 || image.width != image.height) return std::nullopt;
  if (image.width == side) return image;
  if (image.width > side) {
    TBgraImage smaller = ScaleDownToFit(image, side);
    if (!smaller.Valid()) return std::nullopt;
    return smaller;
  }
  return ScaleUpToSide(image, side);
}

std::vector<std::uint8_t> LauncherIconFile(std::span<const std::uint8_t> storedIcon) {
  const std::optional<TBgraImage> decoded = DecodeIcoImage(storedIcon);
  if (!decoded) return {};
  // The stored icon is square already (MakeIcoFile); one that is not, from a
  // hand-edited file, is made so rather than stretched.
  const TBgraImage square = CentreOnSquare(*decoded);
  std::vector<TBgraImage> images;
  for (const int side : kLauncherIconSides) {
    std::optional<TBgraImage> scaled = ScaleToSide(square, side);
    if (!scaled) return {};
    images.push_back(std::move(*scaled));
  }
  return WriteIcoImages(images, EncodePng);
}

}  // namespace dorvane
