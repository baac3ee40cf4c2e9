// A launcher's run and its later starts: the bus names the runs go by, when
// a session bus counts as there, and what a later start brings forward in the
// run that has the launcher up. Also where a layer surface is anchored.
#include <gio/gio.h>
#include <gio/gunixsocketaddress.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <memory>
#include <optional>
#include <string>

#include "GtkTest.h"
#include "gtk/Desktop.h"
#include "gtk/Instance.h"
#include "gtk/Popup.h"
#include "gtk/Ref.h"
#include "model/LauncherModel.h"
#include "platform/Text.h"
#include "portable/TestUtil.h"

namespace dorvane {
namespace {

using gtktest::WaitFor;

TEST(InstanceTest, EachLauncherHasAValidBusNameOfItsOwn) {
  struct Case {
    std::wstring windowClass;
    const char* id;
  };
  // An empty class gives the bare program name. Otherwise the dot before the hash becomes an
  // underscore, so "Dorvane.Launcher.0123456789ABCDEF" ends in the single element
  // "Launcher_0123456789ABCDEF". The second hash starts with a letter and gets the underscore as
  // well: the rule does not depend on the digit.
  const Case cases[] = {
      {L"", "org.dorvane.Dorvane"},
      // A hash that starts with a digit, which no element of a name may.
      {L"Dorvane.Launcher.0123456789ABCDEF", "org.dorvane.Dorvane.Launcher_0123456789ABCDEF"},
      {L"Dorvane.Launcher.FEDCBA9876543210", "org.dorvane.Dorvane.Launcher_FEDCBA9876543210"},
  };
  for (const Case& c : cases) {
    const std::string id = ApplicationIdFor(c.windowClass);
    EXPECT_EQ(id, c.id) << ToUtf8(c.windowClass);
    // GIO's own check, so a wrong expectation in the table cannot pass an unusable name.
    EXPECT_TRUE(g_application_id_is_valid(id.c_str())) << id;
  }
}

// The environment's bus variables as a case sets them, put back afterwards.
class TBusEnvironment {
 public:
  // A variable that is not set leaves its slot empty, which keeps "unset" apart from "set to an
  // empty string" when it is put back.
  TBusEnvironment() {
    for (int i = 0; i < 2; ++i)
      if (const char* value = g_getenv(kNames[i])) saved_[i] = value;
  }
  // As a destructor it also runs when a failed ASSERT leaves the test early, so later tests still
  // find the run's own bus variables.
  ~TBusEnvironment() {
    for (int i = 0; i < 2; ++i) Set(kNames[i], saved_[i]);
  }
  TBusEnvironment(const TBusEnvironment&) = delete;
  TBusEnvironment& operator=(const TBusEnvironment&) = delete;
  // No value removes the variable, while an empty string sets it to nothing. The cases below need
  // both.
  static void Set(const char* name, const std::optional<std::string>& value) {
    if (value)
      g_setenv(name, value->c_str(), TRUE);
    else
      g_unsetenv(name);
  }

 private:
  // The index of a name here is the index of its saved value in saved_.
  static constexpr const char* kNames[] = {"DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"};
  std::optional<std::string> saved_[2];
};

TEST(InstanceTest, ASessionBusCountsOnlyWhereItCanBeReachedWithoutStartingOne) {
  test::TempDir withBus, withoutBus, withFile;
  // A listening socket where a user's bus would be, and a plain file there.
  const std::string socketPath = ToUtf8(withBus.File(L"bus"));
  TRef<GSocket> socket(g_socket_new(G_SOCKET_FAMILY_UNIX, G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_DEFAULT, nullptr));
  ASSERT_TRUE(socket);
  TRef<GSocketAddress> address(g_unix_socket_address_new(socketPath.c_str()));
  // Binding is what creates the socket file at the path. The file is named "bus", like the plain
  // one below, so only the kind of file tells the two folders apart.
  ASSERT_TRUE(g_socket_bind(socket.get(), address.get(), FALSE, nullptr));
  ASSERT_TRUE(g_file_set_contents(ToUtf8(withFile.File(L"bus")).c_str(), "", 0, nullptr));

  struct Case {
    const char* what;
    std::optional<std::string> address, runtime;
    bool known;
  };
  // The first address leads nowhere and is still expected to count: an address is judged by its
  // text, without a connection being tried. An empty address counts as none, and the runtime
  // folder decides.
  const Case cases[] = {
      {"an address", "unix:path=/nowhere/bus", std::nullopt, true},
      {"an address that would start a bus", "autolaunch:", std::nullopt, false},
      {"the user's bus socket", std::nullopt, withBus.path().string(), true},
      {"the user's bus socket, an empty address", "", withBus.path().string(), true},
      {"a runtime folder without a bus", std::nullopt, withoutBus.path().string(), false},
      {"a file where the socket would be", std::nullopt, withFile.path().string(), false},
      {"nothing at all", std::nullopt, std::nullopt, false},
  };
  // Must stand before the first Set, since it saves what it finds. Declared after the temporary
  // folders, it is destroyed before them, so the environment stops naming them first.
  TBusEnvironment restore;
  for (const Case& c : cases) {
    TBusEnvironment::Set("DBUS_SESSION_BUS_ADDRESS", c.address);
    TBusEnvironment::Set("XDG_RUNTIME_DIR", c.runtime);
    EXPECT_EQ(SessionBusKnown(), c.known) << c.what;
  }
}

TEST(InstanceTest, WithoutASessionBusEveryStartRunsAlone) {
  TBusEnvironment restore;
  g_unsetenv("DBUS_SESSION_BUS_ADDRESS");
  g_unsetenv("XDG_RUNTIME_DIR");
  TInstance first("org.dorvane.Dorvane.Launcher_0123456789ABCDEF", "/tmp/a.dvx");
  // Same name and same launcher as the first, and both objects are alive when they claim. The
  // second is therefore alone for want of a bus, not because the names differ.
  TInstance second("org.dorvane.Dorvane.Launcher_0123456789ABCDEF", "/tmp/a.dvx");
  EXPECT_EQ(first.Claim(), TInstance::TRole::Alone);
  EXPECT_EQ(second.Claim(), TInstance::TRole::Alone);
}

// Nothing started, nothing told, no prompt answered.
class TQuietServices : public TGtkDesktop, public IPopupDialogs {
 public:
  TStartOutcome Start(const TLaunchCommand&, const std::wstring&) override { return {}; }
  void Tell(GtkWindow*, TMessageKind, const std::string&, const std::string&) override {}
  bool Ask(GtkWindow*, const std::string&, const std::string&) override { return false; }
  std::optional<std::string> ChooseFile(GtkWindow*, const TFileQuestion&) override { return std::nullopt; }
};

class BringForwardTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  // Handed to the popup twice, once as the desktop and once as its dialogs.
  TQuietServices services;
  TLauncherModel model;
  std::unique_ptr<TPopup> popup;
  GtkWidget* other = nullptr;

  // The popup goes first, while the model and services it was given still exist. GTK itself holds
  // a toplevel window until it is destroyed, so the other window has to be destroyed by hand.
  ~BringForwardTest() override {
    popup.reset();
    if (other) gtk_widget_destroy(other);
  }

  // Two entries, 40 pixels each and the list's one more: 81 pixels high.
  void ShowPopup(bool closeOnFocusLoss = false) {
    const std::wstring file = dir.File(L"two.dvx");
    {
      // The writer lives in a block of its own, so it is gone before the fixture's model opens the
      // same file.
      TLauncherModel writer;
      writer.Open(file, 40);
      TLocalTime when{2024, 3, 1, 9, 0, 0};
      for (const wchar_t* title : {L"Alpha", L"Bravo"}) {
        // Gives each entry its own time: 9:00:01 for Alpha, 9:00:02 for Bravo.
        ++when.second;
        ASSERT_TRUE(writer.BeginEdit(L"", emNew, when).has_value());
        ASSERT_TRUE(writer.Save(TLauncherEntry{title, L"/usr/bin/true", L"", L"", {}}).done());
      }
    }
    model.Open(file, 40);
    model.Refresh(L"Add new item");
    TPopupOptions options;
    options.closeOnFocusLoss = closeOnFocusLoss;
    popup = std::make_unique<TPopup>(model, services, services, options);
    popup->Show();
    // Having the focus matters as much as being painted: a popup that never had it could not lose
    // it in the tests that follow. A failed ASSERT only leaves this helper, hence
    // ASSERT_NO_FATAL_FAILURE around the calls.
    ASSERT_TRUE(WaitFor([this] { return popup->Painted() && gtk_window_is_active(popup->Window()); }))
        << "the popup never came up with the focus";
  }
  // Another window of the desktop takes the focus.
  void FocusElsewhere() {
    // Made once and reused by later calls in the same test. It must be mapped before the focus
    // call below, which needs its GDK window.
    if (!other) {
      other = gtk_window_new(GTK_WINDOW_TOPLEVEL);
      gtk_widget_show(other);
      ASSERT_TRUE(WaitFor([this] { return gtk_widget_get_mapped(other) != FALSE; }));
    }
    gdk_window_focus(gtk_widget_get_window(other), GDK_CURRENT_TIME);
    ASSERT_TRUE(WaitFor([this] { return gtk_window_is_active(GTK_WINDOW(other)) != FALSE; }));
  }
  static void WarpPointer(int x, int y) {
    GdkDisplay* display = gdk_display_get_default();
    gdk_device_warp(gdk_seat_get_pointer(gdk_display_get_default_seat(display)), gdk_display_get_default_screen(display),
                    x, y);
  }
  // False while the window has no GDK window yet, so WaitFor can poll it from the start.
  static bool At(GtkWindow* window, int x, int y) {
    GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(window));
    int left = 0, top = 0;
    if (native) gdk_window_get_origin(native, &left, &top);
    return native && left == x && top == y;
  }
};

TEST_F(BringForwardTest, TheListAloneComesBackAtThePointerWithTheFocus) {
  // No panel on the private display: the popup's bottom edge at the
  // pointer, its left edge 16 pixels left of it.
  WarpPointer(600, 500);
  ASSERT_NO_FATAL_FAILURE(ShowPopup());
  // 600 - 16 = 584 across, and 500 - 81 = 419 down.
  EXPECT_TRUE(WaitFor([this] { return At(popup->Window(), 584, 419); })) << "not beside the pointer at first";
  // The popup stays up here because ShowPopup leaves closeOnFocusLoss off by default.
  ASSERT_NO_FATAL_FAILURE(FocusElsewhere());
  WarpPointer(900, 700);
  EXPECT_TRUE(popup->BringForward());
  EXPECT_TRUE(WaitFor([this] { return gtk_window_is_active(popup->Window()) != FALSE; })) << "no focus";
  // The new pointer place counts, not the old one: 900 - 16 = 884 and 700 - 81 = 619.
  EXPECT_TRUE(WaitFor([this] { return At(popup->Window(), 884, 619); })) << "not at the pointer again";
  EXPECT_FALSE(popup->IsClosed());
}

TEST_F(BringForwardTest, TheEditorAndAMessageOverItComeForwardInTheirOrder) {
  WarpPointer(600, 500);
  // Closing on focus loss is on, so this test also shows that an open editor keeps the popup from
  // closing.
  ASSERT_NO_FATAL_FAILURE(ShowPopup(true));
  popup->Presenter().Command(TCommandId::New);
  ASSERT_NE(popup->Editor(), nullptr);
  GtkWindow* editor = popup->Editor()->Window();
  ASSERT_TRUE(WaitFor([editor] { return gtk_window_is_active(editor) != FALSE; }));
  ASSERT_NO_FATAL_FAILURE(FocusElsewhere());
  // The editor's place is the user's: the list under it is not moved.
  WarpPointer(900, 700);
  EXPECT_TRUE(popup->BringForward());
  EXPECT_TRUE(WaitFor([editor] { return gtk_window_is_active(editor) != FALSE; })) << "the editor has no focus";
  // Still the place worked out from the first pointer position, 600, 500. Checked without waiting,
  // after the wait above has let the main loop handle the events of coming forward.
  EXPECT_TRUE(At(popup->Window(), 584, 419));

  // A message above the editor, as its prompts and errors stand: it is the
  // one on top.
  GtkWidget* message = gtk_message_dialog_new(editor, GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_ERROR,
                                              GTK_BUTTONS_OK, "%s", "a message");
  gtk_widget_show(message);
  ASSERT_TRUE(WaitFor([message] { return gtk_widget_get_mapped(message) != FALSE; }));
  ASSERT_NO_FATAL_FAILURE(FocusElsewhere());
  EXPECT_TRUE(popup->BringForward());
  EXPECT_TRUE(WaitFor([message] { return gtk_window_is_active(GTK_WINDOW(message)) != FALSE; }))
      << "the message has no focus";
  // The focus has gone elsewhere twice by now, and neither the list nor the editor may have
  // closed.
  EXPECT_FALSE(popup->IsClosed());
  EXPECT_NE(popup->Editor(), nullptr);
  gtk_widget_destroy(message);
}

TEST_F(BringForwardTest, APopupThatClosedLeavesTheStartToANewOne) {
  ASSERT_NO_FATAL_FAILURE(ShowPopup(true));
  ASSERT_NO_FATAL_FAILURE(FocusElsewhere());
  // The popup closes in answer to an event, which may arrive after the other window is already
  // active.
  ASSERT_TRUE(WaitFor([this] { return popup->IsClosed(); }));
  // False tells the caller that nothing was brought forward, and the closed popup's window must
  // stay hidden.
  EXPECT_FALSE(popup->BringForward());
  EXPECT_FALSE(gtk_widget_get_visible(GTK_WIDGET(popup->Window())));
}

}  // namespace
}  // namespace dorvane
