#pragma once
// What opening an entry means on a desktop that starts programs itself and
// hands documents to their applications: decided from the entry and a look at
// the file, without starting anything, so each rule is checked on its own.
// The front end carries the plan out with its system's calls.
#include <functional>
#include <string>
#include <vector>

#include "platform/LauncherEntry.h"

namespace dorvane {

// The launcher a start opens: the first argument, else dorvane.dvx in the
// program's folder of the user's data folder (dataFolder without a trailing
// delimiter). Empty when there is neither.
std::wstring LauncherFileFor(const std::vector<std::wstring>& args, const std::wstring& dataFolder);

enum class TFileKind { Missing, Folder, Executable, File };

// How the plan looks at files: what a path is, and the program a bare name
// stands for (empty when the search path holds none).
struct TLaunchProbe {
  std::function<TFileKind(const std::wstring&)> kindOf;
  std::function<std::wstring(const std::wstring&)> findProgram;
};

enum class TLaunchKind {
  Program,       // target runs itself, with the parameters split as a shell would
  DesktopEntry,  // target is a desktop entry whose application starts
  Default        // target (a path or a URI) opens in its default application
};

struct TLaunchPlan {
  TLaunchKind kind = TLaunchKind::Default;
  std::wstring target;      // an absolute path, a URI, or a relative path as typed
  std::wstring parameters;  // Program: as stored, split when started
  std::wstring folder;      // the working folder; empty for the launcher's own
  bool uri = false;         // target is a URI, not a path
};

// "scheme:..." with a scheme of at least two letters, so a drive letter or
// a plain name is never taken for one.
bool LooksLikeUri(const std::wstring& text);

// The plan for an entry's launch command: a URI opens as one; a bare name
// that is no file in the working folder is looked for on the search path;
// a relative path counts from the working folder; a desktop entry starts its
// application; an executable file runs; anything else (a folder, a
// document, a path that is gone) opens in its default application, which
// then says what is wrong.
TLaunchPlan PlanLaunch(const TLaunchCommand& command, const TLaunchProbe& probe);

}  // namespace dorvane
