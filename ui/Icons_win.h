#pragma once
#include <windows.h>

#include <cstdint>
#include <span>

#include "platform/Handles_win.h"

namespace dorvane {

// An icon made from the bytes of an ICO file at size x size pixels, from the
// image that suits that size best; none when the bytes hold no usable icon.
UniqueIcon LoadIcoBytes(std::span<const std::uint8_t> bytes, int size);

// Draws stored icons on list rows. A 32-bit image of exactly the row's icon size
// (the common case) is alpha-blended straight from the bytes through one reused
// bitmap; every other image goes through a system icon. Making a system icon
// per row was most of the cost of the first painted list.
class TIconPainter {
 public:
  // False when the bytes hold no usable icon; nothing is drawn then.
  bool Draw(HDC dc, int x, int y, std::span<const std::uint8_t> bytes, int size);

 private:
  bool Blend(HDC dc, int x, int y, const std::uint8_t* image, std::size_t imageSize, int size);

  UniqueGdiObject bitmap_;  // destroyed after the DC it is selected into
  UniqueMemoryDc dc_;
  void* bits_ = nullptr;
  int size_ = 0;
};

}  // namespace dorvane
