#pragma once
// The popup's list: one widget that draws the model's rows itself, only
// those the visible area shows, through the theme's "list" and "row" styles.
// A list box of one widget per row costs thousands of widgets and every icon
// decoded before the first paint; here an icon is decoded when its row is
// first drawn. A screen reader sees one list item per row all the same.
#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "gtk/Ref.h"
#include "model/LauncherModel.h"

namespace dorvane {

class TRowList {
 public:
  // The model's rows must be read; the list follows them until Reload.
  explicit TRowList(TLauncherModel& model);
  ~TRowList();
  TRowList(const TRowList&) = delete;
  TRowList& operator=(const TRowList&) = delete;

  // The widget, for a scrolled window (it scrolls itself, as a GtkScrollable).
  GtkWidget* Widget() const noexcept { return widget_.get(); }

  // The rows read again from the model: heights anew, icons forgotten.
  void Reload();
  int Count() const noexcept { return static_cast<int>(tops_.size()) - 1; }
  // All rows' height together.
  int Height() const noexcept { return tops_.back(); }
  // A row's rectangle in the widget's coordinates, as scrolled now (it may
  // lie outside the visible area); empty for no such row.
  GdkRectangle RowBounds(int index) const;
  // The row at y in the widget's coordinates; -1 for none.
  int RowAt(double y) const;

  int Selected() const noexcept { return selected_; }
  // Shows the row selected (-1: none) and scrolls it into view.
  void SetSelected(int index);

  // Rows whose icon was decoded since the rows were last read.
  int DecodedIcons() const noexcept { return decoded_; }
  // A row's icon as drawn, at the screen's scale; nullptr when it has none
  // or its row was not drawn yet.
  cairo_surface_t* Icon(int index) const;

  // A screen reader asks for a row to be selected, or clicked.
  std::function<void(int)> OnSelectRequest;
  std::function<void(int)> OnActivateRequest;

  // For the widget's and its accessible's class functions.
  void Draw(cairo_t* cr);
  void Allocated();
  void StyleChanged();
  void FocusChanged();
  void Hover(int index);
  AtkObject* AccessibleChild(int index);
  void AccessibleAttached(AtkObject* accessible) noexcept { accessible_ = accessible; }
  bool HasFocus() const;
  // The whole title of the row at y when the row shows it cut short, and
  // the row's rectangle in area; nothing for a title shown whole.
  std::optional<std::wstring> CutTitleAt(double y, GdkRectangle* area = nullptr);
  // Whether any part of the row is in the visible area.
  bool Showing(int index) const;
  TLauncherModel& Model() const noexcept { return model_; }

 private:
  struct TIcon {
    bool tried = false;
    cairo_surface_t* surface = nullptr;
  };
  // The theme's style of a row and of what it holds (an entry's title, a
  // separator's line).
  struct TStyle {
    GtkStyleContext* row = nullptr;
    GtkStyleContext* inner = nullptr;
  };

  void ReadRows();
  void ForgetIcons();
  void ForgetStyles();
  // Made when a row first needs it: of an entry or a separator, selected or
  // not, under the pointer or not.
  const TStyle& StyleFor(bool separator, bool selected, bool hover);
  cairo_surface_t* IconFor(int index, int scale);
  // A row's title as drawn in a row inner pixels wide, ellipsized at its end.
  TRef<PangoLayout> TitleLayout(int index, GtkStyleContext* label, int inner);
  void DrawRow(cairo_t* cr, int index, const GdkRectangle& bounds, int scale);
  void ScrollIntoView(int index);
  double Offset() const;
  void DetachAccessibles();
  AtkObject* CachedChild(int index) const;
  void NotifyRowStates(int index, bool selected);
  // Rows that came into view or left it, told to a screen reader.
  void NotifyShowing();

  TLauncherModel& model_;
  TRef<GtkWidget> widget_;
  // Each row's top in the list, and the list's height last.
  std::vector<int> tops_;
  std::wstring separatorName_;
  int selected_ = -1;
  // A row to bring into view once the list knows its own height.
  int scrollPending_ = -1;
  std::vector<TIcon> icons_;
  int iconScale_ = 0;
  int decoded_ = 0;
  TStyle styles_[2][4];
  int hover_ = -1;
  // The list's accessible, while someone asked for it; its children made
  // when first asked for, one per row.
  AtkObject* accessible_ = nullptr;
  std::vector<AtkObject*> children_;
};

}  // namespace dorvane
