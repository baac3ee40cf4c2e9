// Entries started for real through GLib and GIO: each writes what it was
// given into a marker file, which the test waits for and reads.
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GtkTest.h"
#include "gtk/Services.h"
#include "platform/Text.h"
#include "portable/TestUtil.h"

namespace dorvane {
namespace {

using gtktest::WaitFor;

// ASSERT_TRUE here returns from this helper alone: a failed write marks the test as failed, but
// the caller carries on. The mode is set after the write because g_file_set_contents picks its own
// permissions for the file it creates, so a script would not be executable without this step.
void Write(const std::string& path, const std::string& text, int mode) {
  ASSERT_TRUE(g_file_set_contents(path.c_str(), text.c_str(), static_cast<gssize>(text.size()), nullptr));
  g_chmod(path.c_str(), mode);
}

bool Exists(const std::string& path) { return g_file_test(path.c_str(), G_FILE_TEST_EXISTS); }

// GoogleTest builds a new fixture for each test, so every test has its own folder. The members are
// initialised in the order they are declared: folder is read from dir and marker is built from
// folder, so keep that order.
class LaunchTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  std::string folder = dir.path().string();
  std::string marker = folder + "/marker";
  TDesktopServices services;

  // The script collects its output in marker.tmp and renames it within the same folder, so a test
  // that sees the marker can read it whole at once. Both paths are absolute, which puts the marker
  // here whatever folder the script runs in. They sit inside single quotes, so the folder's path
  // must not contain one.
  void SetUp() override {
    // Its arguments one a line, then the folder it runs in, written whole.
    Write(folder + "/mark.sh",
          "#!/bin/sh\n{ for a in \"$@\"; do printf '%s\\n' \"$a\"; done; pwd; } > '" + folder + "/marker.tmp' && mv '" + folder +
              "/marker.tmp' '" + marker + "'\n",
          0755);
    // A file left by an earlier test would satisfy the wait for the default application before
    // anything had been opened.
    g_remove(gtktest::OpenedFile().c_str());
  }
  TLaunchResult Launch(const std::string& command, const std::string& parameters, const std::string& workingDir) {
    return services.Launch(TLaunchCommand{FromUtf8(command), FromUtf8(parameters), FromUtf8(workingDir)}, nullptr);
  }
};

TEST_F(LaunchTest, AProgramGetsItsParametersSplitAsAShellWouldWithoutAShell) {
  // Quotes group; nothing a shell would expand or chain is acted on.
  const TLaunchResult started = Launch("mark.sh", "'two words' three \"four  five\" a;b $(echo x) >out", folder);
  ASSERT_TRUE(started.ok) << ToUtf8(started.reason.English());
  ASSERT_TRUE(WaitFor([this] { return Exists(marker); })) << "the program never wrote its marker";
  // Seven arguments, then the folder from pwd. The quoted pieces keep their spaces, both of them
  // in "four  five", while $(echo x) is cut at its space into "$(echo" and "x)".
  EXPECT_EQ(gtktest::ReadFile(marker), "two words\nthree\nfour  five\na;b\n$(echo\nx)\n>out\n" + folder + "\n");
  // Had a shell handled >out, the redirection would have created this file in the working folder.
  EXPECT_FALSE(Exists(folder + "/out"));
}

TEST_F(LaunchTest, AProgramRunsInItsWorkingFolder) {
  test::TempDir other;
  // With no parameters the script's loop prints nothing, so the marker holds one line, the folder
  // it ran in.
  const TLaunchResult started = Launch(folder + "/mark.sh", "", other.path().string());
  ASSERT_TRUE(started.ok) << ToUtf8(started.reason.English());
  ASSERT_TRUE(WaitFor([this] { return Exists(marker); }));
  EXPECT_EQ(gtktest::ReadFile(marker), other.path().string() + "\n");
}

TEST_F(LaunchTest, ADesktopEntryStartsItsApplication) {
  const std::string entry = folder + "/marker.desktop";
  // The entry is written without execute permission and brings its own argument in Exec, as Launch
  // passes no parameters.
  Write(entry, "[Desktop Entry]\nType=Application\nName=Marker\nExec=" + folder + "/mark.sh from-desktop-entry\n", 0644);
  const TLaunchResult started = Launch(entry, "", "");
  ASSERT_TRUE(started.ok) << ToUtf8(started.reason.English());
  ASSERT_TRUE(WaitFor([this] { return Exists(marker); }));
  // "from-desktop-entry" and its newline are 19 characters. The line after them, the folder the
  // script ran in, is left out of the comparison because the launch names none.
  EXPECT_EQ(gtktest::ReadFile(marker).substr(0, 19), "from-desktop-entry\n");
}

TEST_F(LaunchTest, FoldersDocumentsAndUrisOpenInTheirDefaultApplication) {
  Write(folder + "/notes.txt", "some notes\n", 0644);
  // The help document F1 opens goes the same way.
  Write(folder + "/dorvane.pdf", "%PDF-1.4\n%%EOF\n", 0644);
  struct Case {
    std::string command, opened;
  };
  // GIO hands a local file to the application as its path, anything else as its URI.
  const Case cases[] = {
      {folder, folder + "\n"},
      {folder + "/notes.txt", folder + "/notes.txt\n"},
      {folder + "/dorvane.pdf", folder + "/dorvane.pdf\n"},
      {"https://example.org/page?q=1", "https://example.org/page?q=1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    // Without this the file from the previous round would end the wait at once, and its old
    // content would be compared.
    g_remove(gtktest::OpenedFile().c_str());
    const TLaunchResult started = Launch(c.command, "", "");
    ASSERT_TRUE(started.ok) << ToUtf8(started.reason.English());
    ASSERT_TRUE(WaitFor([] { return Exists(gtktest::OpenedFile()); })) << "the default application never ran";
    EXPECT_EQ(gtktest::ReadFile(gtktest::OpenedFile()), c.opened);
  }
}

TEST_F(LaunchTest, WhatCannotStartSaysWhyAndStartsNothing) {
  // Neither "gone" nor "gone.txt" is created, and broken.desktop has neither a Type nor an Exec
  // line. The first two rows name the real script, so a launch that went ahead despite the error
  // could leave a marker.
  const struct {
    const char* name;
    std::string command, parameters, folder;
  } cases[] = {
      {"an unclosed quote", folder + "/mark.sh", "'open", ""},
      {"a working folder that is gone", folder + "/mark.sh", "", folder + "/gone"},
      {"a document that is gone", folder + "/gone.txt", "", ""},
      {"a desktop entry that is no application", folder + "/broken.desktop", "", ""},
  };
  Write(folder + "/broken.desktop", "[Desktop Entry]\nName=Broken\n", 0644);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TLaunchResult started = Launch(c.command, c.parameters, c.folder);
    EXPECT_FALSE(started.ok);
    EXPECT_FALSE(started.reason.empty());
  }
  EXPECT_FALSE(Exists(marker));
}

// Names and patterns alternate between bars, and semicolons part the patterns, with the space
// after one dropped. An incomplete pair is skipped without shifting the rest: "Empty||All files|*"
// reads as ("Empty", "") and ("All files", "*"), and the second pair survives.
TEST(FileFilter, AFiltersTextBecomesNamedGroupsOfPatterns) {
  struct Case {
    std::string text;
    std::vector<TFileFilter> filters;
  };
  const Case cases[] = {
      {"Launcher config|*.dvx", {{"Launcher config", {"*.dvx"}}}},
      {"Programs|*.exe; *.lnk|All files|*.*", {{"Programs", {"*.exe", "*.lnk"}}, {"All files", {"*.*"}}}},
      // A name without patterns, or patterns without a name, offer nothing.
      {"Lonely", {}},
      {"Empty||All files|*", {{"All files", {"*"}}}},
      {"|*.x", {}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseFileFilter(c.text), c.filters) << c.text;
}

// A file manager on the session bus, on a thread of its own (a call made
// from the test's thread waits for it): records the items it was asked to show.
class TFileManager {
 public:
  // Returns once Serve has either claimed the bus name or failed to, so loop_ and owned_ are
  // settled before the test's thread uses them. The wait tests ready_ in a loop because a
  // condition variable can wake without a signal, or be signalled before the wait begins.
  TFileManager() {
    thread_ = g_thread_new("file-manager", [](gpointer self) -> gpointer {
      static_cast<TFileManager*>(self)->Serve();
      return nullptr;
    }, this);
    g_mutex_lock(&lock_);
    while (!ready_) g_cond_wait(&changed_, &lock_);
    g_mutex_unlock(&lock_);
  }
  // The join lasts until Serve has closed its connection and released its context, so the thread
  // no longer uses this object when its members are destroyed.
  ~TFileManager() {
    g_main_loop_quit(loop_);
    g_thread_join(thread_);
  }
  // Needs no lock: owned_ is written before ready_ is set under the lock, and the constructor has
  // waited for that.
  bool Owned() const { return owned_; }
  // Copies under the lock, as the bus handler appends to the list from the other thread.
  std::vector<std::string> Shown() {
    g_mutex_lock(&lock_);
    std::vector<std::string> items = shown_;
    g_mutex_unlock(&lock_);
    return items;
  }

 private:
  void Serve() {
    GMainContext* context = g_main_context_new();
    // GDBus delivers calls on an exported object to the context that is the thread's default when
    // it is registered. The push must therefore come before the registration, or the loop below
    // would not serve them.
    g_main_context_push_thread_default(context);
    loop_ = g_main_loop_new(context, FALSE);
    // A private connection, not the shared one from g_bus_get_sync, so it can be closed to give up
    // the name without disturbing other users of the bus in this process.
    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
        g_getenv("DBUS_SESSION_BUS_ADDRESS"),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(
        "<node><interface name='org.freedesktop.FileManager1'><method name='ShowItems'>"
        "<arg type='as' name='uris' direction='in'/><arg type='s' name='startup' direction='in'/>"
        "</method></interface></node>",
        nullptr);
    static const GDBusInterfaceVTable table = {
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
           GDBusMethodInvocation* call, gpointer self) {
          // The lambda captures nothing so that it can convert to a C function pointer; the object
          // arrives as the user data given at registration.
          auto* manager = static_cast<TFileManager*>(self);
          GVariantIter* uris = nullptr;
          const gchar* startup = nullptr;
          // The iterator is allocated here and must be freed, whereas "&s" lends strings owned by
          // parameters. The URIs are therefore copied into shown_ before the call ends.
          g_variant_get(parameters, "(as&s)", &uris, &startup);
          const gchar* uri = nullptr;
          g_mutex_lock(&manager->lock_);
          while (g_variant_iter_next(uris, "&s", &uri)) manager->shown_.emplace_back(uri);
          g_mutex_unlock(&manager->lock_);
          g_variant_iter_free(uris);
          // The reply goes out after the items are stored, so a caller that waits for it finds
          // them in Shown.
          g_dbus_method_invocation_return_value(call, nullptr);
        },
        nullptr, nullptr, {}};
    if (bus && node) {
      // The object is exported before the name is requested, so whoever finds the name owned can
      // already call ShowItems.
      g_dbus_connection_register_object(bus, "/org/freedesktop/FileManager1", node->interfaces[0], &table, this,
                                        nullptr, nullptr);
      GVariant* reply = g_dbus_connection_call_sync(
          bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
          g_variant_new("(su)", "org.freedesktop.FileManager1", 4u), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE,
          -1, nullptr, nullptr);
      if (reply) {
        guint32 answer = 0;
        g_variant_get(reply, "(u)", &answer);
        owned_ = answer == 1;  // the primary owner
        g_variant_unref(reply);
      }
    }
    // Reached even when the connection or the name request failed; otherwise the constructor would
    // wait forever. Owned then reports false.
    g_mutex_lock(&lock_);
    ready_ = true;
    g_cond_signal(&changed_);
    g_mutex_unlock(&lock_);
    g_main_loop_run(loop_);
    if (node) g_dbus_node_info_unref(node);
    if (bus) {
      // Closing makes the bus release the name, which the test relies on when it waits for the
      // name to have no owner.
      g_dbus_connection_close_sync(bus, nullptr, nullptr);
      g_object_unref(bus);
    }
    g_main_loop_unref(loop_);
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
  }

  GThread* thread_ = nullptr;
  GMainLoop* loop_ = nullptr;
  GMutex lock_{};
  GCond changed_{};
  bool ready_ = false;
  bool owned_ = false;
  std::vector<std::string> shown_;
};

TEST_F(LaunchTest, AFileIsShownInItsFolderByTheFileManagerElseItsFolderOpens) {
  Write(folder + "/notes.txt", "some notes\n", 0644);
  const std::wstring notes = FromUtf8(folder + "/notes.txt");
  {
    // The inner block ends this manager's life, and with it the ownership of the name, before the
    // fallback is tried.
    TFileManager manager;
    ASSERT_TRUE(manager.Owned()) << "the test's file manager could not take its name";
    const TLaunchResult shown = services.ShowInFolder(notes, nullptr);
    ASSERT_TRUE(shown.ok) << ToUtf8(shown.reason.English());
    EXPECT_EQ(manager.Shown(), (std::vector<std::string>{"file://" + folder + "/notes.txt"}));
  }
  // No file manager on the bus: the folder opens in what opens folders.
  ASSERT_TRUE(WaitFor([] {
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "NameHasOwner",
                                                  g_variant_new("(s)", "org.freedesktop.FileManager1"),
                                                  G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    // Starts as TRUE so that a failed query counts as still owned and the wait goes on.
    gboolean owned = TRUE;
    if (reply) {
      g_variant_get(reply, "(b)", &owned);
      g_variant_unref(reply);
    }
    g_object_unref(bus);
    return !owned;
  }));
  const TLaunchResult opened = services.ShowInFolder(notes, nullptr);
  ASSERT_TRUE(opened.ok) << ToUtf8(opened.reason.English());
  ASSERT_TRUE(WaitFor([] { return Exists(gtktest::OpenedFile()); })) << "the folder never opened";
  // The recorded path is the folder, not notes.txt: the fallback opens what contains the file.
  EXPECT_EQ(gtktest::ReadFile(gtktest::OpenedFile()), folder + "\n");
}

}  // namespace
}  // namespace dorvane
