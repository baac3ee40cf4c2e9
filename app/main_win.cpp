// The program entry: one popup window per start; closing it ends the process.
#include <windows.h>
#include <objbase.h>

#include "catalogue/uCatalogue.h"
#include "i18n/Translation.h"
#include "platform/CommandLine.h"
#include "platform/FileSystem.h"
#include "toolkit/Application_win.h"
#include "ui/Services_win.h"
#include "ui/TaskbarIdentity_win.h"
#include "ui/uMain_win.h"

namespace {

// COM for the shell calls, on the user-interface thread, for the whole run.
class ComApartment {
 public:
  ComApartment() : ok_(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {}
  ~ComApartment() {
    if (ok_) ::CoUninitialize();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

 private:
  bool ok_;
};

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  // The program runs from wherever the user put it, often Downloads: every DLL
  // loaded from here on (common controls, themes, shell extensions, codecs)
  // comes from the system folder only, never from beside the program or from
  // the current folder.
  ::SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
  // The manifest asks for per-monitor awareness; this covers a copy started without it.
  ::SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
  ComApartment com;
  // Before any window exists: the taskbar groups this run under the same ID as
  // the shortcut made for its configuration file, and apart from other launchers.
  (void)dorvane::ApplyTaskbarIdentity(dorvane::ConfigFileName(dorvane::ProcessArguments(), dorvane::ExecutablePath()),
                                      dorvane::SetProcessAppUserModelId);
  dorvane::InitTranslation();

  dorvane::TShellServices shell;
  dorvane::TPrompts prompts;
  dorvane::TfrmMain form(dorvane::ProcessArguments(), shell, prompts);
  if (!form.Create()) return 1;
  prompts.SetOwner(form.Handle());
  form.Show();
  return dorvane::RunMessageLoop(form);
}
