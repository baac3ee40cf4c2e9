#pragma once
// What the presenter asks of the system beyond the window: to start an
// entry, open a document, show a file in its folder, make a new launcher's
// shortcuts, decode pictures and bring the launcher's icon to the desktop.
// Each front end gives its system's own; tests give a recorder.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/LauncherModel.h"
#include "model/Services.h"
#include "platform/Reason.h"

namespace dorvane {

// How a step outside the process came out. A failure carries the system's
// reason, or says it is one of the failures the user is told in our words.
struct [[nodiscard]] TStepResult {
  enum class Status {
    Done,
    Failed,     // the reason says why
    NoDesktop,  // the user's desktop folder could not be found
    NotScaled,  // the picture could not be made into the taskbar's sizes
  };
  Status status = Status::Done;
  TReason reason;
  std::wstring file;  // a file the step wrote, where it wrote one
  bool ok() const noexcept { return status == Status::Done; }
  static TStepResult Done(std::wstring file = {}) { return {Status::Done, {}, std::move(file)}; }
  static TStepResult Failure(TReason why) { return {Status::Failed, std::move(why), {}}; }
};

// How starting an entry or opening a document came out.
struct [[nodiscard]] TStartOutcome {
  TStartResult result = TStartResult::Started;
  // Failed: why, for the user; empty when the system has told them already,
  // as the Windows shell does for a double-click.
  TReason reason;
};

// What a file chosen or dropped for the editor brings with it.
struct TFileDetails {
  // The name the desktop shows for the file: the shell's display name, an
  // application's own name for its desktop entry.
  std::wstring displayName;
  // Its icon as ICO bytes, where the system gives one to keep; empty for
  // none (the view then shows the file's own icon as the list will).
  std::vector<std::uint8_t> icon;
  // A shortcut or a desktop entry: it stands for what it starts, so its
  // name and icon are the entry's even where the user typed its path.
  bool link = false;
  // A shortcut to another file: what it starts.
  struct TTarget {
    std::wstring file;
    std::wstring arguments;
    std::wstring folder;
  };
  std::optional<TTarget> shortcut;
};

class ILauncherDesktop {
 public:
  virtual ~ILauncherDesktop() = default;
  // Starts an entry's file with verb (verb::Open or verb::RunAs).
  virtual TStartOutcome Start(const TLaunchCommand& command, const std::wstring& verb) = 0;
  // Opens a document of the program's own (the help) in its viewer.
  virtual TStartOutcome OpenDocument(const std::wstring& file) = 0;
  // Shows path (absolute) selected in its folder in the file manager.
  virtual TStepResult ShowInFolder(const std::wstring& path) = 0;
  // A path as the system spells it in full: absolute, its folders resolved.
  virtual std::wstring FullPath(const std::wstring& path) = 0;
  // The shortcuts that start a new launcher (launcherPath absolute): the
  // desktop shortcut, or the desktop entries, showing the launcher's own
  // icon (as it stores it; empty: the program's).
  virtual TStepResult MakeLauncherShortcuts(const std::wstring& launcherPath,
                                            const std::vector<std::uint8_t>& icon) = 0;
  // A picture file as the one-image 32-bit ICO the launcher stores; empty
  // when no image could be read from it.
  virtual std::vector<std::uint8_t> LauncherIconFrom(const std::wstring& file) = 0;
  // The launcher's stored icon written as the icon file its shortcuts
  // use; the file written, on success.
  virtual TStepResult WriteLauncherIcon(const std::wstring& launcherPath, const std::vector<std::uint8_t>& icon) = 0;
  // The launcher's shortcuts (or desktop entries) given that icon file.
  virtual TStepResult GiveLauncherIcon(const std::wstring& launcherPath, const std::wstring& iconFile) = 0;
  // An entry's icon chosen in the icon prompt, as ICO bytes; empty when the
  // file gives none.
  virtual std::vector<std::uint8_t> EntryIconFrom(const std::wstring& file) = 0;
  // What a chosen or dropped file brings; nothing when the system can tell
  // nothing of it.
  virtual std::optional<TFileDetails> FileDetails(const std::wstring& file) = 0;
  // The languages shipped with the program, as codes.
  virtual std::vector<std::wstring> Languages() = 0;
};

}  // namespace dorvane
