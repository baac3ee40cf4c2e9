#pragma once
// ICO files written byte by byte, as the format's documentation lays them
// out, for tests that need icons of known sizes, depths and pixels. The one
// writer every test uses, so the layout is spelled out once.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace dorvane::test {

struct IcoImage {
  int size = 16;  // width and height; 256 is written as 0 in the directory
  int bits = 32;
  // BGRA (0xAARRGGBB) of pixel (x, y), y from the top; none: every byte 0.
  // Only for 32-bit images.
  std::function<std::uint32_t(int x, int y)> pixel;
  bool maskOpaque = true;  // the AND mask all 0 (opaque) or all 1
  // When not empty the image is stored as these bytes (a PNG) instead.
  std::vector<std::uint8_t> png;
};

inline void PutLe(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// The image's bytes as the file holds them: a BITMAPINFOHEADER of twice the
// height (colour and mask rows), the palette, the colour rows bottom up, and
// the AND mask, each row padded to 32 bits.
inline std::vector<std::uint8_t> IcoImageBytes(const IcoImage& im) {
  if (!im.png.empty()) return im.png;
  const auto size = static_cast<std::size_t>(im.size);
  const std::size_t stride = ((size * static_cast<std::size_t>(im.bits) + 31) / 32) * 4;
  const std::size_t maskRow = ((size + 31) / 32) * 4;
  const std::size_t palette = im.bits <= 8 ? (std::size_t{1} << im.bits) * 4 : 0;
  std::vector<std::uint8_t> data;
  PutLe(data, 40, 4);
  PutLe(data, static_cast<std::uint32_t>(im.size), 4);
  PutLe(data, static_cast<std::uint32_t>(im.size * 2), 4);
  PutLe(data, 1, 2);
  PutLe(data, static_cast<std::uint32_t>(im.bits), 2);
  PutLe(data, 0, 4);                                         // no compression
  PutLe(data, static_cast<std::uint32_t>(stride * size), 4);  // colour bytes
  for (int i = 0; i < 4; ++i) PutLe(data, 0, 4);
  data.resize(data.size() + palette, 0);
  for (int y = im.size - 1; y >= 0; --y) {
    if (im.bits == 32 && im.pixel) {
      for (int x = 0; x < im.size; ++x) PutLe(data, im.pixel(x, y), 4);
    } else {
      data.resize(data.size() + stride, 0);
    }
  }
  data.resize(data.size() + maskRow * size, im.maskOpaque ? 0x00 : 0xFF);
  return data;
}

// An ICO file of the images, in order, each directory entry pointing at its data.
inline std::vector<std::uint8_t> IcoFile(const std::vector<IcoImage>& images) {
  std::vector<std::uint8_t> file;
  PutLe(file, 0, 2);
  PutLe(file, 1, 2);
  PutLe(file, static_cast<std::uint32_t>(images.size()), 2);
  std::vector<std::vector<std::uint8_t>> data;
  for (const IcoImage& im : images) data.push_back(IcoImageBytes(im));
  std::size_t offset = 6 + 16 * images.size();
  for (std::size_t i = 0; i < images.size(); ++i) {
    const auto side = static_cast<std::uint8_t>(images[i].size == 256 ? 0 : images[i].size);
    file.push_back(side);
    file.push_back(side);
    file.push_back(0);  // no palette count: a true-colour or a full palette
    file.push_back(0);
    PutLe(file, 1, 2);
    PutLe(file, static_cast<std::uint32_t>(images[i].bits), 2);
    PutLe(file, static_cast<std::uint32_t>(data[i].size()), 4);
    PutLe(file, static_cast<std::uint32_t>(offset), 4);
    offset += data[i].size();
  }
  for (const auto& d : data) file.insert(file.end(), d.begin(), d.end());
  return file;
}

// One 32-bit image of side pixels, all of one BGRA colour.
inline std::vector<std::uint8_t> SolidIco(int side, std::uint32_t bgra) {
  return IcoFile({IcoImage{side, 32, [bgra](int, int) { return bgra; }, true, {}}});
}

}  // namespace dorvane::test
