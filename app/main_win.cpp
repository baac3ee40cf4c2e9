// The program entry: one popup window per start; closing it ends the process.
#include <windows.h>

#include "model/LauncherFile.h"
#include "i18n/Translation.h"
#include "platform/CommandLine.h"
#include "platform/FileSystem.h"
#include "platform/Handles_win.h"
#include "platform/JumpList.h"
#include "toolkit/Application_win.h"
#include "ui/Services_win.h"
#include "ui/OpenEditor_win.h"
#include "ui/TaskbarIdentity_win.h"
#include "ui/uMain_win.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  // The program runs from wherever the user put it, often Downloads: every DLL
  // loaded from here on (common controls, themes, shell extensions, codecs)
  // comes from the system folder only, never from beside the program or from
  // the current folder.
  ::SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
  // The manifest asks for per-monitor awareness; this covers a copy started without it.
  ::SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
  // COM for the shell calls, on the user-interface thread, for the whole run.
  dorvane::ComScope com;
  // Before any window exists: the taskbar groups this run under the same ID as
  // the shortcut made for its configuration file, and apart from other launchers.
  std::wstring launcherId;
  (void)dorvane::ApplyTaskbarIdentity(dorvane::ConfigFileName(dorvane::ProcessArguments(), dorvane::ExecutablePath()),
                                      [&launcherId](const std::wstring& id) {
                                        launcherId = id;
                                        return dorvane::SetProcessAppUserModelId(id);
                                      });
  // A launcher whose editor is open in another run is shown there, not twice.
  if (dorvane::BringOpenEditorForward(launcherId)) return 0;
  dorvane::InitTranslation();

  dorvane::TShellServices shell;
  dorvane::TPrompts prompts;
  // Which launchers have their jump list is remembered beside the default
  // launcher, in the user's local application data; looked at only after the
  // first paint.
  dorvane::TSystemJumpList jumpList([] {
    const std::wstring local = dorvane::GetLocalAppDataPath();
    return local.empty() ? local : local + L"Dorvane\\JumpLists";
  });
  dorvane::TfrmMain form(dorvane::ProcessArguments(), shell, prompts);
  if (!form.Create()) return 1;
  form.SetJumpList(&jumpList);
  prompts.SetOwner(form.Handle());
  shell.SetOwner(form.Handle());
  form.Show();
  return dorvane::RunMessageLoop(form);
}
