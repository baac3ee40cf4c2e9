#pragma once
// Decisions of the launcher window's mouse handling that need no window: when
// a drag starts and where a drop goes, and which image of an icon's bytes is
// drawn. The rows, the mode and the commands are the launcher model's.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/LauncherModel.h"

namespace dorvane {

struct TModifiers {
  bool ctrl = false;
  bool shift = false;
  bool alt = false;
};

// A left press with exactly Ctrl held, in list mode, on a row that is not a
// separator, starts a drag at once.
bool StartsDrag(bool leftButton, TModifiers mods, bool listMode, int row, int rowCount, bool rowIsSeparator);
// A drag from this list is accepted over any other row, separators included.
bool AcceptsDrop(bool sourceIsThisList, int dragIndex, int row, int rowCount);
bool IsDownwardMove(int dragIndex, int targetIndex);

// Mouse-move selection: the row under the mouse when it is an entry row.
bool SelectsOnHover(int row, int rowCount, bool rowIsSeparator);

// One image of an ICO file.
struct TIcoImage {
  std::size_t offset = 0;
  std::size_t size = 0;
  int width = 0;
  int height = 0;
  int bitCount = 0;
};
// The image to draw at wanted pixels: the smallest one at least that large,
// else the largest; among equal sizes the deepest colour. Nothing when the
// bytes are not an ICO file whose directory fits inside them, or when no
// image in it is a PNG or a complete DIB.
std::optional<TIcoImage> PickIcoImage(std::span<const std::uint8_t> bytes, int wanted);

}  // namespace dorvane
