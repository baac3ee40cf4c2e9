// A new launcher's desktop entry: its text, checked by the desktop's own
// validator, and started through GIO as a menu or a dock would start it.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gio/gdesktopappinfo.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <ctime>

#include <string>
#include <vector>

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

// A launcher's own icon: written as a PNG where the desktop reads it, and
// given to the launcher's entries only; another launcher's entry of the same
// file name, and the user's own changes to an entry, stay.
TEST(DesktopEntry, TheLaunchersIconGoesToItsOwnEntriesOnly) {
  test::TempDir dir;
  const std::string root = dir.path().string();
  const std::wstring applications = FromUtf8(root + "/applications"), desktop = FromUtf8(root + "/Desktop");
  g_mkdir_with_parents(ToUtf8(desktop).c_str(), 0700);
  const std::wstring anna = L"/home/anna/Work.dvx", bob = L"/home/bob/Work.dvx";
  ASSERT_TRUE(WriteDesktopEntries(L"/usr/bin/dorvane", anna, applications, desktop).ok);
  // Bob's launcher of the same name put its entry on this desktop.
  ASSERT_TRUE(WriteDesktopEntries(L"/usr/bin/dorvane", bob, FromUtf8(root + "/other"), desktop).ok);
  const std::string entry = root + "/applications/dorvane-Work.desktop", copy = root + "/Desktop/dorvane-Work.desktop";
  const std::string bobs = gtktest::ReadFile(copy);
  // The user renamed Anna's menu entry.
  std::string renamed = gtktest::ReadFile(entry);
  renamed.replace(renamed.find("Name=Work"), 9, "Name=My work");
  ASSERT_TRUE(g_file_set_contents(entry.c_str(), renamed.c_str(), -1, nullptr));

  // 2 x 2 green, one 32-bit DIB image.
  const std::vector<std::uint8_t> icon = {
      0, 0, 1, 0, 1, 0, 2, 2, 0, 0, 1, 0, 32, 0, 64, 0, 0, 0, 22, 0, 0, 0,  // directory
      40, 0, 0, 0, 2, 0, 0, 0, 4, 0, 0, 0, 1, 0, 32, 0, 0, 0, 0, 0, 16, 0, 0, 0,
      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,                    // header
      0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255,   // pixels
      0, 0, 0, 0, 0, 0, 0, 0};                                           // mask
  const std::wstring png = LauncherIconFileIn(FromUtf8(root + "/icons"), anna, icon);
  // The identity, then the first eight digits of `sha256sum` of the icon.
  EXPECT_EQ(png, FromUtf8(root + "/icons/Dorvane.Launcher.560E8E4C579D8B13.0a7b8bc6.png"));
  const TFileResult written = WriteLauncherIconFile(icon, png);
  ASSERT_TRUE(written.ok) << ToUtf8(written.reason.English());
  GdkPixbuf* image = gdk_pixbuf_new_from_file(ToUtf8(png).c_str(), nullptr);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(gdk_pixbuf_get_width(image), 2);
  const guchar* pixel = gdk_pixbuf_get_pixels(image);
  EXPECT_EQ((std::vector<int>{pixel[0], pixel[1], pixel[2]}), (std::vector<int>{0, 255, 0}));
  g_object_unref(image);

  const TFileResult given = GiveDesktopEntriesIcon(anna, png, applications, desktop);
  ASSERT_TRUE(given.ok) << ToUtf8(given.reason.English());
  const std::string now = gtktest::ReadFile(entry);
  EXPECT_NE(now.find("\nIcon=" + ToUtf8(png) + "\n"), std::string::npos) << now;
  EXPECT_NE(now.find("\nName=My work\n"), std::string::npos) << now;
  EXPECT_EQ(Validate(entry), "");
  EXPECT_EQ(gtktest::ReadFile(copy), bobs);

  // A launcher made on another machine has no entries here: nothing to do.
  EXPECT_TRUE(GiveDesktopEntriesIcon(L"/home/carol/Work.dvx", png, applications, desktop).ok);
  EXPECT_EQ(gtktest::ReadFile(copy), bobs);

  // Bob's copy on the desktop gets his, and may still be started.
  ASSERT_TRUE(GiveDesktopEntriesIcon(bob, png, FromUtf8(root + "/other"), desktop).ok);
  EXPECT_NE(gtktest::ReadFile(copy).find("\nIcon=" + ToUtf8(png) + "\n"), std::string::npos);
  struct stat st {};
  ASSERT_EQ(g_stat(copy.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u);
  EXPECT_EQ(Validate(copy), "");
  // A new launcher whose icon is there already is made with it.
  const std::wstring again = FromUtf8(root + "/again");
  ASSERT_TRUE(WriteDesktopEntries(L"/usr/bin/dorvane", anna, again, L"", png).ok);
  EXPECT_NE(gtktest::ReadFile(root + "/again/dorvane-Work.desktop").find("\nIcon=" + ToUtf8(png) + "\n"),
            std::string::npos);
}

// 2 x 2, one 32-bit DIB image of one colour (blue, green, red, alpha).
std::vector<std::uint8_t> TinyIcon(std::uint8_t b, std::uint8_t g, std::uint8_t r) {
  std::vector<std::uint8_t> icon = {
      0, 0, 1, 0, 1, 0, 2, 2, 0, 0, 1, 0, 32, 0, 64, 0, 0, 0, 22, 0, 0, 0,  // directory
      40, 0, 0, 0, 2, 0, 0, 0, 4, 0, 0, 0, 1, 0, 32, 0, 0, 0, 0, 0, 16, 0, 0, 0,
      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};                  // header
  for (int i = 0; i < 4; ++i) icon.insert(icon.end(), {b, g, r, 255});
  icon.insert(icon.end(), 8, 0);  // mask
  return icon;
}

std::time_t ModifiedAt(const std::string& path) {
  struct stat st {};
  return g_stat(path.c_str(), &st) == 0 ? st.st_mtime : 0;
}

// A new icon is a new file name; the launcher's earlier files go once no
// entry names them, and the icons folder is marked changed for the caches.
TEST(DesktopEntry, EachIconIsANewFileAndEarlierOnesNoEntryNamesGo) {
  test::TempDir dir;
  const std::string root = dir.path().string();
  const std::string icons = root + "/icons";
  const std::wstring applications = FromUtf8(root + "/applications"), desktop = FromUtf8(root + "/Desktop");
  g_mkdir_with_parents(ToUtf8(desktop).c_str(), 0700);
  g_mkdir_with_parents(icons.c_str(), 0700);
  const std::wstring anna = L"/home/anna/Work.dvx";
  const std::string id = "Dorvane.Launcher.560E8E4C579D8B13";
  // As an earlier version left it: one file named by the identity alone,
  // which the launcher's entries show.
  const std::string plain = icons + "/" + id + ".png";
  ASSERT_TRUE(WriteLauncherIconFile(TinyIcon(0, 0, 255), FromUtf8(plain)).ok);
  ASSERT_TRUE(WriteDesktopEntries(L"/usr/bin/dorvane", anna, applications, desktop, FromUtf8(plain)).ok);
  // An earlier icon the user's own entry took, one nothing names, another
  // launcher's icon, and a file of the user's.
  const std::string kept = icons + "/" + id + ".11111111.png", orphan = icons + "/" + id + ".22222222.png";
  const std::string bobs = icons + "/Dorvane.Launcher.0123456789ABCDEF.33333333.png", notes = icons + "/notes.txt";
  for (const std::string& f : {kept, orphan, bobs, notes}) ASSERT_TRUE(g_file_set_contents(f.c_str(), "x", -1, nullptr));
  const std::string own = "[Desktop Entry]\nType=Application\nName=Mine\nExec=true\nIcon=" + kept + "\n";
  ASSERT_TRUE(g_file_set_contents((root + "/applications/mine.desktop").c_str(), own.c_str(), -1, nullptr));
  const std::vector<std::wstring> entryFolders = {applications, desktop};
  const std::string entry = root + "/applications/dorvane-Work.desktop", copy = root + "/Desktop/dorvane-Work.desktop";

  // Green, then blue: the tags are `sha256sum`'s for the icons' bytes.
  struct Step {
    std::vector<std::uint8_t> icon;
    std::string file;
    std::vector<std::string> gone;
  };
  const Step steps[] = {{TinyIcon(0, 255, 0), icons + "/" + id + ".0a7b8bc6.png", {plain, orphan}},
                        {TinyIcon(255, 0, 0), icons + "/" + id + ".a3c3f49a.png", {icons + "/" + id + ".0a7b8bc6.png"}}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.file);
    const std::wstring png = LauncherIconFileIn(FromUtf8(icons), anna, step.icon);
    ASSERT_EQ(png, FromUtf8(step.file));
    ASSERT_TRUE(WriteLauncherIconFile(step.icon, png).ok);
    ASSERT_TRUE(GiveDesktopEntriesIcon(anna, png, applications, desktop).ok);
    ForgetEarlierLauncherIcons(FromUtf8(icons), anna, png, entryFolders);
    for (const std::string& e : {entry, copy})
      EXPECT_NE(gtktest::ReadFile(e).find("\nIcon=" + step.file + "\n"), std::string::npos) << e;
    EXPECT_TRUE(g_file_test(step.file.c_str(), G_FILE_TEST_EXISTS));
    for (const std::string& f : step.gone) EXPECT_FALSE(g_file_test(f.c_str(), G_FILE_TEST_EXISTS)) << f;
    for (const std::string& f : {kept, bobs, notes}) EXPECT_EQ(gtktest::ReadFile(f), "x") << f;
  }

  // With nothing left to remove the folder is still marked changed.
  struct utimbuf old {};
  old.actime = old.modtime = 946684800;  // 2000-01-01
  ASSERT_EQ(g_utime(icons.c_str(), &old), 0);
  ForgetEarlierLauncherIcons(FromUtf8(icons), anna, FromUtf8(steps[1].file), entryFolders);
  EXPECT_GT(ModifiedAt(icons), 946684800);
  EXPECT_TRUE(g_file_test(steps[1].file.c_str(), G_FILE_TEST_EXISTS));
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
