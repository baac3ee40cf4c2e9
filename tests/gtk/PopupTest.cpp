// The popup on a real GTK display (a private Xvfb): what it shows, and what
// the keyboard and the mouse do to it. Events go in through GTK's own
// dispatch; what would be launched is recorded instead of started.
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gtk/Icons.h"
#include "gtk/Popup.h"
#include "platform/FileSystem.h"
#include "platform/Text.h"
#include "i18n/Translation.h"
#include "model/LauncherModel.h"
#include "portable/TestUtil.h"
#include "GtkTest.h"

namespace dorvane {
namespace {

using gtktest::WaitFor;

// Every event already queued, handled.
void Settle() {
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

// ---- fixtures -----------------------------------------------------------------

void PutLe(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// A one-image ICO whose image is the PNG given, written byte by byte.
std::vector<std::uint8_t> PngIco(const std::vector<std::uint8_t>& png, int side) {
  std::vector<std::uint8_t> ico = {0, 0, 1, 0, 1, 0};
  ico.push_back(static_cast<std::uint8_t>(side == 256 ? 0 : side));
  ico.push_back(static_cast<std::uint8_t>(side == 256 ? 0 : side));
  ico.push_back(0);
  ico.push_back(0);
  PutLe(ico, 1, 2);
  PutLe(ico, 32, 2);
  PutLe(ico, static_cast<std::uint32_t>(png.size()), 4);
  PutLe(ico, 22, 4);
  ico.insert(ico.end(), png.begin(), png.end());
  return ico;
}

// A one-image ICO of a 2 x 2 32-bit DIB filled with one BGRA colour.
std::vector<std::uint8_t> DibIco(std::uint8_t b, std::uint8_t g, std::uint8_t r) {
  std::vector<std::uint8_t> image;
  PutLe(image, 40, 4);  // BITMAPINFOHEADER
  PutLe(image, 2, 4);   // width
  PutLe(image, 4, 4);   // height: colour and mask rows together
  PutLe(image, 1, 2);
  PutLe(image, 32, 2);
  for (int i = 0; i < 6; ++i) PutLe(image, 0, 4);
  for (int px = 0; px < 4; ++px) image.insert(image.end(), {b, g, r, 255});
  for (int row = 0; row < 2; ++row) PutLe(image, 0, 4);  // the AND mask, rows padded to 32 bits
  std::vector<std::uint8_t> ico = {0, 0, 1, 0, 1, 0, 2, 2, 0, 0};
  PutLe(ico, 1, 2);
  PutLe(ico, 32, 2);
  PutLe(ico, static_cast<std::uint32_t>(image.size()), 4);
  PutLe(ico, 22, 4);
  ico.insert(ico.end(), image.begin(), image.end());
  return ico;
}

// The PNG bytes of a square of one colour, as gdk-pixbuf's encoder writes them.
std::vector<std::uint8_t> SolidPng(int side, guint32 rgba) {
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, side, side);
  gdk_pixbuf_fill(pixbuf, rgba);
  gchar* buffer = nullptr;
  gsize size = 0;
  const gboolean saved = gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "png", nullptr, nullptr);
  g_object_unref(pixbuf);
  EXPECT_TRUE(saved);
  std::vector<std::uint8_t> png(buffer, buffer + size);
  g_free(buffer);
  return png;
}

struct TRowFixture {
  std::wstring title, command, parameters, folder;
  std::vector<std::uint8_t> icon;
  bool separatorBelow = false;
};

// Writes a launcher through the model, as the editor does.
void WriteLauncher(const std::wstring& file, const std::vector<TRowFixture>& rows) {
  TLauncherModel writer;
  writer.Open(file, 40);
  TLocalTime when{2024, 3, 1, 9, 0, 0};
  for (const TRowFixture& r : rows) {
    ++when.second;
    ASSERT_TRUE(writer.BeginEdit(L"", emNew, when).has_value());
    ASSERT_TRUE(writer.Save(TLauncherEntry{r.title, r.command, r.parameters, r.folder, r.icon}).done());
    if (r.separatorBelow) {
      writer.Refresh(L"");
      ASSERT_TRUE(writer.AddSeparatorAfter(writer.RowCount() - 1).done());
    }
  }
}

// Launches recorded instead of started; a failure on request.
class TRecorder : public IPopupServices {
 public:
  std::vector<TLaunchCommand> launched;
  std::vector<std::string> errors;
  GtkWindow* errorParent = nullptr;
  bool fail = false;
  TLaunchResult Launch(const TLaunchCommand& command, GdkDisplay*) override {
    launched.push_back(command);
    if (fail) return {false, TReason::Verbatim(L"Permission denied")};
    return {true, {}};
  }
  void ReportError(GtkWindow* parent, const std::string& text) override {
    errorParent = parent;
    errors.push_back(text);
  }
  // Questions as asked, each answered with answer.
  std::vector<std::string> questions;
  bool answer = false;
  bool Ask(GtkWindow*, const std::string& title, const std::string& text) override {
    questions.push_back(title + "|" + text);
    return answer;
  }
  // File prompts as asked, each answered with the next of chosen (nothing
  // once they are used up).
  std::vector<TFileQuestion> prompts;
  std::vector<std::string> chosen;
  std::optional<std::string> ChooseFile(GtkWindow*, const TFileQuestion& question) override {
    prompts.push_back(question);
    if (prompts.size() > chosen.size()) return std::nullopt;
    return chosen[prompts.size() - 1];
  }
  std::vector<std::string> informed;
  void Inform(GtkWindow*, const std::string& title, const std::string& text) override {
    informed.push_back(title + "|" + text);
  }
  // Desktop entries asked for; refused with entriesFail.
  std::vector<std::wstring> entries;
  bool entriesFail = false;
  TFileResult MakeDesktopEntries(const std::wstring& launcherPath) override {
    entries.push_back(launcherPath);
    TFileResult r;
    r.ok = !entriesFail;
    if (entriesFail) r.reason = TReason::Verbatim(L"Read-only file system");
    return r;
  }
  // Files shown in their folder; refused with showFails.
  std::vector<std::wstring> shown;
  bool showFails = false;
  TLaunchResult ShowInFolder(const std::wstring& path, GdkDisplay*) override {
    shown.push_back(path);
    if (showFails) return {false, TReason::Verbatim(L"No file manager answered")};
    return {true, {}};
  }
  // Launcher icons written (refused with iconFileFails) and given to the
  // desktop entries.
  std::vector<std::pair<std::wstring, std::vector<std::uint8_t>>> iconFiles;
  std::vector<std::wstring> iconsGiven;
  bool iconFileFails = false;
  TFileResult WriteLauncherIcon(const std::wstring& launcherPath, const std::vector<std::uint8_t>& icon) override {
    iconFiles.emplace_back(launcherPath, icon);
    TFileResult r;
    r.ok = !iconFileFails;
    if (iconFileFails) r.reason = TReason::Verbatim(L"Disk full");
    return r;
  }
  TFileResult GiveLauncherIcon(const std::wstring& launcherPath) override {
    iconsGiven.push_back(launcherPath);
    TFileResult r;
    r.ok = true;
    return r;
  }
};

// A menu's items in order, lines left out: caption and whether it can be chosen.
struct TMenuItemState {
  std::string caption;
  bool sensitive;
  bool operator==(const TMenuItemState&) const = default;
};
std::vector<TMenuItemState> ItemsOf(GtkMenu* menu) {
  std::vector<TMenuItemState> items;
  GList* children = gtk_container_get_children(GTK_CONTAINER(menu));
  for (GList* c = children; c; c = c->next) {
    if (GTK_IS_SEPARATOR_MENU_ITEM(c->data)) continue;
    const char* label = gtk_menu_item_get_label(GTK_MENU_ITEM(c->data));
    items.push_back({label ? label : "", gtk_widget_get_sensitive(GTK_WIDGET(c->data)) != FALSE});
  }
  g_list_free(children);
  return items;
}
GtkMenuItem* ItemOf(GtkMenu* menu, const std::string& caption) {
  GtkMenuItem* found = nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(menu));
  for (GList* c = children; c && !found; c = c->next) {
    const char* label = GTK_IS_MENU_ITEM(c->data) ? gtk_menu_item_get_label(GTK_MENU_ITEM(c->data)) : nullptr;
    if (label && caption == label) found = GTK_MENU_ITEM(c->data);
  }
  g_list_free(children);
  return found;
}
void PrintTo(const TMenuItemState& item, std::ostream* out) {
  *out << item.caption << (item.sensitive ? "" : " (off)");
}

// A row as a screen reader finds it: the list's accessible child.
AtkObject* RowAccessible(const TPopup& popup, int index) {
  AtkObject* list = gtk_widget_get_accessible(popup.List());
  AtkObject* row = list ? atk_object_ref_accessible_child(list, index) : nullptr;
  // The list keeps its children; the reference taken here is not needed.
  if (row) g_object_unref(row);
  return row;
}

std::string NameOf(const TPopup& popup, int index) {
  AtkObject* row = RowAccessible(popup, index);
  const char* name = row ? atk_object_get_name(row) : nullptr;
  return name ? name : "";
}

bool RowHas(const TPopup& popup, int index, AtkStateType state) {
  AtkObject* row = RowAccessible(popup, index);
  if (!row) return false;
  AtkStateSet* states = atk_object_ref_state_set(row);
  const bool has = atk_state_set_contains_state(states, state);
  g_object_unref(states);
  return has;
}

// The rows a screen reader reads, in order.
std::vector<std::string> RowNames(const TPopup& popup, int count) {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i)
    if (RowAccessible(popup, i)) names.push_back(NameOf(popup, i));
  return names;
}

// A pixel of an image surface as 0xRRGGBB (opaque pixels; premultiplied
// colour is the colour itself there), or -1 outside it.
long PixelOf(cairo_surface_t* surface, int x, int y) {
  if (!surface || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE) return -1;
  cairo_surface_flush(surface);
  if (x < 0 || y < 0 || x >= cairo_image_surface_get_width(surface) || y >= cairo_image_surface_get_height(surface))
    return -1;
  const unsigned char* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
  std::uint32_t argb = 0;
  std::memcpy(&argb, row + 4 * x, 4);
  return static_cast<long>(argb & 0xffffff);
}

// The colour at the centre of a row's icon as the list keeps it, or -1 for
// none (no icon, or the row not drawn yet).
long CentreColour(const TPopup& popup, int index) {
  cairo_surface_t* icon = popup.Rows().Icon(index);
  if (!icon) return -1;
  return PixelOf(icon, cairo_image_surface_get_width(icon) / 2, cairo_image_surface_get_height(icon) / 2);
}

// The list as it draws itself, at the screen's scale 1.
struct TDrawnList {
  cairo_surface_t* surface = nullptr;
  explicit TDrawnList(GtkWidget* list) {
    surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, gtk_widget_get_allocated_width(list),
                                         gtk_widget_get_allocated_height(list));
    cairo_t* cr = cairo_create(surface);
    gtk_widget_draw(list, cr);
    cairo_destroy(cr);
  }
  ~TDrawnList() { cairo_surface_destroy(surface); }
  TDrawnList(const TDrawnList&) = delete;
  TDrawnList& operator=(const TDrawnList&) = delete;
  long At(int x, int y) const { return PixelOf(surface, x, y); }
};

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
    popup = std::make_unique<TPopup>(model, services, options);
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

TEST_F(PopupTest, RowsShowTitlesIconsAndSeparators) {
  OpenSample();
  ShowAndWait();
  // What a screen reader reads, row by row.
  const std::vector<std::string> names = {"Alpha editor", "Bravo", "Separator", "Charlie", "Bravissimo"};
  ASSERT_EQ(model.RowCount(), static_cast<int>(names.size()));
  AtkObject* list = gtk_widget_get_accessible(popup->List());
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(atk_object_get_n_accessible_children(list), static_cast<gint>(names.size()));
  for (int i = 0; i < model.RowCount(); ++i) {
    SCOPED_TRACE(i);
    AtkObject* row = RowAccessible(*popup, i);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(NameOf(*popup, i), names[static_cast<std::size_t>(i)]);
    EXPECT_EQ(atk_object_get_role(row), ATK_ROLE_LIST_ITEM);
    EXPECT_EQ(atk_object_get_index_in_parent(row), i);
    EXPECT_EQ(atk_object_get_parent(row), list);
    EXPECT_TRUE(RowHas(*popup, i, ATK_STATE_SHOWING));
    // The same object each time it is asked for.
    EXPECT_EQ(RowAccessible(*popup, i), row);
  }
  // The separator is a thin row nothing starts and the keyboard never rests
  // on; entries are 40 high, one below the other.
  EXPECT_FALSE(RowHas(*popup, 2, ATK_STATE_SELECTABLE));
  EXPECT_FALSE(RowHas(*popup, 2, ATK_STATE_FOCUSABLE));
  EXPECT_TRUE(RowHas(*popup, 1, ATK_STATE_SELECTABLE));
  EXPECT_EQ(popup->RowBounds(2).height, 16);
  EXPECT_EQ(popup->RowBounds(0).height, 40);
  EXPECT_EQ(popup->RowBounds(0).y, 0);
  EXPECT_EQ(popup->RowBounds(3).y, 96);
  EXPECT_EQ(popup->RowAt(95), 2);
  EXPECT_EQ(popup->RowAt(96), 3);
  EXPECT_EQ(popup->RowAt(176), -1);
  // The stored icons, PNG-compressed and DIB, decoded at 32 pixels in their
  // colours, and drawn where the row's image goes.
  EXPECT_EQ(CentreColour(*popup, 0), 0xff0000);
  EXPECT_EQ(CentreColour(*popup, 1), 0x00ff00);
  EXPECT_EQ(cairo_image_surface_get_width(popup->Rows().Icon(0)), 32);
  EXPECT_EQ(cairo_image_surface_get_height(popup->Rows().Icon(0)), 32);
  const TDrawnList drawn(popup->List());
  for (const auto& [row, colour] : {std::pair{0, 0xff0000L}, std::pair{1, 0x00ff00L}}) {
    SCOPED_TRACE(row);
    const GdkRectangle bounds = popup->RowBounds(row);
    // Inside the icon's square (4, 3, 32 x 32) whatever padding the theme gives a row.
    EXPECT_EQ(drawn.At(bounds.x + 22, bounds.y + 21), colour);
    // The title's side of the row is no icon.
    EXPECT_NE(drawn.At(bounds.x + 120, bounds.y + 21), colour);
  }
  // A folder without a stored icon shows the theme's folder icon.
  EXPECT_NE(CentreColour(*popup, 3), -1);
  // The window: undecorated, above the others, titled as on Windows.
  EXPECT_STREQ(gtk_window_get_title(popup->Window()), "Dorvane");
  EXPECT_FALSE(gtk_window_get_decorated(popup->Window()));
  int width = 0, height = 0;
  gtk_window_get_size(popup->Window(), &width, &height);
  EXPECT_EQ(width, 253);
  EXPECT_EQ(height, 4 * 40 + 16 + 1);
}

// A title too long for its row ends in an ellipsis and shows whole as the
// row's tooltip; a title that fits has none, nor has a separator.
TEST_F(PopupTest, ATitleCutShortShowsWholeAsTheRowsTooltip) {
  const std::wstring longTitle = L"Quarterly figures of every branch office, with the notes of the board";
  WriteLauncher(dir.File(L"long.dvx"), {
                                            {L"Short", L"/usr/bin/short", L"", L"", {}},
                                            {longTitle, L"/usr/bin/long", L"", L"", {}, true},
                                            {L"After", L"/usr/bin/after", L"", L"", {}},
                                        });
  Open(dir.File(L"long.dvx"));
  ShowAndWait();
  struct Case {
    int row;
    bool tip;
  };
  for (const Case& c : {Case{0, false}, Case{1, true}, Case{2, false}, Case{3, false}}) {
    SCOPED_TRACE(c.row);
    const GdkRectangle bounds = popup->RowBounds(c.row);
    const double middle = bounds.y + bounds.height / 2.0;
    GdkRectangle area{};
    const std::optional<std::wstring> tip = popup->Rows().CutTitleAt(middle, &area);
    EXPECT_EQ(tip.has_value(), c.tip);
    if (tip) {
      EXPECT_EQ(*tip, longTitle);
      EXPECT_EQ((std::vector<int>{area.x, area.y, area.width, area.height}),
                (std::vector<int>{bounds.x, bounds.y, bounds.width, bounds.height}));
    }
    // GTK asks the list as the pointer rests on the row.
    GtkTooltip* tooltip = GTK_TOOLTIP(g_object_new(GTK_TYPE_TOOLTIP, nullptr));
    gboolean shown = FALSE;
    g_signal_emit_by_name(popup->List(), "query-tooltip", bounds.x + 60, static_cast<gint>(middle), FALSE, tooltip,
                          &shown);
    EXPECT_EQ(shown != FALSE, c.tip);
    g_object_unref(tooltip);
  }
}

TEST_F(PopupTest, KeysMoveTheSelectionPastSeparatorsAndByTypedLetters) {
  OpenSample();
  ShowAndWait();
  // The list opens on its first entry.
  EXPECT_EQ(popup->Selected(), 0);
  struct Step {
    guint key;
    int selected;
  };
  const Step steps[] = {
      {GDK_KEY_Down, 1}, {GDK_KEY_Down, 3},  // the separator is passed over
      {GDK_KEY_Up, 1},   {GDK_KEY_End, 4},  {GDK_KEY_Home, 0}, {GDK_KEY_Up, 0},
      {GDK_KEY_b, 1},    {GDK_KEY_B, 4},    {GDK_KEY_b, 1},  // round past the end
      {GDK_KEY_c, 3},    {GDK_KEY_z, 3},  // no title starts with z
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(gdk_keyval_name(s.key));
    Key(s.key);
    EXPECT_EQ(popup->Selected(), s.selected);
  }
  // Moving never launches.
  EXPECT_TRUE(services.launched.empty());
  EXPECT_FALSE(popup->IsClosed());
  Key(GDK_KEY_Escape);
  EXPECT_TRUE(popup->IsClosed());
  EXPECT_EQ(closedCalls, 1);
  EXPECT_TRUE(services.launched.empty());
}

TEST_F(PopupTest, EnterLaunchesTheSelectedEntryAndCloses) {
  OpenSample();
  ShowAndWait();
  Key(GDK_KEY_Down);
  Key(GDK_KEY_Return);
  ASSERT_EQ(services.launched.size(), 1u);
  EXPECT_EQ(services.launched[0].CommandLine, L"/usr/bin/bravo");
  EXPECT_TRUE(popup->IsClosed());
  EXPECT_EQ(closedCalls, 1);
  // Keys after the close reach nothing.
  Key(GDK_KEY_Return);
  EXPECT_EQ(services.launched.size(), 1u);
}

TEST_F(PopupTest, HoverSelectsEntriesAndAClickLaunches) {
  OpenSample();
  ShowAndWait();
  Pointer(GDK_MOTION_NOTIFY, 3);
  EXPECT_EQ(popup->Selected(), 3);
  // Over the separator the selection stays where it was.
  Pointer(GDK_MOTION_NOTIFY, 2);
  EXPECT_EQ(popup->Selected(), 3);
  EXPECT_TRUE(services.launched.empty());
  Click(0);
  ASSERT_EQ(services.launched.size(), 1u);
  EXPECT_EQ(services.launched[0].CommandLine, L"/usr/bin/alpha");
  EXPECT_EQ(services.launched[0].Parameters, L"--new 'a b'");
  EXPECT_EQ(services.launched[0].WorkingDir, L"/srv");
  EXPECT_TRUE(popup->IsClosed());
}

TEST_F(PopupTest, AClickOnASeparatorDoesNothing) {
  OpenSample();
  ShowAndWait();
  Click(2);
  EXPECT_TRUE(services.launched.empty());
  EXPECT_FALSE(popup->IsClosed());
}

TEST_F(PopupTest, AFailedLaunchTellsWhyAndTheListStays) {
  OpenSample();
  ShowAndWait();
  services.fail = true;
  Key(GDK_KEY_Return);
  ASSERT_EQ(services.launched.size(), 1u);
  ASSERT_EQ(services.errors.size(), 1u);
  EXPECT_EQ(services.errors[0], "The entry could not be opened.\nPermission denied");
  EXPECT_EQ(services.errorParent, popup->Window());
  EXPECT_FALSE(popup->IsClosed());
  EXPECT_EQ(closedCalls, 0);
}

// F1 opens the help document of the language in use in the desktop's viewer;
// the list stays, and a document nothing can show is reported.
TEST_F(PopupTest, F1OpensTheHelpDocumentAndTellsWhenItCannot) {
  TPopupOptions options;
  options.helpDocument = [] { return std::wstring(L"/opt/dorvane/locale/de/dorvane.pdf"); };
  OpenSample(options);
  ShowAndWait();
  Key(GDK_KEY_F1);
  ASSERT_EQ(services.launched.size(), 1u);
  EXPECT_EQ(services.launched[0].CommandLine, L"/opt/dorvane/locale/de/dorvane.pdf");
  EXPECT_EQ(services.launched[0].Parameters, L"");
  EXPECT_TRUE(services.errors.empty());
  EXPECT_FALSE(popup->IsClosed());
  services.fail = true;
  Key(GDK_KEY_F1);
  ASSERT_EQ(services.errors.size(), 1u);
  EXPECT_EQ(services.errors[0], "The help document could not be opened.\nPermission denied");
  EXPECT_FALSE(popup->IsClosed());
  // The selection never moved: F1 is no typed text.
  EXPECT_EQ(popup->Selected(), 0);
}

// The icons have as many pixels as the screen shows for them: 32 logical
// pixels are 64 on a screen of scale 2 (GDK_SCALE=2, which the gtk.scale2
// test sets), not a 32-pixel image magnified.
TEST_F(PopupTest, IconsAreSharpAtTheScreensScale) {
  const char* asked = g_getenv("GDK_SCALE");
  const int scale = asked && std::string(asked) == "2" ? 2 : 1;
  OpenSample();
  ShowAndWait();
  EXPECT_EQ(gtk_widget_get_scale_factor(GTK_WIDGET(popup->Window())), scale);
  for (const auto& [row, colour] : {std::pair{0, 0xff0000L}, std::pair{1, 0x00ff00L}}) {
    SCOPED_TRACE(row);
    cairo_surface_t* surface = popup->Rows().Icon(row);
    ASSERT_NE(surface, nullptr);
    double x = 0, y = 0;
    cairo_surface_get_device_scale(surface, &x, &y);
    EXPECT_EQ(x, scale);
    EXPECT_EQ(y, scale);
    EXPECT_EQ(cairo_image_surface_get_width(surface), 32 * scale);
    EXPECT_EQ(cairo_image_surface_get_height(surface), 32 * scale);
    EXPECT_EQ(CentreColour(*popup, row), colour);
    // Laid out at the same logical size either way.
    EXPECT_EQ(popup->RowBounds(row).height, 40);
  }
}

// A long launcher opens with the icons of the rows it shows decoded, not
// those of every entry; a row scrolled to is drawn with its own.
TEST_F(PopupTest, OnlyTheRowsDrawnHaveTheirIconsDecoded) {
  std::vector<TRowFixture> rows;
  for (int i = 0; i < 500; ++i)
    rows.push_back({L"Entry " + std::to_wstring(i), L"/usr/bin/true", L"", L"", DibIco(0, 0, 0xff)});
  const std::wstring file = dir.File(L"long.dvx");
  WriteLauncher(file, rows);
  Open(file);
  ShowAndWait();
  const int shown = gtk_widget_get_allocated_height(popup->List());
  const int fit = (shown + 39) / 40;
  ASSERT_GT(fit, 1);
  ASSERT_LT(fit, 100) << "the whole list is in view";
  EXPECT_GE(popup->Rows().DecodedIcons(), fit - 1);
  EXPECT_LE(popup->Rows().DecodedIcons(), fit + 1);
  EXPECT_EQ(CentreColour(*popup, 0), 0xff0000);
  EXPECT_EQ(popup->Rows().Icon(499), nullptr);
  // A screen reader finds every row, those out of view not showing.
  EXPECT_EQ(atk_object_get_n_accessible_children(gtk_widget_get_accessible(popup->List())), 500);
  EXPECT_TRUE(RowHas(*popup, 0, ATK_STATE_SHOWING));
  EXPECT_FALSE(RowHas(*popup, 499, ATK_STATE_SHOWING));

  // The wheel scrolls the list: the display hands the wheel's events to
  // the list's window, which asks for them, and they go on to the scrolled window.
  EXPECT_TRUE(gdk_window_get_events(gtk_widget_get_window(popup->List())) & GDK_SCROLL_MASK);
  GdkEvent* wheel = gdk_event_new(GDK_SCROLL);
  wheel->scroll.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(popup->List())));
  wheel->scroll.direction = GDK_SCROLL_DOWN;
  wheel->scroll.x = 100;
  wheel->scroll.y = 100;
  wheel->scroll.time = GDK_CURRENT_TIME;
  gdk_event_set_device(wheel, Mouse());
  gdk_event_set_source_device(wheel, Mouse());
  gtk_main_do_event(wheel);
  gdk_event_free(wheel);
  EXPECT_TRUE(WaitFor([this] { return popup->RowBounds(0).y < 0; })) << "the wheel did not scroll the list";

  Key(GDK_KEY_End);
  EXPECT_EQ(popup->Selected(), 499);
  ASSERT_TRUE(WaitFor([this] { return popup->Rows().Icon(499) != nullptr; })) << "the last row was never drawn";
  EXPECT_EQ(CentreColour(*popup, 499), 0xff0000);
  // Scrolled so that it shows whole at the bottom.
  const GdkRectangle last = popup->RowBounds(499);
  EXPECT_EQ(last.y + last.height, shown);
  EXPECT_EQ(popup->RowAt(shown - 1), 499);
  EXPECT_TRUE(RowHas(*popup, 499, ATK_STATE_SHOWING));
  EXPECT_FALSE(RowHas(*popup, 0, ATK_STATE_SHOWING));
  EXPECT_LE(popup->Rows().DecodedIcons(), 2 * (fit + 1));
  // Back at the top, the icons already decoded are kept.
  const int decoded = popup->Rows().DecodedIcons();
  int paints = 0;
  popup->OnPainted = [&paints] { ++paints; };
  Key(GDK_KEY_Home);
  EXPECT_EQ(popup->RowBounds(0).y, 0);
  ASSERT_TRUE(WaitFor([&paints] { return paints > 0; })) << "the top was never drawn again";
  EXPECT_EQ(popup->Rows().DecodedIcons(), decoded);
  EXPECT_NE(popup->Rows().Icon(0), nullptr);
}

// What a screen reader hears and does: the selection moving (states and the
// active row), a row selected or clicked through it, its rectangle on the
// window, the rows read again.
TEST_F(PopupTest, AScreenReaderFollowsTheSelectionAndClicksRows) {
  OpenSample();
  ShowAndWait();
  ASSERT_TRUE(WaitFor([this] { return gtk_window_is_active(popup->Window()) != FALSE; }));
  AtkObject* list = gtk_widget_get_accessible(popup->List());
  AtkObject* bravo = RowAccessible(*popup, 1);
  ASSERT_NE(bravo, nullptr);
  std::vector<std::string> heard;
  const auto onState = +[](AtkObject*, const gchar* name, gboolean set, gpointer out) {
    static_cast<std::vector<std::string>*>(out)->push_back(std::string(set ? "+" : "-") + name);
  };
  g_signal_connect(bravo, "state-change", G_CALLBACK(onState), &heard);
  g_signal_connect(RowAccessible(*popup, 0), "state-change", G_CALLBACK(onState), &heard);
  AtkObject* active = nullptr;
  g_signal_connect(list, "active-descendant-changed",
                   G_CALLBACK(+[](AtkObject*, gpointer child, gpointer out) {
                     *static_cast<AtkObject**>(out) = ATK_OBJECT(child);
                   }),
                   &active);
  EXPECT_TRUE(RowHas(*popup, 0, ATK_STATE_SELECTED));
  EXPECT_TRUE(RowHas(*popup, 0, ATK_STATE_FOCUSED));
  Key(GDK_KEY_Down);
  EXPECT_EQ(heard, (std::vector<std::string>{"-selected", "-focused", "+selected", "+focused"}));
  EXPECT_EQ(active, bravo);
  EXPECT_TRUE(RowHas(*popup, 1, ATK_STATE_SELECTED));
  EXPECT_TRUE(RowHas(*popup, 1, ATK_STATE_FOCUSED));
  EXPECT_FALSE(RowHas(*popup, 0, ATK_STATE_SELECTED));
  g_signal_handlers_disconnect_by_data(bravo, &heard);
  g_signal_handlers_disconnect_by_data(RowAccessible(*popup, 0), &heard);
  g_signal_handlers_disconnect_by_data(list, &active);

  // The list's selection, as a screen reader sets it.
  ASSERT_TRUE(ATK_IS_SELECTION(list));
  EXPECT_TRUE(atk_selection_add_selection(ATK_SELECTION(list), 3));
  EXPECT_EQ(popup->Selected(), 3);
  EXPECT_TRUE(atk_selection_is_child_selected(ATK_SELECTION(list), 3));
  EXPECT_EQ(atk_selection_get_selection_count(ATK_SELECTION(list)), 1);
  AtkObject* chosen = atk_selection_ref_selection(ATK_SELECTION(list), 0);
  EXPECT_EQ(chosen, RowAccessible(*popup, 3));
  if (chosen) g_object_unref(chosen);

  // Where a row is, so a client can point at it: Charlie under two entries
  // of 40 and a separator of 16.
  AtkObject* charlie = RowAccessible(*popup, 3);
  ASSERT_TRUE(ATK_IS_COMPONENT(charlie));
  gint x = -1, y = -1, width = -1, height = -1;
  atk_component_get_extents(ATK_COMPONENT(charlie), &x, &y, &width, &height, ATK_XY_WINDOW);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 96);
  EXPECT_EQ(width, 253);
  EXPECT_EQ(height, 40);

  // The rows read again: the old items are gone, the new ones listed.
  int changes = 0;
  g_signal_connect(list, "children-changed", G_CALLBACK(+[](AtkObject*, guint, gpointer, gpointer count) {
                     ++*static_cast<int*>(count);
                   }),
                   &changes);
  g_object_ref(charlie);
  popup->Run(TCommandId::Separator);
  g_signal_handlers_disconnect_by_data(list, &changes);
  EXPECT_GT(changes, 0);
  AtkStateSet* states = atk_object_ref_state_set(charlie);
  EXPECT_TRUE(atk_state_set_contains_state(states, ATK_STATE_DEFUNCT));
  g_object_unref(states);
  g_object_unref(charlie);
  EXPECT_EQ(RowNames(*popup, model.RowCount()),
            (std::vector<std::string>{"Alpha editor", "Bravo", "Separator", "Charlie", "Separator", "Bravissimo"}));
  EXPECT_TRUE(RowHas(*popup, 3, ATK_STATE_SELECTED));

  // "click" starts the row's entry, as a click on it does.
  AtkObject* row = RowAccessible(*popup, 1);
  ASSERT_TRUE(ATK_IS_ACTION(row));
  ASSERT_EQ(atk_action_get_n_actions(ATK_ACTION(row)), 1);
  EXPECT_STREQ(atk_action_get_name(ATK_ACTION(row), 0), "click");
  EXPECT_TRUE(atk_action_do_action(ATK_ACTION(row), 0));
  ASSERT_TRUE(WaitFor([this] { return !services.launched.empty(); }));
  EXPECT_EQ(services.launched[0].CommandLine, L"/usr/bin/bravo");
  EXPECT_TRUE(popup->IsClosed());
}

TEST_F(PopupTest, AnEmptyLauncherShowsThePlaceholder) {
  Open(dir.File(L"empty.dvx"));
  ShowAndWait();
  ASSERT_EQ(model.RowCount(), 1);
  EXPECT_EQ(NameOf(*popup, 0), "Add new item");
  EXPECT_EQ(popup->Selected(), 0);
  Key(GDK_KEY_Return);
  Click(0);
  // The placeholder is no entry: nothing is started from it.
  EXPECT_TRUE(services.launched.empty());
}

TEST_F(PopupTest, APlaceNoSaveCanReachIsSaidOnceTheListIsUp) {
  // A folder at the path: the launcher opens empty, and says why its
  // changes cannot be saved over the popup rather than at the first edit.
  const std::wstring folder = dir.File(L"folder.dvx");
  ASSERT_EQ(::mkdir(ToUtf8(folder).c_str(), 0700), 0);
  Open(folder);
  EXPECT_TRUE(services.errors.empty());
  ShowAndWait();
  ASSERT_TRUE(WaitFor([this] { return !services.errors.empty(); })) << "nothing was said";
  EXPECT_EQ(services.errors[0], "Cannot save \"" + ToUtf8(folder) + "\": Is a directory");
  EXPECT_EQ(services.errorParent, popup->Window());
  EXPECT_FALSE(popup->IsClosed());
  Settle();
  EXPECT_EQ(services.errors.size(), 1u);
}

TEST_F(PopupTest, ALauncherInAMissingFolderOpensWithoutAWord) {
  Open(dir.File(L"new") + L"/a.dvx");
  ShowAndWait();
  Settle();
  EXPECT_TRUE(services.errors.empty());
  EXPECT_EQ(NameOf(*popup, 0), "Add new item");
}

TEST_F(PopupTest, ExitsRightAfterTheFirstPaintWhenAsked) {
  TPopupOptions options;
  options.exitAfterFirstPaint = true;
  OpenSample(options);
  popup->Show();
  ASSERT_TRUE(WaitFor([this] { return popup->IsClosed(); }));
  EXPECT_TRUE(popup->Painted());
  EXPECT_EQ(closedCalls, 1);
  EXPECT_TRUE(services.launched.empty());
}

TEST_F(PopupTest, ClosesWhenAnotherWindowTakesTheFocus) {
  GtkWidget* other = nullptr;
  ASSERT_NO_FATAL_FAILURE(ShowFocusedBesideAnotherWindow(&other));
  gdk_window_focus(gtk_widget_get_window(other), GDK_CURRENT_TIME);
  EXPECT_TRUE(WaitFor([this] { return popup->IsClosed(); }));
  EXPECT_EQ(closedCalls, 1);
  gtk_widget_destroy(other);
}

TEST_F(PopupTest, AKeyboardGrabElsewhereIsNoFocusLoss) {
  // An accessibility daemon or a global shortcut grabs the keyboard for a
  // moment: the popup goes inactive and comes back, and must still be there.
  GtkWidget* other = nullptr;
  ASSERT_NO_FATAL_FAILURE(ShowFocusedBesideAnotherWindow(&other));
  GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
  ASSERT_EQ(gdk_seat_grab(seat, gtk_widget_get_window(other), GDK_SEAT_CAPABILITY_KEYBOARD, FALSE, nullptr, nullptr,
                          nullptr, nullptr),
            GDK_GRAB_SUCCESS);
  EXPECT_TRUE(WaitFor([this] { return gtk_window_is_active(popup->Window()) == FALSE; }));
  gdk_seat_ungrab(seat);
  EXPECT_TRUE(WaitFor([this] { return gtk_window_is_active(popup->Window()) != FALSE; }));
  Settle();
  EXPECT_FALSE(popup->IsClosed());
  EXPECT_EQ(closedCalls, 0);
  gtk_widget_destroy(other);
}

// ---- the context menu, removal, separators ------------------------------------

// The rows of a launcher file as another reader of it sees them.
std::vector<std::wstring> TitlesInFile(const std::wstring& file) {
  TLauncherModel reader;
  reader.Open(file, 40);
  reader.Refresh(L"(none)");
  std::vector<std::wstring> titles;
  for (const TRow& row : reader.Rows()) titles.push_back(row.kind == TRowKind::Separator ? L"-" : row.title);
  return titles;
}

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

TEST_F(MenuTest, ItemsAndTheirStatesFollowTheRowTheMenuIsFor) {
  OpenSample();
  ShowAndWait();
  const std::vector<std::string> captions = {"Add new item",      "New like this",         "Add Separator",
                                             "Edit item",         "Open file location",    "Remove item",
                                             "Make new launcher", "Change launcher icon...", "Select language",
                                             "Getting Help"};
  struct Case {
    const char* how;
    int row;
    std::vector<bool> sensitive;
  };
  // Without catalogues in this run the language submenu is empty and off.
  // Only an entry whose file is there has a location to open.
  const Case cases[] = {
      {"Shift+F10 on an entry whose file is gone", 1, {true, true, true, true, false, true, true, true, false, true}},
      {"right click on a separator", 2, {true, false, true, false, false, true, true, true, false, true}},
      {"the Menu key on a folder", 3, {true, true, true, true, true, true, true, true, false, true}},
      {"the Menu key on a web address", 4, {true, true, true, true, false, true, true, true, false, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    if (c.row == 2) {
      Pointer(GDK_BUTTON_PRESS, c.row, 3);
      Pointer(GDK_BUTTON_RELEASE, c.row, 3);
    } else {
      popup->Select(c.row);
      Key(c.row == 1 ? GDK_KEY_F10 : GDK_KEY_Menu, c.row == 1 ? GDK_SHIFT_MASK : GdkModifierType(0));
    }
    ASSERT_NE(popup->Menu(), nullptr);
    EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(popup->Menu())));
    // The right click took the selection to the row under the pointer.
    EXPECT_EQ(popup->Selected(), c.row);
    std::vector<TMenuItemState> expected;
    for (std::size_t i = 0; i < captions.size(); ++i) expected.push_back({captions[i], c.sensitive[i]});
    EXPECT_EQ(ItemsOf(popup->Menu()), expected);
    gtk_menu_popdown(popup->Menu());
    Settle();
  }
  // Help shows its key, F1.
  GtkWidget* help = gtk_bin_get_child(GTK_BIN(ItemOf(popup->Menu(), "Getting Help")));
  guint key = 0;
  GdkModifierType mods{};
  gtk_accel_label_get_accel(GTK_ACCEL_LABEL(help), &key, &mods);
  EXPECT_EQ(key, static_cast<guint>(GDK_KEY_F1));
  EXPECT_FALSE(popup->IsClosed());
  EXPECT_TRUE(services.launched.empty());
}

TEST_F(MenuTest, ThePlaceholderOffersOnlyWhatNeedsNoEntry) {
  Open(dir.File(L"empty.dvx"));
  ShowAndWait();
  Key(GDK_KEY_Menu);
  ASSERT_NE(popup->Menu(), nullptr);
  const std::vector<TMenuItemState> expected = {
      {"Add new item", true},         {"New like this", false},          {"Add Separator", false},
      {"Edit item", false},           {"Open file location", false},     {"Remove item", false},
      {"Make new launcher", true},    {"Change launcher icon...", true}, {"Select language", false},
      {"Getting Help", true}};
  EXPECT_EQ(ItemsOf(popup->Menu()), expected);
}

TEST_F(MenuTest, RemovalAsksFirstAndRemovesOnlyOnYes) {
  OpenSample();
  ShowAndWait();
  const std::wstring file = dir.File(L"sample.dvx");
  popup->Select(1);
  Key(GDK_KEY_Menu);
  services.answer = false;
  Choose("Remove item");
  ASSERT_EQ(services.questions.size(), 1u);
  EXPECT_EQ(services.questions[0], "Confirm removal|Remove \"Bravo\" from the launcher?");
  EXPECT_EQ(model.RowCount(), 5);
  EXPECT_EQ(TitlesInFile(file), (std::vector<std::wstring>{L"Alpha editor", L"Bravo", L"-", L"Charlie", L"Bravissimo"}));

  Key(GDK_KEY_Menu);
  services.answer = true;
  Choose("Remove item");
  ASSERT_EQ(services.questions.size(), 2u);
  EXPECT_EQ(TitlesInFile(file), (std::vector<std::wstring>{L"Alpha editor", L"-", L"Charlie", L"Bravissimo"}));
  EXPECT_EQ(RowNames(*popup, model.RowCount()),
            (std::vector<std::string>{"Alpha editor", "Separator", "Charlie", "Bravissimo"}));
  // The keyboard goes on near where the removed entry was, never on the separator.
  EXPECT_EQ(popup->Selected(), 2);

  // A separator is named for what it is.
  Pointer(GDK_BUTTON_PRESS, 1, 3);
  Pointer(GDK_BUTTON_RELEASE, 1, 3);
  Choose("Remove item");
  ASSERT_EQ(services.questions.size(), 3u);
  EXPECT_EQ(services.questions[2], "Confirm removal|Remove \"Separator\" from the launcher?");
  EXPECT_EQ(TitlesInFile(file), (std::vector<std::wstring>{L"Alpha editor", L"Charlie", L"Bravissimo"}));
  EXPECT_EQ(RowNames(*popup, model.RowCount()), (std::vector<std::string>{"Alpha editor", "Charlie", "Bravissimo"}));
  EXPECT_TRUE(services.errors.empty());
  EXPECT_FALSE(popup->IsClosed());
}

TEST_F(MenuTest, ASeparatorGoesUnderTheEntryAndAFailedSaveIsTold) {
  OpenSample();
  ShowAndWait();
  const std::wstring file = dir.File(L"sample.dvx");
  popup->Select(3);
  Key(GDK_KEY_Menu);
  Choose("Add Separator");
  EXPECT_EQ(TitlesInFile(file),
            (std::vector<std::wstring>{L"Alpha editor", L"Bravo", L"-", L"Charlie", L"-", L"Bravissimo"}));
  EXPECT_EQ(RowNames(*popup, model.RowCount()),
            (std::vector<std::string>{"Alpha editor", "Bravo", "Separator", "Charlie", "Separator", "Bravissimo"}));
  EXPECT_EQ(popup->Selected(), 3);
  EXPECT_TRUE(services.errors.empty());

  // The file cannot be replaced: the user is told why, and the list is the file's.
  TakeFolderAway();
  popup->Select(0);
  Key(GDK_KEY_Menu);
  Choose("Add Separator");
  BringFolderBack();
  ASSERT_EQ(services.errors.size(), 1u);
  EXPECT_EQ(services.errors[0].rfind("The launcher file could not be saved.\n", 0), 0u) << services.errors[0];
  EXPECT_GT(services.errors[0].size(), std::string("The launcher file could not be saved.\n").size());
  EXPECT_EQ(TitlesInFile(file),
            (std::vector<std::wstring>{L"Alpha editor", L"Bravo", L"-", L"Charlie", L"-", L"Bravissimo"}));
  EXPECT_EQ(model.RowCount(), 6);
  EXPECT_FALSE(popup->IsClosed());
}

// ---- the editor -----------------------------------------------------------------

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

TEST_F(EditorTest, ANewEntryIsSavedWithItsIconAndSelected) {
  closeOnFocusLoss = true;
  OpenSample();
  ShowAndWait();
  ASSERT_TRUE(WaitFor([this] { return gtk_window_is_active(popup->Window()) != FALSE; }));
  TEditor& editor = OpenEditor("Add new item");
  EXPECT_STREQ(gtk_window_get_title(editor.Window()), "Add new item");
  EXPECT_EQ(TextOf(editor.TitleField()), "");
  // The editor takes the focus; the popup stays for it.
  ASSERT_TRUE(WaitFor([&editor] { return gtk_window_is_active(editor.Window()) != FALSE; }));
  Settle();
  EXPECT_FALSE(popup->IsClosed());

  Type(editor.TitleField(), "Delta");
  Type(editor.LaunchField(), "/usr/bin/delta");
  Type(editor.FolderField(), "/tmp");
  // The icon prompt: a PNG picture becomes a one-image 32-bit icon.
  services.chosen = {WriteFile(L"blue.png", SolidPng(48, 0x0000ffff))};
  gtk_button_clicked(editor.IconButton());
  ASSERT_EQ(services.prompts.size(), 1u);
  EXPECT_EQ(services.prompts[0].title, "Select Icon");
  EXPECT_EQ(services.prompts[0].folder, "/tmp");
  ASSERT_GE(editor.Icon().size(), 22u);
  EXPECT_EQ(std::vector<std::uint8_t>(editor.Icon().begin(), editor.Icon().begin() + 6),
            (std::vector<std::uint8_t>{0, 0, 1, 0, 1, 0}));
  EXPECT_EQ(editor.Icon()[12], 32);  // bits per pixel
  gtk_dialog_response(GTK_DIALOG(editor.Window()), GTK_RESPONSE_OK);
  Settle();

  EXPECT_EQ(popup->Editor(), nullptr);
  EXPECT_FALSE(popup->IsClosed());
  EXPECT_TRUE(services.errors.empty());
  const std::wstring file = dir.File(L"sample.dvx");
  EXPECT_EQ(TitlesInFile(file),
            (std::vector<std::wstring>{L"Alpha editor", L"Bravo", L"-", L"Charlie", L"Bravissimo", L"Delta"}));
  EXPECT_EQ(popup->Selected(), 5);
  EXPECT_EQ(NameOf(*popup, 5), "Delta");
  // Its icon, once its row is drawn.
  ASSERT_TRUE(WaitFor([this] { return popup->Rows().Icon(5) != nullptr; }));
  EXPECT_EQ(CentreColour(*popup, 5), 0x0000ff);
  TLauncherModel reader;
  reader.Open(file, 40);
  reader.Refresh(L"");
  const TClick click = reader.Click(5);
  EXPECT_EQ(click.command.CommandLine, L"/usr/bin/delta");
  EXPECT_EQ(click.command.WorkingDir, L"/tmp");
  EXPECT_FALSE(reader.IconAt(5).empty());
}

TEST_F(EditorTest, EditingShowsTheEntryAndCancelWritesNothing) {
  OpenSample();
  ShowAndWait();
  TEditor& editor = OpenEditor("Edit item");
  EXPECT_EQ(TextOf(editor.TitleField()), "Alpha editor");
  EXPECT_EQ(TextOf(editor.LaunchField()), "/usr/bin/alpha");
  EXPECT_EQ(TextOf(editor.ParametersField()), "--new 'a b'");
  EXPECT_EQ(TextOf(editor.FolderField()), "/srv");
  Type(editor.TitleField(), "Changed");
  Key(GDK_KEY_Escape, GdkModifierType(0), editor.Window());
  EXPECT_EQ(popup->Editor(), nullptr);
  EXPECT_EQ(model.Mode(), TMode::List);
  EXPECT_EQ(TitlesInFile(dir.File(L"sample.dvx"))[0], L"Alpha editor");
  EXPECT_FALSE(popup->IsClosed());
}

TEST_F(EditorTest, ABlankLaunchFieldIsRefusedThereAndAFailedSaveKeepsTheEditor) {
  OpenSample();
  ShowAndWait();
  TEditor& editor = OpenEditor("Add new item");
  Type(editor.TitleField(), "Echo");
  Type(editor.ParametersField(), "-v");
  gtk_dialog_response(GTK_DIALOG(editor.Window()), GTK_RESPONSE_OK);
  Settle();
  ASSERT_EQ(popup->Editor(), &editor);
  EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(editor.Note())));
  EXPECT_STREQ(gtk_label_get_text(editor.Note()),
               "Enter the file, program or folder to open in \"Open/Launch file\", or choose it with \"...\".");
  EXPECT_TRUE(gtk_widget_is_focus(GTK_WIDGET(editor.LaunchField())));
  EXPECT_EQ(TextOf(editor.TitleField()), "Echo");
  EXPECT_EQ(TextOf(editor.ParametersField()), "-v");
  EXPECT_TRUE(services.errors.empty());

  // The file cannot be replaced: the reason is told and the editor stays with its text.
  Type(editor.LaunchField(), "/usr/bin/echo");
  TakeFolderAway();
  gtk_dialog_response(GTK_DIALOG(editor.Window()), GTK_RESPONSE_OK);
  Settle();
  BringFolderBack();
  ASSERT_EQ(services.errors.size(), 1u);
  EXPECT_EQ(services.errors[0].rfind("The launcher file could not be saved.\n", 0), 0u) << services.errors[0];
  EXPECT_EQ(services.errorParent, editor.Window());
  ASSERT_EQ(popup->Editor(), &editor);
  EXPECT_EQ(TextOf(editor.TitleField()), "Echo");
  EXPECT_EQ(TextOf(editor.LaunchField()), "/usr/bin/echo");
  EXPECT_EQ(TitlesInFile(dir.File(L"sample.dvx")).size(), 5u);

  // Once the file can be written, the same editor saves.
  gtk_dialog_response(GTK_DIALOG(editor.Window()), GTK_RESPONSE_OK);
  Settle();
  EXPECT_EQ(popup->Editor(), nullptr);
  EXPECT_EQ(TitlesInFile(dir.File(L"sample.dvx")).back(), L"Echo");
}

TEST_F(EditorTest, ChosenFilesGoToTheLaunchFieldOrAreAddedToTheParameters) {
  OpenSample();
  ShowAndWait();
  TEditor& editor = OpenEditor("Add new item");
  services.chosen = {"/opt/tools/run", "/home/u/my notes.txt", "/home/u/b.txt", "/home/u/c d.txt"};
  // Ctrl+O in the launch field: the file opened, its folder and name taken
  // where nothing is typed.
  gtk_widget_grab_focus(GTK_WIDGET(editor.LaunchField()));
  Key(GDK_KEY_o, GDK_CONTROL_MASK, editor.Window());
  EXPECT_EQ(TextOf(editor.LaunchField()), "/opt/tools/run");
  EXPECT_EQ(TextOf(editor.FolderField()), "/opt/tools");
  EXPECT_EQ(TextOf(editor.TitleField()), "run");
  // Ctrl+O elsewhere, and the parameters' "...": the file added at their end,
  // quoted when it holds a blank.
  Type(editor.ParametersField(), "--open");
  gtk_widget_grab_focus(GTK_WIDGET(editor.TitleField()));
  Key(GDK_KEY_o, GDK_CONTROL_MASK, editor.Window());
  EXPECT_EQ(TextOf(editor.ParametersField()), "--open \"/home/u/my notes.txt\"");
  editor.AppendParameterFile();
  EXPECT_EQ(TextOf(editor.ParametersField()), "--open \"/home/u/my notes.txt\" /home/u/b.txt");
  editor.AppendParameterFile();
  EXPECT_EQ(TextOf(editor.ParametersField()), "--open \"/home/u/my notes.txt\" /home/u/b.txt \"/home/u/c d.txt\"");
  // The prompts open on the working folder typed so far.
  ASSERT_EQ(services.prompts.size(), 4u);
  EXPECT_EQ(services.prompts[0].folder, "");
  EXPECT_EQ(services.prompts[1].folder, "/opt/tools");
  // A cancelled prompt changes nothing.
  editor.AppendParameterFile();
  EXPECT_EQ(TextOf(editor.ParametersField()), "--open \"/home/u/my notes.txt\" /home/u/b.txt \"/home/u/c d.txt\"");
}

// A launch file chosen in the editor brings its icon: an application's
// entry its name and its own icon; any other file no stored icon, the icon
// box showing the theme's icon for it as the list will; nothing of an earlier
// file's icon stays.
TEST_F(EditorTest, AChosenLaunchFileBringsItsIconAndAnApplicationsName) {
  OpenSample();
  ShowAndWait();
  const std::string blue = WriteFile(L"blue.png", SolidPng(48, 0x0000ffff));
  const std::string app = WriteFile(L"marker.desktop", {});
  const std::string text = "[Desktop Entry]\nType=Application\nName=Marker\nExec=true\nIcon=" + blue + "\n";
  ASSERT_TRUE(g_file_set_contents(app.c_str(), text.c_str(), -1, nullptr));
  const std::string notes = WriteFile(L"notes.txt", {'x'});
  TEditor& editor = OpenEditor("Add new item");
  GtkImage* shown = GTK_IMAGE(gtk_bin_get_child(GTK_BIN(editor.IconButton())));
  EXPECT_EQ(gtk_image_get_storage_type(shown), GTK_IMAGE_EMPTY);

  services.chosen = {app, notes};
  gtk_widget_grab_focus(GTK_WIDGET(editor.LaunchField()));
  Key(GDK_KEY_o, GDK_CONTROL_MASK, editor.Window());
  EXPECT_EQ(TextOf(editor.LaunchField()), app);
  EXPECT_EQ(TextOf(editor.TitleField()), "Marker");
  // The entry's own icon, blue.
  TRef<GdkPixbuf> image = PixbufFromIco(editor.Icon(), 32);
  ASSERT_TRUE(image);
  const guchar* centre = gdk_pixbuf_get_pixels(image.get()) + 16 * gdk_pixbuf_get_rowstride(image.get()) +
                         16 * gdk_pixbuf_get_n_channels(image.get());
  EXPECT_EQ((std::vector<int>{centre[0], centre[1], centre[2]}), (std::vector<int>{0, 0, 255}));
  EXPECT_EQ(gtk_image_get_storage_type(shown), GTK_IMAGE_SURFACE);

  Key(GDK_KEY_o, GDK_CONTROL_MASK, editor.Window());
  EXPECT_EQ(TextOf(editor.LaunchField()), notes);
  EXPECT_EQ(TextOf(editor.TitleField()), "Marker");
  EXPECT_TRUE(editor.Icon().empty());
  EXPECT_EQ(gtk_image_get_storage_type(shown), GTK_IMAGE_SURFACE);
  // A file that is not there has no icon to show.
  Type(editor.LaunchField(), ToUtf8(dir.File(L"gone.txt")).c_str());
  EXPECT_EQ(gtk_image_get_storage_type(shown), GTK_IMAGE_EMPTY);
}

// The icon prompt: an ICO file kept as it is, a picture (PNG, SVG) made
// into a one-image icon of its colours, any other file its themed icon, and
// a file that gives none leaves the icon the entry had.
TEST_F(EditorTest, TheIconPromptTakesIcoFilesPicturesAndOtherFilesIcons) {
  OpenSample();
  ShowAndWait();
  const std::vector<std::uint8_t> green = DibIco(0, 0xff, 0);
  const std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16'>"
                          "<rect width='16' height='16' fill='#0000ff'/></svg>";
  struct Case {
    const char* what;
    std::string file;
    long colour;  // at the centre of the icon the editor shows; -1: not checked
  };
  const Case cases[] = {
      {"an ICO file", WriteFile(L"green.ico", green), 0x00ff00},
      {"an SVG picture", WriteFile(L"blue.svg", std::vector<std::uint8_t>(svg.begin(), svg.end())), 0x0000ff},
      {"a PNG picture", WriteFile(L"red.png", SolidPng(300, 0xff0000ff)), 0xff0000},
      {"a text file, by its themed icon", WriteFile(L"notes.txt", {'x'}), -1},
  };
  TEditor& editor = OpenEditor("Edit item");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    services.chosen.push_back(c.file);
    gtk_button_clicked(editor.IconButton());
    const std::vector<std::uint8_t>& icon = editor.Icon();
    ASSERT_GE(icon.size(), 22u);
    if (c.file.ends_with(".ico")) {
      EXPECT_EQ(icon, green);
    } else {
      // One image, 32 bits deep.
      EXPECT_EQ(std::vector<std::uint8_t>(icon.begin(), icon.begin() + 6), (std::vector<std::uint8_t>{0, 0, 1, 0, 1, 0}));
      EXPECT_EQ(icon[12], 32);
    }
    if (c.colour >= 0) {
      TRef<GdkPixbuf> shown = PixbufFromIco(icon, 32);
      ASSERT_TRUE(shown);
      const guchar* p = gdk_pixbuf_get_pixels(shown.get()) + 16 * gdk_pixbuf_get_rowstride(shown.get()) +
                        16 * gdk_pixbuf_get_n_channels(shown.get());
      EXPECT_EQ((long{p[0]} << 16) | (long{p[1]} << 8) | long{p[2]}, c.colour);
    }
  }
  // A file that is gone gives no icon: the last one stays.
  const std::vector<std::uint8_t> before = editor.Icon();
  services.chosen.push_back(ToUtf8(dir.File(L"gone.png")));
  gtk_button_clicked(editor.IconButton());
  EXPECT_EQ(editor.Icon(), before);
  // Saved with the entry.
  gtk_dialog_response(GTK_DIALOG(editor.Window()), GTK_RESPONSE_OK);
  Settle();
  TLauncherModel reader;
  reader.Open(dir.File(L"sample.dvx"), 40);
  reader.Refresh(L"");
  EXPECT_EQ(reader.IconAt(0), before);
}

TEST_F(EditorTest, TheListWaitsWhileTheEditorIsOpen) {
  OpenSample();
  ShowAndWait();
  TEditor& editor = OpenEditor("Add new item");
  Click(3);
  Key(GDK_KEY_Return);
  Key(GDK_KEY_Escape);
  EXPECT_TRUE(services.launched.empty());
  EXPECT_FALSE(popup->IsClosed());
  EXPECT_EQ(popup->Editor(), &editor);
  // The model offers no list command meanwhile.
  Key(GDK_KEY_Menu, GdkModifierType(0), nullptr);
  Pointer(GDK_BUTTON_PRESS, 0, 3);
  Pointer(GDK_BUTTON_RELEASE, 0, 3);
  ASSERT_NE(popup->Menu(), nullptr);
  for (const TMenuItemState& item : ItemsOf(popup->Menu()))
    EXPECT_EQ(item.sensitive, item.caption == "Getting Help") << item.caption;
}

TEST_F(MenuTest, MakeNewLauncherSwitchesToTheNewFile) {
  OpenSample();
  ShowAndWait();
  const std::string made = ToUtf8(dir.File(L"second"));
  services.chosen = {made};
  Key(GDK_KEY_Menu);
  Choose("Make new launcher");
  ASSERT_EQ(services.prompts.size(), 1u);
  EXPECT_EQ(services.prompts[0].kind, TFileQuestion::Kind::SaveFile);
  EXPECT_EQ(services.prompts[0].title, "Type file name");
  EXPECT_EQ(services.prompts[0].filter, "Launcher config|*.dvx");
  EXPECT_EQ(model.FileName(), dir.File(L"second.dvx"));
  EXPECT_TRUE(g_file_test((made + ".dvx").c_str(), G_FILE_TEST_EXISTS));
  EXPECT_EQ(RowNames(*popup, model.RowCount()), (std::vector<std::string>{"Add new item"}));
  EXPECT_TRUE(services.errors.empty());
  // Its desktop entries are made, the user is told, and the popup closes: the
  // new launcher starts from its own entry.
  EXPECT_EQ(services.entries, (std::vector<std::wstring>{dir.File(L"second.dvx")}));
  ASSERT_EQ(services.informed.size(), 1u);
  EXPECT_EQ(services.informed[0].substr(0, 21), "New shortcut created|");
  EXPECT_NE(services.informed[0].find("applications menu"), std::string::npos);
  EXPECT_TRUE(popup->IsClosed());
}

TEST_F(MenuTest, ANewLauncherWhoseDesktopEntryFailsIsNotAnnounced) {
  OpenSample();
  ShowAndWait();
  const std::wstring shown = model.FileName();
  services.chosen = {ToUtf8(dir.File(L"third.dvx"))};
  services.entriesFail = true;
  Key(GDK_KEY_Menu);
  Choose("Make new launcher");
  ASSERT_EQ(services.entries.size(), 1u);
  EXPECT_TRUE(services.informed.empty());
  ASSERT_EQ(services.errors.size(), 1u);
  EXPECT_EQ(services.errors[0], "The new launcher's desktop entry could not be written.\nRead-only file system");
  // The list stays on the launcher it showed.
  EXPECT_EQ(model.FileName(), shown);
  EXPECT_EQ(RowNames(*popup, 2), (std::vector<std::string>{"Alpha editor", "Bravo"}));
  EXPECT_FALSE(popup->IsClosed());
}

TEST_F(MenuTest, OpenFileLocationShowsTheEntrysFileInItsFolderAndCloses) {
  OpenSample();
  ShowAndWait();
  // A file manager that does not answer: the user is told, the list stays.
  services.showFails = true;
  popup->Select(3);
  Key(GDK_KEY_Menu);
  Choose("Open file location");
  EXPECT_EQ(services.shown, (std::vector<std::wstring>{FromUtf8(dir.path().string())}));
  EXPECT_EQ(services.errors, (std::vector<std::string>{"The entry's folder could not be opened.\nNo file manager answered"}));
  EXPECT_FALSE(popup->IsClosed());
  EXPECT_EQ(popup->Selected(), 3);

  services.showFails = false;
  Key(GDK_KEY_Menu);
  Choose("Open file location");
  EXPECT_EQ(services.shown.size(), 2u);
  EXPECT_TRUE(popup->IsClosed());
  EXPECT_TRUE(services.launched.empty());
}

TEST_F(MenuTest, ChangeLauncherIconStoresOneImageAndGivesItToTheDesktop) {
  OpenSample();
  ShowAndWait();
  const std::wstring launcher = dir.File(L"sample.dvx");
  // An icon file that holds no image changes nothing.
  services.chosen = {WriteFile(L"broken.ico", {0, 0, 1, 0, 1, 0, 9, 9})};
  Key(GDK_KEY_Menu);
  Choose("Change launcher icon...");
  ASSERT_EQ(services.prompts.size(), 1u);
  EXPECT_EQ(services.prompts[0].kind, TFileQuestion::Kind::OpenFile);
  EXPECT_EQ(services.prompts[0].title, "Select Icon");
  EXPECT_EQ(services.errors,
            (std::vector<std::string>{"The launcher icon was not changed.\nNo image could be read from " +
                                      ToUtf8(dir.File(L"broken.ico")) + "."}));
  EXPECT_TRUE(model.LauncherIcon().empty());
  EXPECT_TRUE(services.iconFiles.empty());

  // A picture: stored in the launcher as one 32-bit image of its own size,
  // on the run's windows, and handed on for the desktop.
  services.errors.clear();
  services.chosen.push_back(WriteFile(L"green.png", SolidPng(48, 0x00ff00ff)));
  Key(GDK_KEY_Menu);
  Choose("Change launcher icon...");
  EXPECT_TRUE(services.errors.empty());
  const std::vector<std::uint8_t> stored = model.LauncherIcon();
  ASSERT_GE(stored.size(), 22u);
  EXPECT_EQ(stored[4], 1);   // one image
  EXPECT_EQ(stored[6], 48);  // 48 pixels wide
  EXPECT_EQ(stored[12], 32);  // of 32 bits
  TLauncherModel reader;
  reader.Open(launcher, 40);
  EXPECT_EQ(reader.LauncherIcon(), stored);
  GList* icons = gtk_window_get_default_icon_list();
  EXPECT_NE(icons, nullptr);
  g_list_free(icons);
  ASSERT_EQ(services.iconFiles.size(), 1u);
  EXPECT_EQ(services.iconFiles[0].first, launcher);
  EXPECT_EQ(services.iconFiles[0].second, stored);
  EXPECT_EQ(services.iconsGiven, (std::vector<std::wstring>{launcher}));
  EXPECT_FALSE(popup->IsClosed());

  // An icon file the desktop cannot get is told; the stored icon stays.
  services.iconFileFails = true;
  services.chosen.push_back(WriteFile(L"red.png", SolidPng(32, 0xff0000ff)));
  Key(GDK_KEY_Menu);
  Choose("Change launcher icon...");
  EXPECT_EQ(services.errors,
            (std::vector<std::string>{"The launcher icon is stored, but its icon file could not be written.\nDisk full"}));
  EXPECT_EQ(model.LauncherIcon()[6], 32);
  EXPECT_EQ(services.iconsGiven.size(), 1u);
}

TEST_F(EditorTest, ThePlaceholderOpensTheEditor) {
  Open(dir.File(L"empty.dvx"));
  ShowAndWait();
  Key(GDK_KEY_Return);
  ASSERT_NE(popup->Editor(), nullptr);
  Type(popup->Editor()->TitleField(), "First");
  Type(popup->Editor()->LaunchField(), "/usr/bin/first");
  gtk_dialog_response(GTK_DIALOG(popup->Editor()->Window()), GTK_RESPONSE_OK);
  Settle();
  EXPECT_EQ(RowNames(*popup, model.RowCount()), (std::vector<std::string>{"First"}));
  EXPECT_EQ(popup->Selected(), 0);
}

// A Ctrl+drag moves an entry to the row it is dropped on; a plain click
// still launches, and a separator is not taken up.
TEST_F(MenuTest, CtrlDragMovesAnEntryToTheRowItIsDroppedOn) {
  OpenSample();
  ShowAndWait();
  const std::wstring file = dir.File(L"sample.dvx");
  Pointer(GDK_MOTION_NOTIFY, 0);
  Pointer(GDK_BUTTON_PRESS, 0, 1, GDK_CONTROL_MASK);
  Pointer(GDK_MOTION_NOTIFY, 2, 0, GDK_CONTROL_MASK | GDK_BUTTON1_MASK);
  EXPECT_EQ(popup->Selected(), 2);  // over the separator, shown where it would land
  Pointer(GDK_MOTION_NOTIFY, 3, 0, GDK_CONTROL_MASK | GDK_BUTTON1_MASK);
  Pointer(GDK_BUTTON_RELEASE, 3, 1, GDK_CONTROL_MASK);
  EXPECT_TRUE(services.launched.empty());
  EXPECT_EQ(TitlesInFile(file), (std::vector<std::wstring>{L"Bravo", L"-", L"Charlie", L"Alpha editor", L"Bravissimo"}));
  EXPECT_EQ(RowNames(*popup, model.RowCount()),
            (std::vector<std::string>{"Bravo", "Separator", "Charlie", "Alpha editor", "Bravissimo"}));
  EXPECT_EQ(popup->Selected(), 3);
  // A separator stays where it is.
  Pointer(GDK_BUTTON_PRESS, 1, 1, GDK_CONTROL_MASK);
  Pointer(GDK_BUTTON_RELEASE, 4, 1, GDK_CONTROL_MASK);
  EXPECT_EQ(TitlesInFile(file), (std::vector<std::wstring>{L"Bravo", L"-", L"Charlie", L"Alpha editor", L"Bravissimo"}));
  EXPECT_TRUE(services.launched.empty());
  EXPECT_FALSE(popup->IsClosed());
}

// ---- drops and languages --------------------------------------------------------

// The bytes of a text/uri-list as GTK hands them over, made through a real
// clipboard of this process so that the popup's own handler reads them.
GtkSelectionData* UriListSelection(const std::vector<std::string>& uris) {
  static std::vector<std::string> offered;
  offered = uris;
  GtkClipboard* clipboard = gtk_clipboard_get_for_display(gdk_display_get_default(), gdk_atom_intern_static_string("DV_TEST_DROP"));
  GtkTargetEntry target{const_cast<gchar*>("text/uri-list"), 0, 0};
  gtk_clipboard_set_with_data(
      clipboard, &target, 1,
      [](GtkClipboard*, GtkSelectionData* data, guint, gpointer) {
        std::vector<gchar*> list;
        for (std::string& u : offered) list.push_back(u.data());
        list.push_back(nullptr);
        gtk_selection_data_set_uris(data, list.data());
      },
      nullptr, nullptr);
  return gtk_clipboard_wait_for_contents(clipboard, gdk_atom_intern_static_string("text/uri-list"));
}

TEST_F(EditorTest, DroppedFilesAndADesktopEntryBecomeEntries) {
  OpenSample();
  ShowAndWait();
  const std::string notes = WriteFile(L"notes.txt", {'x'});
  const std::string report = WriteFile(L"year report.pdf", {'%'});
  const std::string red = WriteFile(L"red.png", SolidPng(48, 0xff0000ff));
  const std::string app = ToUtf8(dir.File(L"calc.desktop"));
  const std::string desktop = "[Desktop Entry]\nType=Application\nName=Calculator\nName[de]=Rechner\nExec=true\nIcon=" + red + "\n";
  ASSERT_TRUE(g_file_set_contents(app.c_str(), desktop.c_str(), -1, nullptr));
  std::vector<std::string> uris;
  for (const std::string& path : {notes, report, app}) {
    gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    uris.push_back(uri);
    g_free(uri);
  }
  // The desktop entry's name in the user's language.
  const std::string language = g_getenv("LANGUAGE") ? g_getenv("LANGUAGE") : "";
  g_setenv("LANGUAGE", "de", TRUE);
  GtkSelectionData* data = UriListSelection(uris);
  ASSERT_NE(data, nullptr);
  g_signal_emit_by_name(popup->List(), "drag-data-received", nullptr, 10, 10, data, 0u, 0u);
  gtk_selection_data_free(data);
  Settle();
  if (language.empty()) g_unsetenv("LANGUAGE"); else g_setenv("LANGUAGE", language.c_str(), TRUE);

  const std::wstring file = dir.File(L"sample.dvx");
  EXPECT_EQ(TitlesInFile(file), (std::vector<std::wstring>{L"Alpha editor", L"Bravo", L"-", L"Charlie", L"Bravissimo",
                                                           L"notes.txt", L"year report.pdf", L"Rechner"}));
  EXPECT_EQ(RowNames(*popup, model.RowCount()).back(), "Rechner");
  EXPECT_EQ(popup->Selected(), 7);
  TLauncherModel reader;
  reader.Open(file, 40);
  reader.Refresh(L"");
  EXPECT_EQ(reader.Click(5).command.CommandLine, FromUtf8(notes));
  EXPECT_EQ(reader.Click(5).command.WorkingDir, dir.path().wstring());
  EXPECT_EQ(reader.Click(6).command.CommandLine, FromUtf8(report));
  EXPECT_EQ(reader.Click(7).command.CommandLine, FromUtf8(app));
  // The desktop entry's icon, stored: red.
  EXPECT_FALSE(reader.IconAt(7).empty());
  ASSERT_TRUE(WaitFor([this] { return popup->Rows().Icon(7) != nullptr; }));
  EXPECT_EQ(CentreColour(*popup, 7), 0xff0000);
  EXPECT_TRUE(services.errors.empty());
}

TEST_F(MenuTest, TheLanguageMenuSwitchesTheListAndStoresTheChoice) {
  // The other tests read the message IDs as they are written.
  struct TEnglishAfter {
    ~TEnglishAfter() { InitTranslation(L"", L"en"); }
  } englishAfter;
  InitTranslation(FolderOf(ExecutablePath()) + L"locale", L"en");
  OpenSample();
  ShowAndWait();
  Key(GDK_KEY_Menu);
  GtkMenuItem* languages = ItemOf(popup->Menu(), "Select language");
  ASSERT_NE(languages, nullptr);
  GtkMenu* submenu = GTK_MENU(gtk_menu_item_get_submenu(languages));
  ASSERT_NE(submenu, nullptr);
  GtkMenuItem* english = ItemOf(submenu, "en");
  GtkMenuItem* german = ItemOf(submenu, "de");
  ASSERT_NE(english, nullptr);
  ASSERT_NE(german, nullptr);
  // The language in use is marked.
  EXPECT_TRUE(gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(english)));
  EXPECT_FALSE(gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(german)));
  gtk_menu_popdown(popup->Menu());
  gtk_menu_item_activate(german);
  Settle();
  EXPECT_EQ(CurrentLanguage(), L"de");
  EXPECT_EQ(RowNames(*popup, model.RowCount()),
            (std::vector<std::string>{"Alpha editor", "Bravo", "Trennlinie", "Charlie", "Bravissimo"}));
  Key(GDK_KEY_Menu);
  EXPECT_NE(ItemOf(popup->Menu(), "Element bearbeiten"), nullptr);
  // Stored in the launcher: a later start opens in German.
  InitTranslation(FolderOf(ExecutablePath()) + L"locale", L"en");
  TLauncherModel reader;
  reader.Open(dir.File(L"sample.dvx"), 40);
  EXPECT_EQ(CurrentLanguage(), L"de");
}

}  // namespace
}  // namespace dorvane
