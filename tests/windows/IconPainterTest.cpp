// Stored icons drawn on a row: alpha-blended 32-bit images, images drawn
// through their mask, and bytes that are no icon.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ui/Icons_win.h"

namespace dorvane {
namespace {

// An ICO with one size x size 32-bit image; pixel(x, y) gives BGRA, y from the top.
template <class Pixel>
std::vector<std::uint8_t> MakeIco(int size, Pixel pixel, bool maskOpaque) {
  std::vector<std::uint8_t> b;
  const auto u16 = [&](unsigned v) { b.push_back(v & 0xFF); b.push_back((v >> 8) & 0xFF); };
  const auto u32 = [&](unsigned v) { u16(v & 0xFFFF); u16(v >> 16); };
  const unsigned maskRow = ((size + 31) / 32) * 4;
  const unsigned imageBytes = 40 + size * size * 4 + maskRow * size;
  u16(0); u16(1); u16(1);
  b.push_back(static_cast<std::uint8_t>(size)); b.push_back(static_cast<std::uint8_t>(size)); b.push_back(0); b.push_back(0);
  u16(1); u16(32); u32(imageBytes); u32(22);
  u32(40); u32(size); u32(2 * size); u16(1); u16(32); u32(0); u32(size * size * 4); u32(0); u32(0); u32(0); u32(0);
  for (int y = size - 1; y >= 0; --y)
    for (int x = 0; x < size; ++x) u32(pixel(x, y));
  for (int i = 0; i < static_cast<int>(maskRow) * size; ++i) b.push_back(maskOpaque ? 0x00 : 0xFF);
  return b;
}

class Canvas {
 public:
  explicit Canvas(int size) : dc_(::CreateCompatibleDC(nullptr)) {
    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), size, -size, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    bitmap_.reset(::CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0));
    ::SelectObject(dc_.get(), bitmap_.get());
    std::memset(bits_, 0xFF, static_cast<std::size_t>(size) * size * 4);  // white
    size_ = size;
  }
  HDC dc() const { return dc_.get(); }
  // 0x00RRGGBB at (x, y) from the top.
  unsigned At(int x, int y) {
    ::GdiFlush();
    return bits_[y * size_ + x] & 0xFFFFFF;
  }

 private:
  UniqueGdiObject bitmap_;
  UniqueMemoryDc dc_;
  unsigned* bits_ = nullptr;
  int size_ = 0;
};

TEST(IconPainter, BlendsByAlphaAndFallsBackToTheMask) {
  TIconPainter painter;
  // Left half opaque red, right half half-transparent blue, bottom row fully transparent.
  const auto alpha = MakeIco(32, [](int x, int y) -> unsigned {
    if (y == 31) return 0x00000000;
    return x < 16 ? 0xFFFF0000 : 0x800000FF;
  }, false);
  Canvas c(40);
  ASSERT_TRUE(painter.Draw(c.dc(), 4, 3, alpha, 32));
  EXPECT_EQ(c.At(5, 5), 0xFF0000u);
  const unsigned mixed = c.At(30, 5);  // half blue over white
  EXPECT_NEAR(static_cast<int>(mixed & 0xFF), 255, 1);
  EXPECT_NEAR(static_cast<int>((mixed >> 8) & 0xFF), 127, 2);
  EXPECT_NEAR(static_cast<int>((mixed >> 16) & 0xFF), 127, 2);
  EXPECT_EQ(c.At(10, 3 + 31), 0xFFFFFFu);  // transparent row leaves the row's colour
  EXPECT_EQ(c.At(2, 2), 0xFFFFFFu);        // nothing outside the icon

  // No alpha at all: the mask decides, as for icons made before alpha existed.
  const auto masked = MakeIco(32, [](int, int) -> unsigned { return 0x0000FF00; }, true);
  Canvas m(40);
  ASSERT_TRUE(painter.Draw(m.dc(), 4, 3, masked, 32));
  EXPECT_EQ(m.At(10, 10), 0x00FF00u);

  // A size the image does not have is scaled by the system icon path.
  Canvas s(60);
  ASSERT_TRUE(painter.Draw(s.dc(), 0, 0, alpha, 48));
  EXPECT_EQ(s.At(5, 5), 0xFF0000u);

  const std::vector<std::uint8_t> junk{0, 0, 1, 0, 1, 0, 32, 32};
  Canvas j(40);
  EXPECT_FALSE(painter.Draw(j.dc(), 0, 0, junk, 32));
  EXPECT_EQ(j.At(10, 10), 0xFFFFFFu);
}

}  // namespace
}  // namespace dorvane
