#include "model/WindowLogic.h"

namespace dorvane {

bool StartsDrag(bool leftButton, TModifiers mods, bool listMode, int row, int rowCount, bool rowIsSeparator) {
  if (!leftButton || !mods.ctrl || mods.shift || mods.alt || !listMode) return false;
  return row >= 0 && row < rowCount && !rowIsSeparator;
}

bool AcceptsDrop(bool sourceIsThisList, int dragIndex, int row, int rowCount) {
  return sourceIsThisList && row != dragIndex && row >= 0 && row < rowCount;
}

bool SelectsOnHover(int row, int rowCount, bool rowIsSeparator) {
  return row >= 0 && row < rowCount && !rowIsSeparator;
}

}  // namespace dorvane
