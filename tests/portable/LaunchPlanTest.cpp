/*
 * Checks how a stored command line is turned into a launch plan, without touching the disk. Probe
 * answers the planner's two questions, what a path is and where a program lies, from the fixed
 * tables kFiles and kSearchPath, so the results do not depend on the machine. The table kCases
 * runs through PlanLaunch row by row; the other tests cover the trimmed working folder, the URI
 * test and the choice of the launcher file.
 */
#include <gtest/gtest.h>

#include <cwchar>
#include <map>
#include <string>

#include "model/Launch.h"

namespace dorvane {
namespace {

// A small file system: what each path is; every other path is missing.
const std::map<std::wstring, TFileKind> kFiles = {
    {L"/usr/bin/xterm", TFileKind::Executable},
    {L"/home/u/bin/run.sh", TFileKind::Executable},
    {L"/home/u/notes.txt", TFileKind::File},
    {L"/home/u", TFileKind::Folder},
    {L"/usr/share/applications/org.example.Editor.desktop", TFileKind::File},
    {L"/home/u/Desktop/Tool.DESKTOP", TFileKind::Executable},
    {L"/home/u/work/xterm", TFileKind::File},
};
const std::map<std::wstring, std::wstring> kSearchPath = {{L"xterm", L"/usr/bin/xterm"}, {L"make", L"/usr/bin/make"}};

// A path not in the table is reported as Missing, and a program not found as an empty string. The
// lambdas capture nothing, since both tables live at namespace scope, so the returned probe may
// outlive this call.
TLaunchProbe Probe() {
  TLaunchProbe p;
  p.kindOf = [](const std::wstring& path) {
    const auto it = kFiles.find(path);
    return it == kFiles.end() ? TFileKind::Missing : it->second;
  };
  p.findProgram = [](const std::wstring& name) {
    const auto it = kSearchPath.find(name);
    return it == kSearchPath.end() ? std::wstring() : it->second;
  };
  return p;
}

struct PlanCase {
  const wchar_t* commandLine;
  const wchar_t* folder;
  TLaunchKind kind;
  const wchar_t* target;
  bool uri;
};

// Blanks around the command are dropped, and a relative one is tried in the working folder with a
// single slash between, whether or not the folder ends in one. What is found nowhere keeps its
// text and is left to the default handler.
const PlanCase kCases[] = {
    {L"/usr/bin/xterm", L"", TLaunchKind::Program, L"/usr/bin/xterm", false},
    {L"  /usr/bin/xterm \t", L"", TLaunchKind::Program, L"/usr/bin/xterm", false},
    {L"xterm", L"", TLaunchKind::Program, L"/usr/bin/xterm", false},
    {L"run.sh", L"/home/u/bin", TLaunchKind::Program, L"/home/u/bin/run.sh", false},
    {L"run.sh", L"/home/u/bin/", TLaunchKind::Program, L"/home/u/bin/run.sh", false},
    {L"bin/run.sh", L"/home/u", TLaunchKind::Program, L"/home/u/bin/run.sh", false},
    // A file of that name in the working folder comes before the search path.
    {L"xterm", L"/home/u/work", TLaunchKind::Default, L"/home/u/work/xterm", false},
    {L"/usr/share/applications/org.example.Editor.desktop", L"", TLaunchKind::DesktopEntry,
     L"/usr/share/applications/org.example.Editor.desktop", false},
    // A desktop entry marked executable, as desktops mark trusted ones, is still one.
    {L"/home/u/Desktop/Tool.DESKTOP", L"", TLaunchKind::DesktopEntry, L"/home/u/Desktop/Tool.DESKTOP", false},
    {L"/home/u/notes.txt", L"", TLaunchKind::Default, L"/home/u/notes.txt", false},
    {L"/home/u", L"", TLaunchKind::Default, L"/home/u", false},
    {L"/gone/away.txt", L"", TLaunchKind::Default, L"/gone/away.txt", false},
    {L"https://example.org/a?b=c", L"/home/u", TLaunchKind::Default, L"https://example.org/a?b=c", true},
    {L"mailto:someone@example.org", L"", TLaunchKind::Default, L"mailto:someone@example.org", true},
    {L"file:///home/u/notes.txt", L"", TLaunchKind::Default, L"file:///home/u/notes.txt", true},
    // An entry written on Windows: no URI, no file here, no program.
    {L"C:\\windows", L"", TLaunchKind::Default, L"C:\\windows", false},
    {L"nosuchprogram", L"", TLaunchKind::Default, L"nosuchprogram", false},
};

TEST(LaunchPlan, EachKindOfEntry) {
  for (const PlanCase& c : kCases) {
    // Copying wide characters one by one into a narrow string works because the cases are plain
    // ASCII.
    SCOPED_TRACE(testing::Message() << "command " << std::string(c.commandLine, c.commandLine + std::wcslen(c.commandLine))
                                    << " in " << std::string(c.folder, c.folder + std::wcslen(c.folder)));
    const TLaunchPlan plan = PlanLaunch(TLaunchCommand{c.commandLine, L"-e 'two words'", c.folder}, Probe());
    EXPECT_EQ(plan.kind, c.kind);
    EXPECT_EQ(plan.target, c.target);
    EXPECT_EQ(plan.uri, c.uri);
    // Parameters are kept as stored, to be split when started.
    EXPECT_EQ(plan.parameters, L"-e 'two words'");
  }
}

TEST(LaunchPlan, WorkingFolderIsTrimmedAndKept) {
  const TLaunchPlan plan = PlanLaunch(TLaunchCommand{L"/usr/bin/xterm", L"", L" /home/u "}, Probe());
  EXPECT_EQ(plan.folder, L"/home/u");
  EXPECT_TRUE(PlanLaunch(TLaunchCommand{L"/usr/bin/xterm", L"", L""}, Probe()).folder.empty());
}

// The scheme must start with a letter and may hold a plus sign, but no slash or blank before the
// colon. A single letter is taken for a Windows drive.
TEST(LaunchPlan, UriNeedsASchemeOfTwoLettersOrMore) {
  EXPECT_TRUE(LooksLikeUri(L"http://x"));
  EXPECT_TRUE(LooksLikeUri(L"svn+ssh://host/repo"));
  EXPECT_FALSE(LooksLikeUri(L"C:\\x"));
  EXPECT_FALSE(LooksLikeUri(L"/usr/bin/a:b"));
  EXPECT_FALSE(LooksLikeUri(L"1ab:x"));
  EXPECT_FALSE(LooksLikeUri(L"notes"));
  EXPECT_FALSE(LooksLikeUri(L"a b:c"));
}

// An argument wins over the data folder and is used unchanged. With neither, the answer is an
// empty path.
TEST(LaunchPlan, LauncherFileFromArgumentOrDataFolder) {
  EXPECT_EQ(LauncherFileFor({L"/tmp/My Work.dvx"}, L"/home/u/.local/share"), L"/tmp/My Work.dvx");
  EXPECT_EQ(LauncherFileFor({}, L"/home/u/.local/share"), L"/home/u/.local/share/dorvane/dorvane.dvx");
  EXPECT_EQ(LauncherFileFor({}, L"/data/"), L"/data/dorvane/dorvane.dvx");
  EXPECT_EQ(LauncherFileFor({}, L""), L"");
}

}  // namespace
}  // namespace dorvane
