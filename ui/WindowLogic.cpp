/*
 * Answers the list's mouse questions from plain row numbers and flags, and picks an image from ICO
 * bytes, keeping no state between calls.
 */
#include "ui/WindowLogic.h"

#include "platform/IcoFile.h"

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

// Equal indexes give false, as an upward move does; AcceptsDrop already refuses a drop on the
// dragged row.
bool IsDownwardMove(int dragIndex, int targetIndex) { return dragIndex < targetIndex; }

bool SelectsOnHover(int row, int rowCount, bool rowIsSeparator) {
  return row >= 0 && row < rowCount && !rowIsSeparator;
}

std::optional<TIcoImage> PickIcoImage(std::span<const std::uint8_t> bytes, int wanted) {
  // The ICO reader is the one the icon box and the fuzzer use.
  const TIcoParseResult ico = ParseIco(bytes);
  if (!ico) return std::nullopt;
  const std::optional<TIcoEntry> entry = PickIcoEntry(ico, wanted);
  if (!entry) return std::nullopt;
  // Offset and size point into the caller's bytes, so the result means something only together
  // with that same buffer.
  return TIcoImage{entry->offset, entry->size, entry->width, entry->height, entry->bitCount};
}

}  // namespace dorvane
