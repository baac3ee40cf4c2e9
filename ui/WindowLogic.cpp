#include "ui/WindowLogic.h"

#include <cstdint>
#include <algorithm>
#include <cstdlib>


namespace dorvane {

bool StartsDrag(bool leftButton, TModifiers mods, bool listMode, int row, int rowCount, bool rowIsSeparator) {
  if (!leftButton || !mods.ctrl || mods.shift || mods.alt || !listMode) return false;
  return row >= 0 && row < rowCount && !rowIsSeparator;
}

bool AcceptsDrop(bool sourceIsThisList, int dragIndex, int row, int rowCount) {
  return sourceIsThisList && row != dragIndex && row >= 0 && row < rowCount;
}

bool IsDownwardMove(int dragIndex, int targetIndex) { return dragIndex < targetIndex; }

bool SelectsOnHover(int row, int rowCount, bool rowIsSeparator) {
  return row >= 0 && row < rowCount && !rowIsSeparator;
}

namespace {

std::uint32_t ReadLe(std::span<const std::uint8_t> b, std::size_t at, int width) {
  std::uint32_t v = 0;
  for (int i = width - 1; i >= 0; --i) v = (v << 8) | b[at + static_cast<std::size_t>(i)];
  return v;
}

// The image data must be something the system can decode: a PNG, or a DIB
// whose header, palette and both masks fit inside it.
bool PayloadDrawable(std::span<const std::uint8_t> image) {
  static constexpr std::uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (image.size() >= 8 && std::equal(kPng, kPng + 8, image.begin())) return true;
  if (image.size() < 40) return false;
  const std::uint32_t headerSize = ReadLe(image, 0, 4);
  const std::int32_t width = static_cast<std::int32_t>(ReadLe(image, 4, 4));
  const std::int32_t height = static_cast<std::int32_t>(ReadLe(image, 8, 4));
  const std::uint32_t planes = ReadLe(image, 12, 2), bits = ReadLe(image, 14, 2);
  const std::uint32_t usedColours = ReadLe(image, 32, 4);
  if (headerSize < 40 || headerSize > image.size() || planes != 1) return false;
  if (width <= 0 || width > 1024 || height <= 0 || height > 2048) return false;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
  const std::uint64_t paletteEntries = bits <= 8 ? (usedColours ? usedColours : (1u << bits)) : usedColours;
  if (paletteEntries > 256) return false;
  const std::uint64_t rows = static_cast<std::uint64_t>(height) / 2;
  const std::uint64_t colourStride = ((static_cast<std::uint64_t>(width) * bits + 31) / 32) * 4;
  const std::uint64_t maskStride = ((static_cast<std::uint64_t>(width) + 31) / 32) * 4;
  const std::uint64_t needed = headerSize + paletteEntries * 4 + colourStride * rows + maskStride * rows;
  return needed <= image.size();
}

}  // namespace

std::optional<TIcoImage> PickIcoImage(std::span<const std::uint8_t> bytes, int wanted) {
  constexpr std::size_t kHeader = 6, kEntry = 16;
  if (bytes.size() < kHeader) return std::nullopt;
  if (ReadLe(bytes, 0, 2) != 0 || ReadLe(bytes, 2, 2) != 1) return std::nullopt;
  const std::size_t count = ReadLe(bytes, 4, 2);
  if (count == 0 || kHeader + count * kEntry > bytes.size()) return std::nullopt;

  std::optional<TIcoImage> best;
  auto better = [wanted](const TIcoImage& a, const TIcoImage& b) {
    const bool aFits = a.width >= wanted, bFits = b.width >= wanted;
    if (aFits != bFits) return aFits;
    if (a.width != b.width) return aFits ? a.width < b.width : a.width > b.width;
    return a.bitCount > b.bitCount;
  };
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = kHeader + i * kEntry;
    TIcoImage image;
    image.width = bytes[at] == 0 ? 256 : bytes[at];
    image.height = bytes[at + 1] == 0 ? 256 : bytes[at + 1];
    image.bitCount = static_cast<int>(ReadLe(bytes, at + 6, 2));
    image.size = ReadLe(bytes, at + 8, 4);
    image.offset = ReadLe(bytes, at + 12, 4);
    // An image must lie wholly after the directory and inside the bytes.
    if (image.size == 0 || image.offset < kHeader + count * kEntry || image.offset > bytes.size() ||
        image.size > bytes.size() - image.offset)
      return std::nullopt;
    if (!PayloadDrawable(bytes.subspan(image.offset, image.size))) continue;
    if (!best || better(image, *best)) best = image;
  }
  return best;
}

}  // namespace dorvane
