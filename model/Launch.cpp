/*
 * Decides which launcher file to open and how an entry is to be started, without starting
 * anything. PlanLaunch tries the command as a URI, then as a file in the working folder, then as a
 * program on the search path, and the kind of file found settles the kind of launch. Disk and
 * search path are reached through the probe alone.
 */
#include "model/Launch.h"

#include "model/CommandsLogic.h"
#include "platform/Text.h"

namespace dorvane {

namespace {

std::wstring Trimmed(const std::wstring& text) {
  const auto first = text.find_first_not_of(L" \t\r\n");
  if (first == std::wstring::npos) return {};
  const auto last = text.find_last_not_of(L" \t\r\n");
  return text.substr(first, last - first + 1);
}

bool EndsWithNoCase(const std::wstring& text, std::wstring_view tail) {
  // The size test comes first, as the subtraction would wrap for a text shorter than tail.
  return text.size() >= tail.size() && EqualsAsciiNoCase(std::wstring_view(text).substr(text.size() - tail.size()), tail);
}

bool IsAsciiLetter(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }
bool IsAsciiDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

}  // namespace

std::wstring LauncherFileFor(const std::vector<std::wstring>& args, const std::wstring& dataFolder) {
  if (!args.empty() && !args.front().empty()) return args.front();
  // With neither an argument nor a data folder the result is empty, and the caller has to deal
  // with that.
  if (dataFolder.empty()) return {};
  std::wstring folder = dataFolder;
  while (folder.size() > 1 && folder.back() == L'/') folder.pop_back();
  return folder + L"/dorvane/dorvane.dvx";
}

bool LooksLikeUri(const std::wstring& text) {
  const std::size_t colon = text.find(L':');
  // A scheme needs two characters or more, so "C:\x" remains a path while "mailto:a@b" is a URI.
  if (colon == std::wstring::npos || colon < 2 || !IsAsciiLetter(text[0])) return false;
  for (std::size_t i = 1; i < colon; ++i) {
    const wchar_t c = text[i];
    if (!IsAsciiLetter(c) && !IsAsciiDigit(c) && c != L'+' && c != L'-' && c != L'.') return false;
  }
  return true;
}

TLaunchPlan PlanLaunch(const TLaunchCommand& command, const TLaunchProbe& probe) {
  TLaunchPlan plan;
  plan.parameters = command.Parameters;
  plan.folder = Trimmed(command.WorkingDir);
  // A working folder of another system is none here: joined to a name it
  // would point into the current folder, and started in, it would fail.
  if (IsForeignPath(plan.folder, PathStyle::Posix)) plan.folder.clear();
  std::wstring target = Trimmed(command.CommandLine);
  if (LooksLikeUri(target)) {
    plan.target = target;
    plan.uri = true;
    return plan;
  }
  const bool absolute = !target.empty() && target.front() == L'/';
  // Only a name without a slash may go to the search path; "./tool" and "bin/tool" name a place
  // and are looked for there alone.
  const bool bareName = target.find(L'/') == std::wstring::npos;
  std::wstring inFolder = target;
  if (!absolute && !plan.folder.empty()) {
    inFolder = plan.folder;
    if (inFolder.back() != L'/') inFolder += L'/';
    inFolder += target;
  }
  // For "xterm" with the working folder "/home/u" this asks about "/home/u/xterm"; only when that
  // is missing does findProgram get "xterm".
  TFileKind kind = probe.kindOf(inFolder);
  if (kind == TFileKind::Missing && bareName && !target.empty()) {
    // "xterm" as a shell would find it; a file of that name in the working
    // folder came first, as it does for an entry written on Windows.
    if (const std::wstring found = probe.findProgram(target); !found.empty()) {
      plan.kind = TLaunchKind::Program;
      plan.target = found;
      return plan;
    }
  }
  plan.target = inFolder;
  if (kind == TFileKind::File || kind == TFileKind::Executable) {
    // Tested before the executable case, so a desktop entry with its execute permission set is
    // still handled as an entry and not run as a program.
    if (EndsWithNoCase(inFolder, L".desktop")) {
      plan.kind = TLaunchKind::DesktopEntry;
      return plan;
    }
    if (kind == TFileKind::Executable) {
      plan.kind = TLaunchKind::Program;
      return plan;
    }
  }
  // What is left is a folder, a file that is neither executable nor a desktop entry, or a missing
  // target; the plan does not tell them apart.
  plan.kind = TLaunchKind::Default;
  return plan;
}

}  // namespace dorvane
