// The popup on a real GTK display (a private Xvfb): what it shows, and what
// the keyboard and the mouse do to it. Events go in through GTK's own
// dispatch; what would be launched is recorded instead of started.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gtk/Popup.h"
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
    if (fail) return {false, "Permission denied"};
    return {true, {}};
  }
  void ReportError(GtkWindow* parent, const std::string& text) override {
    errorParent = parent;
    errors.push_back(text);
  }
};

std::string NameOf(GtkWidget* widget) {
  AtkObject* accessible = gtk_widget_get_accessible(widget);
  const char* name = accessible ? atk_object_get_name(accessible) : nullptr;
  return name ? name : "";
}

GtkImage* ImageIn(GtkWidget* widget) {
  if (GTK_IS_IMAGE(widget)) return GTK_IMAGE(widget);
  if (!GTK_IS_CONTAINER(widget)) return nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  GtkImage* found = nullptr;
  for (GList* c = children; c && !found; c = c->next) found = ImageIn(GTK_WIDGET(c->data));
  g_list_free(children);
  return found;
}

// The colour at the centre of a row's image, as 0xRRGGBB, or -1 for none.
long CentreColour(GtkWidget* row) {
  GtkImage* image = ImageIn(row);
  if (!image || gtk_image_get_storage_type(image) != GTK_IMAGE_PIXBUF) return -1;
  GdkPixbuf* pixbuf = gtk_image_get_pixbuf(image);
  const int x = gdk_pixbuf_get_width(pixbuf) / 2, y = gdk_pixbuf_get_height(pixbuf) / 2;
  const guchar* p = gdk_pixbuf_get_pixels(pixbuf) + y * gdk_pixbuf_get_rowstride(pixbuf) +
                    x * gdk_pixbuf_get_n_channels(pixbuf);
  return (long{p[0]} << 16) | (long{p[1]} << 8) | long{p[2]};
}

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

  // A key as GTK's dispatch hands it to the window with the focus.
  void Key(guint keyval, GdkModifierType state = GdkModifierType(0)) {
    GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(popup->Window()));
    ASSERT_NE(window, nullptr);
    for (GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
      GdkEvent* event = gdk_event_new(type);
      event->key.window = GDK_WINDOW(g_object_ref(window));
      event->key.send_event = TRUE;
      event->key.time = ++time_;
      event->key.state = state;
      event->key.keyval = keyval;
      gdk_event_set_device(event, Keyboard());
      gtk_main_do_event(event);
      gdk_event_free(event);
    }
    Settle();
  }
  // A motion or a click of the first button on the list at the middle of a row.
  void Pointer(GdkEventType type, int row) {
    GtkWidget* list = GTK_WIDGET(popup->List());
    GtkAllocation at{};
    gtk_widget_get_allocation(GTK_WIDGET(popup->RowWidget(row)), &at);
    GdkEvent* event = gdk_event_new(type);
    GdkWindow* window = gtk_widget_get_window(list);
    const double x = at.x + at.width / 2.0, y = at.y + at.height / 2.0;
    if (type == GDK_MOTION_NOTIFY) {
      event->motion.window = GDK_WINDOW(g_object_ref(window));
      event->motion.time = ++time_;
      event->motion.x = x;
      event->motion.y = y;
    } else {
      event->button.window = GDK_WINDOW(g_object_ref(window));
      event->button.time = ++time_;
      event->button.button = 1;
      event->button.x = x;
      event->button.y = y;
      if (type == GDK_BUTTON_RELEASE) event->button.state = GDK_BUTTON1_MASK;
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

  bool closeOnFocusLoss = false;

 private:
  guint32 time_ = 1000;
};

TEST_F(PopupTest, RowsShowTitlesIconsAndSeparators) {
  OpenSample();
  ShowAndWait();
  // What a screen reader reads, row by row.
  const std::vector<std::string> names = {"Alpha editor", "Bravo", "Separator", "Charlie", "Bravissimo"};
  ASSERT_EQ(model.RowCount(), static_cast<int>(names.size()));
  for (int i = 0; i < model.RowCount(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_NE(popup->RowWidget(i), nullptr);
    EXPECT_EQ(NameOf(GTK_WIDGET(popup->RowWidget(i))), names[static_cast<std::size_t>(i)]);
    EXPECT_EQ(gtk_list_box_row_get_index(popup->RowWidget(i)), i);
  }
  // The separator is a thin row nothing selects or starts; entries are 40 high.
  GtkListBoxRow* separator = popup->RowWidget(2);
  EXPECT_FALSE(gtk_list_box_row_get_selectable(separator));
  EXPECT_FALSE(gtk_list_box_row_get_activatable(separator));
  EXPECT_EQ(gtk_widget_get_allocated_height(GTK_WIDGET(separator)), 16);
  EXPECT_EQ(gtk_widget_get_allocated_height(GTK_WIDGET(popup->RowWidget(0))), 40);
  // The stored icons, PNG-compressed and DIB, decoded at 32 pixels in their colours.
  EXPECT_EQ(CentreColour(GTK_WIDGET(popup->RowWidget(0))), 0xff0000);
  EXPECT_EQ(CentreColour(GTK_WIDGET(popup->RowWidget(1))), 0x00ff00);
  GdkPixbuf* alpha = gtk_image_get_pixbuf(ImageIn(GTK_WIDGET(popup->RowWidget(0))));
  EXPECT_EQ(gdk_pixbuf_get_width(alpha), 32);
  EXPECT_EQ(gdk_pixbuf_get_height(alpha), 32);
  // A folder without a stored icon shows the theme's folder icon.
  EXPECT_NE(CentreColour(GTK_WIDGET(popup->RowWidget(3))), -1);
  // The window: undecorated, above the others, titled as on Windows.
  EXPECT_STREQ(gtk_window_get_title(popup->Window()), "Dorvane");
  EXPECT_FALSE(gtk_window_get_decorated(popup->Window()));
  int width = 0, height = 0;
  gtk_window_get_size(popup->Window(), &width, &height);
  EXPECT_EQ(width, 253);
  EXPECT_EQ(height, 4 * 40 + 16 + 1);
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

TEST_F(PopupTest, AnEmptyLauncherShowsThePlaceholder) {
  Open(dir.File(L"empty.dvx"));
  ShowAndWait();
  ASSERT_EQ(model.RowCount(), 1);
  EXPECT_EQ(NameOf(GTK_WIDGET(popup->RowWidget(0))), "Add new item");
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
  EXPECT_EQ(NameOf(GTK_WIDGET(popup->RowWidget(0))), "Add new item");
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
  closeOnFocusLoss = true;
  OpenSample();
  ShowAndWait();
  ASSERT_TRUE(WaitFor([this] { return gtk_window_is_active(popup->Window()) != FALSE; }))
      << "the popup never had the focus";
  GtkWidget* other = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_widget_show(other);
  ASSERT_TRUE(WaitFor([other] { return gtk_widget_get_mapped(other) != FALSE; }));
  gdk_window_focus(gtk_widget_get_window(other), GDK_CURRENT_TIME);
  EXPECT_TRUE(WaitFor([this] { return popup->IsClosed(); }));
  EXPECT_EQ(closedCalls, 1);
  gtk_widget_destroy(other);
}

TEST_F(PopupTest, AKeyboardGrabElsewhereIsNoFocusLoss) {
  // An accessibility daemon or a global shortcut grabs the keyboard for a
  // moment: the popup goes inactive and comes back, and must still be there.
  closeOnFocusLoss = true;
  OpenSample();
  ShowAndWait();
  ASSERT_TRUE(WaitFor([this] { return gtk_window_is_active(popup->Window()) != FALSE; }))
      << "the popup never had the focus";
  GtkWidget* other = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_widget_show(other);
  ASSERT_TRUE(WaitFor([other] { return gtk_widget_get_mapped(other) != FALSE; }));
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

}  // namespace
}  // namespace dorvane
