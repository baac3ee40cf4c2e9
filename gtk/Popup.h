#pragma once
// The launcher's popup on a GTK desktop: a borderless, always-on-top list of
// the model's rows beside the panel at the pointer. It is the presenter's
// view: it forwards what the user does there and carries out what it is
// told (rows, the editor, dialogs, closing); the presenter decides every
// command's flow. What needs GTK stays here: drawing, focus, the menu as a
// widget, placement, the layer surface, focus-loss closing.
#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gtk/Editor.h"
#include "gtk/FocusWatch.h"
#include "gtk/RowList.h"
#include "gtk/Services.h"
#include "model/LauncherModel.h"
#include "presenter/Presenter.h"
#include "presenter/View.h"

namespace dorvane {

struct TPopupOptions {
  // Ends the run right after the list is first painted (start-up timing).
  bool exitAfterFirstPaint = false;
  // Closes when another window takes the focus, as a popup does.
  bool closeOnFocusLoss = true;
};

class TPopup : public ILauncherView {
 public:
  // The model must be open and its rows read. Dialogs go through dialogs,
  // everything beyond the window through desktop.
  TPopup(TLauncherModel& model, IPopupDialogs& dialogs, ILauncherDesktop& desktop, TPopupOptions options = {});
  ~TPopup() override;
  TPopup(const TPopup&) = delete;
  TPopup& operator=(const TPopup&) = delete;

  // Places the window beside the panel at the pointer and shows it.
  void Show();
  // A later start of the same launcher: what is on top comes forward (the
  // editor and any prompt or message above it over the popup), or the list
  // alone, placed again at the pointer as a new start would be. False once
  // the popup is closed or closing: that start needs a popup of its own.
  [[nodiscard]] bool BringForward();

  GtkWindow* Window() const noexcept { return GTK_WINDOW(window_); }
  // The list, which draws the rows itself.
  GtkWidget* List() const noexcept { return list_; }
  const TRowList& Rows() const noexcept { return *rows_; }
  TRowList& Rows() noexcept { return *rows_; }
  // A row's rectangle in the list's coordinates, as scrolled now; empty for
  // no such row.
  GdkRectangle RowBounds(int index) const { return rows_->RowBounds(index); }
  // The row at y in the list's coordinates; -1 for none.
  int RowAt(int y) const { return rows_->RowAt(y); }
  // The selected model row; -1 for none.
  int Selected() const { return rows_->Selected(); }
  void Select(int index);
  bool IsClosed() const noexcept { return closed_; }
  bool Painted() const noexcept { return painted_; }

  // The context menu at a row (-1: at the list), the row selected first;
  // separators too take it, as the commands for them come from there.
  void OpenMenu(int row);
  // The context menu as last opened; nullptr before it first opens.
  GtkMenu* Menu() const noexcept { return menu_ ? GTK_MENU(menu_) : nullptr; }
  // The editor while it is open; nullptr otherwise.
  TEditor* Editor() const noexcept { return editor_.get(); }
  // The presenter the popup forwards to.
  TLauncherPresenter& Presenter() noexcept { return presenter_; }

  std::function<void()> OnClosed;
  // Each paint of the list, after it is drawn.
  std::function<void()> OnPainted;

  // ---- ILauncherView: what the presenter has the popup do ----
  void ShowRows(int selected) override;
  int SelectedRow() const override { return Selected(); }
  void OpenEditor(TEditMode mode, const TEditorFields& fields) override;
  TEditorFields EditorFields() const override;
  void SetEditorFields(const TEditorFields& fields) override;
  void FocusField(TEditorField field) override;
  void ShowFieldProblem(TEditorField field, const std::wstring& text) override;
  void CloseEditor() override;
  [[nodiscard]] bool Ask(const std::wstring& heading, const std::wstring& question) override;
  void Tell(TMessageKind kind, const std::wstring& heading, const std::wstring& text) override;
  std::optional<std::wstring> PickFile(const TFileRequest& request) override;
  void Retranslate() override;
  void ShowLauncherIcon(const std::vector<std::uint8_t>& icon) override;
  // Hides the window, with the editor, and tells OnClosed; the run ends there.
  void Close() override;

 private:
  static gboolean KeyPress(GtkWidget*, GdkEventKey* event, gpointer self);
  static gboolean Motion(GtkWidget*, GdkEventMotion* event, gpointer self);
  static gboolean Drawn(GtkWidget*, cairo_t*, gpointer self);
  static void ActiveChanged(GObject*, GParamSpec*, gpointer self);
  static gboolean Mapped(GtkWidget*, GdkEvent*, gpointer self);
  static void Realized(GtkWidget*, gpointer self);
  static gboolean DeleteEvent(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean ButtonPress(GtkWidget*, GdkEventButton* event, gpointer self);
  static gboolean ButtonRelease(GtkWidget*, GdkEventButton* event, gpointer self);
  static void DragReceived(GtkWidget*, GdkDragContext*, gint, gint, GtkSelectionData* data, guint, guint,
                           gpointer self);
  static void MenuDone(GtkMenuShell*, gpointer self);

  bool HandleKey(const GdkEventKey& event);
  // A click or Enter on a row, forwarded while the list has the keyboard.
  void Activate(int row, TModifiers mods);
  // The menu widget built from the presenter's menu as it is now.
  void BuildMenu();
  // The menu at a row's rectangle in the list, else at the pointer.
  void ShowMenu(const GdkEvent* trigger, const GdkRectangle* at);
  // A dialog's parent: the editor while it is open, else the popup.
  GtkWindow* DialogParent() const;
  // Before and after a dialog of ours: the popup's layer and focus-loss
  // closing follow, and the popup has the keyboard again after it.
  void DialogOpens();
  void DialogClosed();
  void Place();
  // Places the popup as a layer surface where the compositor offers them;
  // false elsewhere.
  bool PlaceOnLayer(const TRect& bounds, const TRect& monitor);
  // A dialog of ours is up or gone: the popup's layer follows.
  void SetDialogOpen(bool open);
  // A popup on the overlay layer would cover the editor and the dialogs of
  // ours; while they are up it stands under other windows.
  void StackUnderOwnWindows();
  bool Busy() const noexcept { return dialogOpen_ || menuOpen_ || editor_ || retired_; }
  void FocusChanged(bool focused);
  // Closes once the event being handled is done with, before the next one.
  void CloseSoon();
  // Moves the keyboard to row as a key from from would, past separators.
  void MoveTo(int row, int from);
  int RowsPerPage() const;

  TLauncherModel& model_;
  IPopupDialogs& dialogs_;
  TPopupOptions options_;
  TLauncherPresenter presenter_;
  GtkWidget* window_ = nullptr;
  GtkWidget* scroller_ = nullptr;
  std::unique_ptr<TRowList> rows_;
  GtkWidget* list_ = nullptr;
  bool closed_ = false;
  bool painted_ = false;
  bool wasActive_ = false;
  // A dialog of ours is up: the focus it takes is no reason to close.
  bool dialogOpen_ = false;
  guint closeSource_ = 0;
  GtkWidget* menu_ = nullptr;
  bool menuOpen_ = false;
  std::unique_ptr<TEditor> editor_;
  // An editor closed from inside its own handler, let go once that returned.
  std::unique_ptr<TEditor> retired_;
  guint retireSource_ = 0;
  // The row a Ctrl+drag took up; -1 while none is dragged.
  int dragIndex_ = -1;
  // The row the first button went down on: its release there is the click.
  int pressIndex_ = -1;
  // After the first paint: the launcher's icon, and what stands in the way
  // of every change.
  guint shownSource_ = 0;
  // Where the display tells focus from grabs, that answer decides; GTK's
  // "is-active" elsewhere.
  TFocusWatch focusWatch_;
  bool watchingFocus_ = false;
  // The window is a layer surface (decided once, before it is first shown).
  bool layered_ = false;
  bool layerDecided_ = false;
};

}  // namespace dorvane
