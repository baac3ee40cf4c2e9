#pragma once
#include <windows.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/Handles_win.h"

namespace dorvane {

// An icon made from the bytes of an ICO file at size x size pixels, from the
// image that suits that size best; none when the bytes hold no usable icon.
UniqueIcon LoadIcoBytes(std::span<const std::uint8_t> bytes, int size);

// The icon the icon prompt takes from a chosen file, as ICO bytes: an .ico
// file's own bytes (every image kept), a PNG image made into a one-image
// icon, the shell's icon of anything else. Empty when the file gives none.
std::vector<std::uint8_t> IconFromChosenFile(const std::wstring& file);
// The icon as one 32-bit image (a launcher's icon is stored so): bytes that
// are one already stay as they are; of several, the largest is taken and
// made into a one-image icon as the editor makes one. Empty when no image
// can be read.
std::vector<std::uint8_t> OneImageIcon(const std::vector<std::uint8_t>& bytes);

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
