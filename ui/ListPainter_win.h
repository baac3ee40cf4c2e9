#pragma once
// How the list's rows look: an entry's icon and title, a separator's line,
// in the start panel's theme where the light mode has it and from the
// palette otherwise.
#include <windows.h>
#include <uxtheme.h>

#include "model/LauncherModel.h"
#include "toolkit/ListBox_win.h"
#include "ui/Appearance_win.h"
#include "ui/Icons_win.h"

namespace dorvane {

class TListPainter {
 public:
  TListPainter() = default;
  ~TListPainter() { CloseTheme(); }
  TListPainter(const TListPainter&) = delete;
  TListPainter& operator=(const TListPainter&) = delete;

  // Draws the model's row args.index into args.dc, for the list window list.
  void Draw(const TDrawItemArgs& args, TLauncherModel& model, TAppearance& appearance, int dpi, HWND list);
  // Whether a row's title is too long for its row as the list now is: drawn
  // with an ellipsis, it shows whole as the row's tooltip.
  static bool TitleIsCut(const TLauncherModel& model, int index, const TListBox& list, HFONT font, int dpi);
  // The theme is opened again, or not, when rows are next drawn: after a
  // change of theme, colours or DPI.
  void CloseTheme();

 private:
  HTHEME StartPanelTheme(HWND list);

  TIconPainter icons_;
  HTHEME theme_ = nullptr;
  bool themeTried_ = false;
};

}  // namespace dorvane
