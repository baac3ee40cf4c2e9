// A new launcher's desktop entry: its text, checked by the desktop's own
// validator, and started through GIO as a menu or a dock would start it.
#include <gio/gdesktopappinfo.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "GtkTest.h"
#include "gtk/DesktopEntries.h"
#include "model/DesktopEntry.h"
#include "platform/Text.h"
#include "portable/TestUtil.h"

namespace dorvane {
namespace {

// desktop-file-validate's verdict: its output, empty when it found nothing.
std::string Validate(const std::string& file) {
  gchar* argv[] = {const_cast<gchar*>("desktop-file-validate"), const_cast<gchar*>(file.c_str()), nullptr};
  gchar* out = nullptr;
  gchar* err = nullptr;
  gint status = 0;
  GError* error = nullptr;
  if (!g_spawn_sync(nullptr, argv, nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, &out, &err, &status, &error)) {
    std::string why = error ? error->message : "?";
    g_clear_error(&error);
    return "cannot run desktop-file-validate: " + why;
  }
  std::string said = std::string(out ? out : "") + (err ? err : "");
  g_free(out);
  g_free(err);
  if (!g_spawn_check_wait_status(status, nullptr) && said.empty()) said = "failed";
  return said;
}

TEST(DesktopEntry, ArgumentsAndValuesAreWrittenAsTheFormatAsks) {
  struct Case {
    std::wstring argument, exec;
  };
  const Case cases[] = {
      {L"/usr/bin/dorvane", L"/usr/bin/dorvane"},
      {L"/home/a/My Work.dvx", L"\"/home/a/My Work.dvx\""},
      {L"/home/a/$HOME \"q\" `x` \\", L"\"/home/a/\\$HOME \\\"q\\\" \\`x\\` \\\\\""},
      {L"/home/a/100%.dvx", L"/home/a/100%%.dvx"},
      {L"/home/a/it's.dvx", L"\"/home/a/it's.dvx\""},
      {L"", L"\"\""},
  };
  for (const Case& c : cases) EXPECT_EQ(DesktopExecArgument(c.argument), c.exec) << ToUtf8(c.argument);
  EXPECT_EQ(DesktopEntryValue(L"a\\b\nc\td"), L"a\\\\b\\nc\\td");
  EXPECT_EQ(DesktopEntryFileName(L"/home/a/My Work.dvx"), L"dorvane-My_Work.desktop");
  EXPECT_EQ(DesktopEntryFileName(L"/home/a/Übersicht-2_x.dvx"), L"dorvane-_bersicht-2_x.desktop");
}

TEST(DesktopEntry, TheEntryIsValidAndTheCopyOnTheDesktopMayBeStarted) {
  test::TempDir dir;
  const std::string root = dir.path().string();
  const std::string applications = root + "/data/applications", desktop = root + "/Desktop";
  g_mkdir_with_parents(desktop.c_str(), 0700);
  // The launcher need not exist yet; its path alone names the entry.
  const std::wstring launcher = L"/home/anna/Work.dvx";
  const TFileResult written =
      WriteDesktopEntries(L"/usr/bin/dorvane", launcher, FromUtf8(applications), FromUtf8(desktop));
  ASSERT_TRUE(written.ok) << ToUtf8(written.reason.English());
  const std::string entry = applications + "/dorvane-Work.desktop";
  // The window class: 64-bit FNV-1a of the path as Windows compares names,
  // worked out apart from the program.
  EXPECT_EQ(gtktest::ReadFile(entry),
            "[Desktop Entry]\nType=Application\nName=Work\nComment=/home/anna/Work.dvx\n"
            "Exec=/usr/bin/dorvane /home/anna/Work.dvx\nIcon=dorvane\nTerminal=false\nCategories=Utility;\n"
            "StartupNotify=false\nStartupWMClass=Dorvane.Launcher.560E8E4C579D8B13\n");
  EXPECT_EQ(Validate(entry), "");
  const std::string copy = desktop + "/dorvane-Work.desktop";
  EXPECT_EQ(gtktest::ReadFile(copy), gtktest::ReadFile(entry));
  struct stat st {};
  ASSERT_EQ(g_stat(copy.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u);

  // Without a desktop folder there is the menu's entry alone.
  test::TempDir other;
  const std::string apps2 = other.path().string() + "/applications";
  ASSERT_TRUE(WriteDesktopEntries(L"/usr/bin/dorvane", launcher, FromUtf8(apps2),
                                  FromUtf8(other.path().string() + "/no desktop"))
                  .ok);
  EXPECT_EQ(gtktest::ReadFile(apps2 + "/dorvane-Work.desktop"), gtktest::ReadFile(entry));
}

// Started as a menu starts it, the program gets the launcher's path as one
// argument, whatever the name holds.
TEST(DesktopEntry, StartedThroughGioTheProgramGetsTheLaunchersPathWhole) {
  test::TempDir dir;
  const std::string root = dir.path().string();
  const std::string program = root + "/record me.sh", marker = root + "/marker";
  const std::string script = "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" + marker + ".tmp' && mv '" + marker +
                             ".tmp' '" + marker + "'\n";
  ASSERT_TRUE(g_file_set_contents(program.c_str(), script.c_str(), -1, nullptr));
  g_chmod(program.c_str(), 0755);
  const std::string launcher = root + "/My \"odd\" $HOME `x` 100% it's\\n.dvx";
  const TFileResult written =
      WriteDesktopEntries(FromUtf8(program), FromUtf8(launcher), FromUtf8(root + "/applications"), L"");
  ASSERT_TRUE(written.ok) << ToUtf8(written.reason.English());
  const std::string entry = root + "/applications/" + ToUtf8(DesktopEntryFileName(FromUtf8(launcher)));
  EXPECT_EQ(Validate(entry), "");
  GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(entry.c_str());
  ASSERT_NE(info, nullptr);
  GError* error = nullptr;
  ASSERT_TRUE(g_app_info_launch(G_APP_INFO(info), nullptr, nullptr, &error)) << (error ? error->message : "");
  g_object_unref(info);
  ASSERT_TRUE(gtktest::WaitFor([&] { return g_file_test(marker.c_str(), G_FILE_TEST_EXISTS); }));
  EXPECT_EQ(gtktest::ReadFile(marker), "1\n" + launcher + "\n");
}

}  // namespace
}  // namespace dorvane
