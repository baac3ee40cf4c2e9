#pragma once
// What the popup's in-process tests share: fixture files (launchers, icons,
// pictures), the recording desktop and scripted dialogs the popup is given,
// and the popup on a real GTK display (a private Xvfb) driven through GTK's
// own dispatch. What would be started or written beyond the launcher is
// recorded instead; pictures and desktop entries are read for real.
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "GtkTest.h"
#include "gtk/Desktop.h"
#include "gtk/Icons.h"
#include "gtk/Popup.h"
#include "i18n/Translation.h"
#include "model/LauncherModel.h"
#include "platform/FileSystem.h"
#include "platform/Text.h"
#include "portable/TestUtil.h"

namespace dorvane::gtktest {

// Every event already queued, handled.
inline void Settle() {
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

// ---- fixture files ----

// A one-image ICO whose image is the PNG given, written byte by byte.
std::vector<std::uint8_t> PngIco(const std::vector<std::uint8_t>& png, int side);
// A one-image ICO of a 2 x 2 32-bit DIB filled with one BGRA colour.
std::vector<std::uint8_t> DibIco(std::uint8_t b, std::uint8_t g, std::uint8_t r);
// The PNG bytes of a square of one colour, as gdk-pixbuf's encoder writes them.
std::vector<std::uint8_t> SolidPng(int side, guint32 rgba);

struct TRowFixture {
  std::wstring title, command, parameters, folder;
  std::vector<std::uint8_t> icon;
  bool separatorBelow = false;
};
// Writes a launcher through the model, as the editor does.
void WriteLauncher(const std::wstring& file, const std::vector<TRowFixture>& rows);
// The rows of a launcher file as another reader of it sees them ("-" for a separator).
std::vector<std::wstring> TitlesInFile(const std::wstring& file);
// The bytes of a text/uri-list as GTK hands them over, made through a real
// clipboard of this process so that the popup's own handler reads them.
GtkSelectionData* UriListSelection(const std::vector<std::string>& uris);

// ---- what the popup is given ----

// The desktop with every call that leaves the process recorded instead
// (a failure on request), and dialogs answered from a script.
class TRecorder : public TGtkDesktop, public IPopupDialogs {
 public:
  std::vector<TLaunchCommand> launched;
  std::vector<std::wstring> verbs;
  std::vector<std::wstring> documents;  // opened in their viewer (the help)
  bool fail = false;  // starts and documents fail with "Permission denied"
  TStartOutcome Start(const TLaunchCommand& command, const std::wstring& verb) override;
  TStartOutcome OpenDocument(const std::wstring& file) override;
  // Desktop entries asked for, with the icon they were to show; refused
  // with entriesFail.
  std::vector<std::wstring> entries;
  std::vector<std::vector<std::uint8_t>> entryIcons;
  bool entriesFail = false;
  TStepResult MakeLauncherShortcuts(const std::wstring& launcherPath,
                                            const std::vector<std::uint8_t>& icon) override;
  // Files shown in their folder; refused with showFails.
  std::vector<std::wstring> shown;
  bool showFails = false;
  TStepResult ShowInFolder(const std::wstring& path) override;
  // Launcher icons written (refused with iconFileFails) and the icon files
  // given to the desktop entries, with their launcher.
  std::vector<std::pair<std::wstring, std::vector<std::uint8_t>>> iconFiles;
  std::vector<std::pair<std::wstring, std::wstring>> iconsGiven;
  bool iconFileFails = false;
  TStepResult WriteLauncherIcon(const std::wstring& launcherPath, const std::vector<std::uint8_t>& icon) override;
  TStepResult GiveLauncherIcon(const std::wstring& launcherPath, const std::wstring& iconFile) override;

  // Messages told, by kind: errors and warnings by their text, the others
  // as "title|text"; the last one's parent window.
  std::vector<std::string> errors, warnings, informed;
  GtkWindow* errorParent = nullptr;
  void Tell(GtkWindow* parent, TMessageKind kind, const std::string& title, const std::string& text) override;
  // Questions as asked ("title|text"), each answered with answer.
  std::vector<std::string> questions;
  bool answer = false;
  bool Ask(GtkWindow*, const std::string& title, const std::string& text) override;
  // File prompts as asked, each answered with the next of chosen (nothing
  // once they are used up).
  std::vector<TFileQuestion> prompts;
  std::vector<std::string> chosen;
  std::optional<std::string> ChooseFile(GtkWindow*, const TFileQuestion& question) override;
};

// ---- what the popup shows ----

// A menu's items in order, lines left out: caption and whether it can be chosen.
struct TMenuItemState {
  std::string caption;
  bool sensitive;
  bool operator==(const TMenuItemState&) const = default;
};
std::vector<TMenuItemState> ItemsOf(GtkMenu* menu);
GtkMenuItem* ItemOf(GtkMenu* menu, const std::string& caption);
void PrintTo(const TMenuItemState& item, std::ostream* out);

// A row as a screen reader finds it: the list's accessible child.
AtkObject* RowAccessible(const TPopup& popup, int index);
std::string NameOf(const TPopup& popup, int index);
bool RowHas(const TPopup& popup, int index, AtkStateType state);
// The rows a screen reader reads, in order.
std::vector<std::string> RowNames(const TPopup& popup, int count);

// A pixel of an image surface as 0xRRGGBB (opaque pixels; premultiplied
// colour is the colour itself there), or -1 outside it.
long PixelOf(cairo_surface_t* surface, int x, int y);
// The colour at the centre of a row's icon as the list keeps it, or -1 for
// none (no icon, or the row not drawn yet).
long CentreColour(const TPopup& popup, int index);
// The colour at the centre of an icon as stored (ICO bytes) at 32 pixels.
long IcoCentreColour(const std::vector<std::uint8_t>& icon);

// The list as it draws itself, at the screen's scale 1.
struct TDrawnList {
  cairo_surface_t* surface = nullptr;
  explicit TDrawnList(GtkWidget* list);
  ~TDrawnList() { cairo_surface_destroy(surface); }
  TDrawnList(const TDrawnList&) = delete;
  TDrawnList& operator=(const TDrawnList&) = delete;
  long At(int x, int y) const { return PixelOf(surface, x, y); }
};

// ---- the popup ----

class PopupTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  TRecorder services;
  TLauncherModel model;
  std::unique_ptr<TPopup> popup;
  int closedCalls = 0;

  // Alpha (a stored PNG-compressed icon), Bravo (a stored DIB icon) with a
  // separator below, Charlie (a folder, the theme's icon), Bravissimo.
  void OpenSample(TPopupOptions options = {}) {
    const std::wstring file = dir.File(L"sample.dvx");
    WriteLauncher(file, {
                            {L"Alpha editor", L"/usr/bin/alpha", L"--new 'a b'", L"/srv", PngIco(SolidPng(48, 0xff0000ff), 48)},
                            {L"Bravo", L"/usr/bin/bravo", L"", L"", DibIco(0, 0xff, 0), true},
                            {L"Charlie", ToWide(dir.path().string()), L"", L"", {}},
                            {L"Bravissimo", L"https://example.org/", L"", L"", {}},
                        });
    Open(file, options);
  }
  void Open(const std::wstring& file, TPopupOptions options = {}) {
    model.Open(file, 40);
    model.Refresh(L"Add new item");
    options.closeOnFocusLoss = options.closeOnFocusLoss && closeOnFocusLoss;
    popup = std::make_unique<TPopup>(model, services, services, options);
    popup->OnClosed = [this] { ++closedCalls; };
  }
  void ShowAndWait() {
    popup->Show();
    ASSERT_TRUE(WaitFor([this] { return popup->Painted(); })) << "the list was never painted";
  }

  // The sample popup, closing on focus loss, with the focus; and another
  // window shown beside it (the caller destroys it).
  void ShowFocusedBesideAnotherWindow(GtkWidget** other) {
    closeOnFocusLoss = true;
    OpenSample();
    ShowAndWait();
    ASSERT_TRUE(WaitFor([this] { return gtk_window_is_active(popup->Window()) != FALSE; }))
        << "the popup never had the focus";
    *other = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_widget_show(*other);
    GtkWidget* shown = *other;
    ASSERT_TRUE(WaitFor([shown] { return gtk_widget_get_mapped(shown) != FALSE; }));
  }

  // A key as GTK's dispatch hands it to the window with the focus (the
  // popup's unless told).
  void Key(guint keyval, GdkModifierType state = GdkModifierType(0), GtkWindow* to = nullptr) {
    GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(to ? to : popup->Window()));
    ASSERT_NE(window, nullptr);
    for (GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
      GdkEvent* event = gdk_event_new(type);
      event->key.window = GDK_WINDOW(g_object_ref(window));
      event->key.send_event = TRUE;
      event->key.time = ++time_;
      event->key.state = state;
      event->key.keyval = keyval;
      // Key bindings (a dialog's Esc) look the key up by its hardware code.
      GdkKeymapKey* keys = nullptr;
      gint count = 0;
      if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gdk_display_get_default()), keyval, &keys,
                                            &count) &&
          count > 0) {
        event->key.hardware_keycode = static_cast<guint16>(keys[0].keycode);
        event->key.group = static_cast<guint8>(keys[0].group);
      }
      g_free(keys);
      gdk_event_set_device(event, Keyboard());
      gtk_main_do_event(event);
      gdk_event_free(event);
    }
    Settle();
  }
  // A motion or a click of a button (the first unless told) on the list at the middle of a row.
  void Pointer(GdkEventType type, int row, guint button = 1, guint held = 0) {
    GtkWidget* list = popup->List();
    ASSERT_LT(row, model.RowCount());
    GdkRectangle at{};
    // Rows read anew are laid out on the next frame: the pointer goes where
    // the list has placed the row once the list is on the screen.
    ASSERT_TRUE(WaitFor([&] {
      at = popup->RowBounds(row);
      return gtk_widget_get_mapped(list) && at.height > 1 && at.width > 1 &&
             popup->RowAt(at.y + at.height / 2) == row;
    })) << "row " << row << " was never laid out";
    GdkEvent* event = gdk_event_new(type);
    GdkWindow* window = gtk_widget_get_window(list);
    const double x = at.x + at.width / 2.0, y = at.y + at.height / 2.0;
    if (type == GDK_MOTION_NOTIFY) {
      event->motion.window = GDK_WINDOW(g_object_ref(window));
      event->motion.time = ++time_;
      event->motion.x = x;
      event->motion.y = y;
      event->motion.state = held;
    } else {
      event->button.window = GDK_WINDOW(g_object_ref(window));
      event->button.time = ++time_;
      event->button.button = button;
      event->button.state = held;
      event->button.x = x;
      event->button.y = y;
      if (type == GDK_BUTTON_RELEASE) event->button.state |= button == 1 ? GDK_BUTTON1_MASK : GDK_BUTTON3_MASK;
    }
    gdk_event_set_device(event, Mouse());
    gdk_event_set_source_device(event, Mouse());
    gtk_main_do_event(event);
    gdk_event_free(event);
    Settle();
  }
  void Click(int row) {
    Pointer(GDK_MOTION_NOTIFY, row);
    Pointer(GDK_BUTTON_PRESS, row);
    Pointer(GDK_BUTTON_RELEASE, row);
  }
  static GdkDevice* Keyboard() { return gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default())); }
  static GdkDevice* Mouse() { return gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())); }
  static std::wstring ToWide(const std::string& s) { return FromUtf8(s); }
  // The presenter's command, as a menu item or a key runs it.
  void Run(TCommandId id) { popup->Presenter().Command(id); }
  std::string WriteFile(const std::wstring& name, const std::vector<std::uint8_t>& bytes) {
    const std::string path = ToUtf8(dir.File(name));
    EXPECT_TRUE(g_file_set_contents(path.c_str(), reinterpret_cast<const char*>(bytes.data()),
                                    static_cast<gssize>(bytes.size()), nullptr));
    return path;
  }

  bool closeOnFocusLoss = false;
  bool away_ = false;

 private:
  guint32 time_ = 1000;
};

class MenuTest : public PopupTest {
 protected:
  void TearDown() override {
    if (popup && popup->Menu()) gtk_menu_popdown(popup->Menu());
    Settle();
    if (away_) BringFolderBack();
  }
  // The launcher's folder taken away for a while, so that no save can
  // write there, whoever the test runs as.
  void TakeFolderAway() {
    ASSERT_EQ(g_rename(dir.path().c_str(), (dir.path().string() + ".away").c_str()), 0);
    away_ = true;
  }
  void BringFolderBack() {
    ASSERT_EQ(g_rename((dir.path().string() + ".away").c_str(), dir.path().c_str()), 0);
    away_ = false;
  }
  // Chooses an item of the menu as last opened, as a click on it would.
  void Choose(const std::string& caption) {
    ASSERT_NE(popup->Menu(), nullptr);
    GtkMenuItem* item = ItemOf(popup->Menu(), caption);
    ASSERT_NE(item, nullptr) << caption;
    ASSERT_TRUE(gtk_widget_get_sensitive(GTK_WIDGET(item))) << caption;
    gtk_menu_popdown(popup->Menu());
    gtk_menu_item_activate(item);
    Settle();
  }
};

class EditorTest : public MenuTest {
 protected:
  TEditor& OpenEditor(const std::string& command) {
    Key(GDK_KEY_Menu);
    Choose(command);
    EXPECT_NE(popup->Editor(), nullptr);
    return *popup->Editor();
  }
  static void Type(GtkEntry* field, const char* text) { gtk_entry_set_text(field, text); }
  static std::string TextOf(GtkEntry* field) { return gtk_entry_get_text(field); }
};

}  // namespace dorvane::gtktest
