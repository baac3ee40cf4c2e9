#pragma once
// A launcher window on a private configuration file, with the calls that leave
// the process recorded instead of made.
#include <windows.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "portable/TestUtil.h"
#include "model/Services.h"
#include "ui/Services_win.h"
#include "ui/uMain_win.h"

namespace dorvane::test {

struct Launch {
  std::wstring file, parameters, folder;
  std::wstring verb = L"open";
};

// Records what would leave the process. Shortcuts are recorded and answered
// from the scripted queue (an empty queue answers success), or handed to
// writer when a test wants real files.
class RecordingShell final : public IShellServices {
 public:
  bool Open(const std::wstring& file, const std::wstring& parameters, const std::wstring& folder) override {
    launches.push_back({file, parameters, folder});
    if (openAnswers.empty()) return true;
    const bool started = openAnswers.front();
    openAnswers.pop_front();
    return started;
  }
  TStartResult Start(const std::wstring& verb, const std::wstring& file, const std::wstring& parameters,
                     const std::wstring& folder) override {
    launches.push_back({file, parameters, folder, verb});
    if (startAnswers.empty()) return TStartResult::Started;
    const TStartResult answer = startAnswers.front();
    startAnswers.pop_front();
    return answer;
  }
  TShellResult ShowInFolder(const std::wstring& path) override {
    shownInFolder.push_back(path);
    if (showAnswers.empty()) return {true, {}};
    TShellResult answer = showAnswers.front();
    showAnswers.pop_front();
    return answer;
  }
  TShellResult CreateShortcut(const TShortcutRequest& request) override {
    shortcuts.push_back(request);
    if (writer) return writer(request);
    if (shortcutAnswers.empty()) return {true, {}};
    TShellResult answer = shortcutAnswers.front();
    shortcutAnswers.pop_front();
    return answer;
  }
  std::wstring DesktopFolder() override { return desktop; }
  // Recorded, and carried out by the real shell when a test asks for it, in
  // shortcutFolders (the desktop folder above when none are given) rather
  // than the user's own folders.
  TShellResult SetLauncherShortcutIcon(const std::wstring& configPath, const std::wstring& iconPath) override {
    shortcutIcons.push_back({configPath, iconPath});
    if (realShortcutIcons)
      return GiveLauncherShortcutsIcon(
          shortcutFolders.empty() ? std::vector<TShortcutFolder>{{desktop, false}} : shortcutFolders, configPath,
          iconPath);
    return shortcutIconAnswer;
  }
  // Entries started and documents opened, in order.
  std::vector<Launch> launches;
  std::vector<TShortcutRequest> shortcuts;
  std::deque<TShellResult> shortcutAnswers;
  // Whether each document opens, and how each entry's start comes out; an
  // empty queue answers that it did.
  std::deque<bool> openAnswers;
  std::deque<TStartResult> startAnswers;
  // Paths shown in their folder, and the answers (empty: shown).
  std::vector<std::wstring> shownInFolder;
  std::deque<TShellResult> showAnswers;
  std::function<TShellResult(const TShortcutRequest&)> writer;
  std::wstring desktop = L"C:\\Desktop";
  struct ShortcutIcon {
    std::wstring config, icon;
  };
  std::vector<ShortcutIcon> shortcutIcons;
  bool realShortcutIcons = false;
  std::vector<TShortcutFolder> shortcutFolders;
  TShellResult shortcutIconAnswer{true, {}};
};

struct ShownMessage {
  std::wstring heading, text;
  TMsgDlgType type;
};

// Records every prompt and answers from the scripted queues; an empty queue
// answers Ok to a message and cancels a file prompt.
class RecordingPrompts final : public IPrompts {
 public:
  TModalResult MessageDialog(const std::wstring& heading, const std::wstring& text, TMsgDlgType type,
                             TMsgDlgButtons) override {
    messages.push_back({heading, text, type});
    // What the user does elsewhere while a real dialog's own message loop runs.
    if (whileShown) whileShown();
    return Next(answers, TModalResult::Ok);
  }
  std::optional<std::wstring> OpenFile(const TFilePrompt& prompt) override {
    openPrompts.push_back(prompt);
    return Next(openAnswers, std::optional<std::wstring>());
  }
  std::optional<std::wstring> SaveFile(const TFilePrompt& prompt) override {
    savePrompts.push_back(prompt);
    return Next(saveAnswers, std::optional<std::wstring>());
  }
  std::vector<ShownMessage> messages;
  std::deque<TModalResult> answers;
  std::function<void()> whileShown;
  std::vector<TFilePrompt> openPrompts, savePrompts;
  std::deque<std::optional<std::wstring>> openAnswers, saveAnswers;

 private:
  template <class T>
  static T Next(std::deque<T>& queue, T otherwise) {
    if (queue.empty()) return otherwise;
    T answer = std::move(queue.front());
    queue.pop_front();
    return answer;
  }
};

// One entry of a configuration written for a test.
struct EntrySpec {
  std::string key;
  std::string caption;  // "" writes no Caption
  std::string command;  // "" with separator
  bool separator = false;
  std::string iconHex;  // "" writes no Icon
  std::string parameters;
  std::string folder;
};

// An ordinary entry and a separator, as most window tests write them.
EntrySpec Entry(std::string key, std::string caption, std::string command = "app.exe");
EntrySpec Separator(std::string key);
// count entries keyed "E0000" on, captioned "Row 0" on, each starting x.exe.
std::vector<EntrySpec> NumberedRows(int count);

std::string ConfigXml(const std::vector<EntrySpec>& entries);

// Handles every waiting message, the form's shortcuts included.
void Pump();

class WindowFixture {
 public:
  WindowFixture();
  ~WindowFixture();
  // Writes the configuration and creates the window on it.
  bool Open(const std::vector<EntrySpec>& entries);
  bool OpenRaw(const std::string& fileBytes);
  // Creates the window on path (in Dir(), made by the test as it wants it,
  // or not at all), writing nothing there first; the file checks read path.
  bool OpenAt(const std::wstring& path);
  const TempDir& Dir() const { return dir_; }
  // Opens and shows three screens of numbered rows, scrolled so that the
  // middle row (count / 2) is the first in view, with the row `below` rows
  // further down selected. Returns the row count, or 0 when that failed.
  int OpenLongListScrolledToItsMiddle(int below);

  TfrmMain& Form() { return *form_; }
  HWND List() { return form_->ListBox.Handle(); }
  bool Alive() { return form_ && form_->HandleAllocated() && ::IsWindow(form_->Handle()); }
  const std::wstring& Path() const { return path_; }

  // The captions of the rows in list order ("S" for a separator).
  std::vector<std::string> RowCaptions();
  // The same, as the file on disk lists them, read with pugixml itself.
  std::vector<std::string> FileCaptions();
  // The entry keys of the file, in key order; a value of an entry as the
  // file holds its text (nothing when it is missing); an entry's icon bytes
  // decoded from the file's hexadecimal text. All read with pugixml, not
  // through the store under test.
  std::vector<std::string> FileKeys();
  std::optional<std::string> FileValue(const std::string& key, const std::string& value);
  std::vector<std::uint8_t> FileIcon(const std::string& key);
  POINT RowCentre(int row);

  RecordingShell shell;
  RecordingPrompts prompts;

 private:
  TempDir dir_;
  std::wstring path_;
  std::unique_ptr<TfrmMain> form_;
};

// The text of a menu's item, as the menu holds it; "<none>" for no such item.
inline std::wstring MenuText(const TPopupMenu& menu, UINT id) {
  wchar_t text[128] = {};
  MENUITEMINFOW info{};
  info.cbSize = sizeof(info);
  info.fMask = MIIM_STRING;
  info.dwTypeData = text;
  info.cch = 128;
  if (!::GetMenuItemInfoW(menu.Handle(), id, FALSE, &info)) return L"<none>";
  return text;
}

}  // namespace dorvane::test
