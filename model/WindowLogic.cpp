/*
 * Stateless checks of rows, buttons and modifier keys for the mouse handling, and the title's
 * rectangle scaled from design sizes to the DPI.
 */
#include "model/WindowLogic.h"

#include "model/Design.h"

namespace dorvane {

bool StartsDrag(bool leftButton, TModifiers mods, bool listMode, int row, int rowCount, bool rowIsSeparator) {
  if (!leftButton || !mods.ctrl || mods.shift || mods.alt || !listMode) return false;
  // A row of -1 or one equal to rowCount fails here, so an empty list starts no drag.
  return row >= 0 && row < rowCount && !rowIsSeparator;
}

bool AcceptsDrop(bool sourceIsThisList, int dragIndex, int row, int rowCount) {
  // With 5 rows and dragIndex 2, rows 0, 1, 3 and 4 accept.
  return sourceIsThisList && row != dragIndex && row >= 0 && row < rowCount;
}

bool SelectsOnHover(int row, int rowCount, bool rowIsSeparator) {
  return row >= 0 && row < rowCount && !rowIsSeparator;
}

TRect TitleBounds(const TRect& row, int dpi) {
  const int top = row.top + ScaleDesign(design::IconTop, dpi);
  return TRect{row.left + ScaleDesign(design::TextLeft, dpi), top, row.right - ScaleDesign(design::TextRight, dpi),
               top + ScaleDesign(design::IconSize, dpi)};
}

// A title exactly as wide as the bounds still fits.
bool TitleFits(int titleWidth, const TRect& bounds) { return titleWidth <= bounds.right - bounds.left; }

}  // namespace dorvane
