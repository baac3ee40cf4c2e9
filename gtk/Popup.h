#pragma once
// The launcher's popup on a GTK desktop: a borderless, always-on-top list of
// the model's rows beside the panel at the pointer. It shows what the model
// says and does what the model decides; starting an entry and telling the
// user of an error go through the services it is given.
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

namespace dorvane {

struct TPopupOptions {
  // Ends the run right after the list is first painted (start-up timing).
  bool exitAfterFirstPaint = false;
  // Closes when another window takes the focus, as a popup does.
  bool closeOnFocusLoss = true;
  // The help document F1 opens, in the language in use; none without it.
  std::function<std::wstring()> helpDocument;
};

class TPopup {
 public:
  // The model must be open and its rows read.
  TPopup(TLauncherModel& model, IPopupServices& services, TPopupOptions options = {});
  ~TPopup();
  TPopup(const TPopup&) = delete;
  TPopup& operator=(const TPopup&) = delete;

  // Places the window beside the panel at the pointer and shows it.
  void Show();
  // Hides the window and tells OnClosed; the run ends there.
  void Close();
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
  int Selected() const;
  void Select(int index);
  bool IsClosed() const noexcept { return closed_; }
  bool Painted() const noexcept { return painted_; }

  // What a click on the row does: launches an entry (closing the popup when
  // it started), or tells why it could not.
  void ClickRow(int index);
  // Says why changes to the launcher cannot be saved, when the model knows
  // of a reason; Show does it once the popup is up.
  void TellCannotSave();

  // The context menu at a row (-1: at the list), the row selected first;
  // separators too take it, as the commands for them come from there.
  void OpenMenu(int row);
  // The context menu as last opened; nullptr before it first opens.
  GtkMenu* Menu() const noexcept { return menu_ ? GTK_MENU(menu_) : nullptr; }
  // Runs a command of the context menu on the selected row, when the model
  // offers it there.
  void Run(TCommandId id);
  // The editor while it is open; nullptr otherwise.
  TEditor* Editor() const noexcept { return editor_.get(); }
  // Files dropped on the list (URIs, as text/uri-list gives them): each one
  // an entry, saved one by one.
  void DropUris(const std::vector<std::string>& uris);

  std::function<void()> OnClosed;
  // Each paint of the list, after it is drawn.
  std::function<void()> OnPainted;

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
  void BuildMenu();
  // The menu at a row's rectangle in the list, else at the pointer.
  void ShowMenu(const GdkEvent* trigger, const GdkRectangle* at);
  void BeginEdit(TEditMode mode);
  void CloseEditor();
  void RemoveSelected();
  void AddSeparator();
  void MakeLauncher();
  void ChooseLanguage(const std::wstring& code);
  // Shows the selected entry's file in its folder and closes.
  void ShowLocation();
  // Asks for a picture and makes it the launcher's own icon: stored in the
  // launcher, on its windows and on its desktop entries.
  void ChangeLauncherIcon();
  // The launcher's stored icon on the run's windows.
  void ShowLauncherIcon();
  // The rows read again from the model and shown, the keyboard on the row
  // wanted or near where it was.
  void Reload(const TRowChoice& wanted);
  // Tells the user a change was not saved, and shows the list as the file has it.
  void ReportUnsaved(const TOutcome& outcome);
  void Place();
  // Places the popup as a layer surface where the compositor offers them;
  // false elsewhere.
  bool PlaceOnLayer(const TRect& bounds, const TRect& monitor);
  void OpenHelp();
  // Tells the user of an error above the popup, which stays open meanwhile.
  void Report(const wchar_t* what, const std::string& reason);
  // The error text as it stands, above the popup, which stays open meanwhile.
  void ShowError(const std::string& text);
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
  IPopupServices& services_;
  TPopupOptions options_;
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
  guint tellSource_ = 0;
  guint iconSource_ = 0;
  // Where the display tells focus from grabs, that answer decides; GTK's
  // "is-active" elsewhere.
  TFocusWatch focusWatch_;
  bool watchingFocus_ = false;
  // The window is a layer surface (decided once, before it is first shown).
  bool layered_ = false;
  bool layerDecided_ = false;
};

}  // namespace dorvane
