#pragma once
// Decisions of the launcher window's mouse handling that need no window: when
// a drag starts and where a drop goes. The rows, the mode and the commands
// are the launcher model's; which image of an icon's bytes is drawn is the
// ICO reader's.
#include "platform/Geometry.h"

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

// Mouse-move selection: the row under the mouse when it is an entry row.
bool SelectsOnHover(int row, int rowCount, bool rowIsSeparator);

// Where an entry row's title is drawn at dpi: right of the icon, on the icon's
// own band, so that a title centred in it sits on the icon's middle at every
// DPI, and short of the row's right edge.
TRect TitleBounds(const TRect& row, int dpi);
// Whether a title this many pixels wide shows whole in those bounds; one that
// does not ends in an ellipsis and shows whole only as a tooltip.
bool TitleFits(int titleWidth, const TRect& bounds);

}  // namespace dorvane
