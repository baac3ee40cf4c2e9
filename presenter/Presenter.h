#pragma once
// Every command's flow, written once for every front end: what is asked,
// what is done, what the user is told, which row is selected afterwards and
// whether the popup closes. The view forwards the user's input here and
// carries out what it is told; the model keeps the launcher.
#include <functional>
#include <string>
#include <vector>

#include "model/LauncherModel.h"
#include "presenter/Desktop.h"
#include "presenter/Menu.h"
#include "presenter/View.h"

namespace dorvane {

// The words a platform has for what starts a new launcher: a desktop
// shortcut on Windows, desktop entries elsewhere; and the kinds of file the
// launch field's prompt offers first.
struct TPlatformTexts {
  const wchar_t* shortcutsMade;    // the message once they are written
  const wchar_t* shortcutsFailed;  // what failed, when they could not be
  const wchar_t* programsFilter;   // the launch field's prompt; empty: every file
};
// The Windows shell's: a shortcut on the desktop, programs first.
extern const TPlatformTexts kShellShortcutTexts;
// The freedesktop's: desktop entries, and any file (programs have no extension).
extern const TPlatformTexts kDesktopEntryTexts;

class TLauncherPresenter {
 public:
  // The model is open and its rows read.
  TLauncherPresenter(TLauncherModel& model, ILauncherView& view, ILauncherDesktop& desktop,
                     const TPlatformTexts& texts);
  TLauncherPresenter(const TLauncherPresenter&) = delete;
  TLauncherPresenter& operator=(const TLauncherPresenter&) = delete;

  // The clock new entries take their keys from; the system's unless a test
  // sets another.
  void SetClock(std::function<TLocalTime()> clock) { clock_ = std::move(clock); }

  // ---- the popup ----
  // The popup is up and painted: what stands in the way of every change is
  // said now, rather than at the first edit.
  void Shown();
  // The context menu as it opens, for the row selected.
  std::vector<TMenuEntry> Menu();

  // ---- input in list mode ----
  // A click on a row, or Enter on it, with the modifier keys held.
  void RowActivated(int row, TModifiers mods = {});
  // Esc in the list.
  void Escape();
  // A command of the menu, a key or a button, on the selected row. The
  // editor's Dialog goes through ChooseFileFor, as it needs the field.
  void Command(TCommandId id);
  // A language of the language menu.
  void LanguageChosen(const std::wstring& code);
  // An entry taken up with Ctrl and let go on another row.
  void Moved(int from, int to);
  // Files dropped on the window (paths): in list mode each becomes an
  // entry; in the editor the first fills it, as a chosen one does.
  void FilesDropped(const std::vector<std::wstring>& files);

  // ---- input in the editor ----
  // A file prompt for field ("..." beside it, or Ctrl+O where the caret is):
  // the launch file fills the editor, a folder becomes the working folder,
  // and in any other field the file is added to the parameters.
  void ChooseFileFor(TEditorField field);
  // The caret left the launch field: a typed file gets what a chosen one
  // gets, without taking what the user typed elsewhere (a title, a folder,
  // an icon of their own).
  void LaunchFieldLeft();

 private:
  void BeginEdit(TEditMode mode);
  void Save();
  void Cancel();
  void ChooseEntryIcon();
  void Remove();
  void AddSeparator();
  void ShowLocation();
  void MakeLauncher();
  void ChangeLauncherIcon();
  void OpenHelp();
  void Launch(int row, const TClick& click);
  // An entry that could not be opened: which one, its file, and why.
  void TellNotOpened(int row, const TReason& why);
  // The editor's fields as a chosen or dropped file fills them.
  void FillFromFile(TEditorFields& fields, const std::wstring& file);
  // The editor's fields as a typed file completes them; true when any changed.
  bool CompleteTypedFile(TEditorFields& fields);
  // After a change of the launcher: the rows read again and shown, the row
  // wanted selected (else the one the user was on); a failure is told first,
  // and the list then shows what the file holds.
  void ShowChange(const TOutcome& outcome, const TRowChoice& wanted);
  void ShowRows(const TRowChoice& wanted, const TRowChoice& previous);
  TRowChoice SelectedChoice() const;
  // An error: what failed, and on the next line why.
  void TellError(const wchar_t* what, const TReason& why);
  TReason StepReason(const TStepResult& step) const;

  TLauncherModel& model_;
  ILauncherView& view_;
  ILauncherDesktop& desktop_;
  TPlatformTexts texts_;
  std::function<TLocalTime()> clock_ = TLocalTime::Now;
  // The launch file the editor was last filled from or completed for, so
  // leaving the field again changes nothing the user changed since.
  std::wstring completedFile_;
  std::vector<std::wstring> languages_;
  bool languagesListed_ = false;
};

}  // namespace dorvane
