// Entries started for real through GLib and GIO: each writes what it was
// given into a marker file, which the test waits for and reads.
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <string>

#include "GtkTest.h"
#include "gtk/Services.h"
#include "platform/Text.h"
#include "portable/TestUtil.h"

namespace dorvane {
namespace {

using gtktest::WaitFor;

void Write(const std::string& path, const std::string& text, int mode) {
  ASSERT_TRUE(g_file_set_contents(path.c_str(), text.c_str(), static_cast<gssize>(text.size()), nullptr));
  g_chmod(path.c_str(), mode);
}

bool Exists(const std::string& path) { return g_file_test(path.c_str(), G_FILE_TEST_EXISTS); }

class LaunchTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  std::string folder = dir.path().string();
  std::string marker = folder + "/marker";
  TDesktopServices services;

  void SetUp() override {
    // Its arguments one a line, then the folder it runs in, written whole.
    Write(folder + "/mark.sh",
          "#!/bin/sh\n{ for a in \"$@\"; do printf '%s\\n' \"$a\"; done; pwd; } > '" + folder + "/marker.tmp' && mv '" + folder +
              "/marker.tmp' '" + marker + "'\n",
          0755);
    g_remove(gtktest::OpenedFile().c_str());
  }
  TLaunchResult Launch(const std::string& command, const std::string& parameters, const std::string& workingDir) {
    return services.Launch(TLaunchCommand{FromUtf8(command), FromUtf8(parameters), FromUtf8(workingDir)}, nullptr);
  }
};

TEST_F(LaunchTest, AProgramGetsItsParametersSplitAsAShellWouldWithoutAShell) {
  // Quotes group; nothing a shell would expand or chain is acted on.
  const TLaunchResult started = Launch("mark.sh", "'two words' three \"four  five\" a;b $(echo x) >out", folder);
  ASSERT_TRUE(started.ok) << started.reason;
  ASSERT_TRUE(WaitFor([this] { return Exists(marker); })) << "the program never wrote its marker";
  EXPECT_EQ(gtktest::ReadFile(marker), "two words\nthree\nfour  five\na;b\n$(echo\nx)\n>out\n" + folder + "\n");
  EXPECT_FALSE(Exists(folder + "/out"));
}

TEST_F(LaunchTest, AProgramRunsInItsWorkingFolder) {
  test::TempDir other;
  const TLaunchResult started = Launch(folder + "/mark.sh", "", other.path().string());
  ASSERT_TRUE(started.ok) << started.reason;
  ASSERT_TRUE(WaitFor([this] { return Exists(marker); }));
  EXPECT_EQ(gtktest::ReadFile(marker), other.path().string() + "\n");
}

TEST_F(LaunchTest, ADesktopEntryStartsItsApplication) {
  const std::string entry = folder + "/marker.desktop";
  Write(entry, "[Desktop Entry]\nType=Application\nName=Marker\nExec=" + folder + "/mark.sh from-desktop-entry\n", 0644);
  const TLaunchResult started = Launch(entry, "", "");
  ASSERT_TRUE(started.ok) << started.reason;
  ASSERT_TRUE(WaitFor([this] { return Exists(marker); }));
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
    g_remove(gtktest::OpenedFile().c_str());
    const TLaunchResult started = Launch(c.command, "", "");
    ASSERT_TRUE(started.ok) << started.reason;
    ASSERT_TRUE(WaitFor([] { return Exists(gtktest::OpenedFile()); })) << "the default application never ran";
    EXPECT_EQ(gtktest::ReadFile(gtktest::OpenedFile()), c.opened);
  }
}

TEST_F(LaunchTest, WhatCannotStartSaysWhyAndStartsNothing) {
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

}  // namespace
}  // namespace dorvane
