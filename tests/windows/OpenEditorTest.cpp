// One window per launcher file while its editor is open: a second start of
// the same launcher brings that window forward instead of a second popup.
#include <gtest/gtest.h>
#include <windows.h>

#include <cwctype>
#include <string>

#include "platform/FileSystem.h"
#include "ui/OpenEditor_win.h"
#include "ui/TaskbarIdentity_win.h"
#include "windows/WindowTestUtil.h"

namespace dorvane::test {
namespace {

std::wstring Upper(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towupper(c));
  return text;
}

// The program as the user starts it, beside the tests.
std::wstring Program() { return FolderOf(ExecutablePath()) + L"dorvane.exe"; }

// A window of another program in the foreground, as when the user goes back
// to the taskbar.
class OtherWindow {
 public:
  OtherWindow()
      : hwnd_(::CreateWindowExW(WS_EX_TOPMOST, L"STATIC", L"other", WS_POPUP | WS_VISIBLE, 300, 300, 80, 40, nullptr,
                                nullptr, ::GetModuleHandleW(nullptr), nullptr)) {}
  ~OtherWindow() {
    if (hwnd_) ::DestroyWindow(hwnd_);
  }
  OtherWindow(const OtherWindow&) = delete;
  OtherWindow& operator=(const OtherWindow&) = delete;
  HWND Handle() const { return hwnd_; }

 private:
  HWND hwnd_;
};

TEST(OpenEditor, MarksTheWindowOnlyWhileItsEditorIsOpen) {
  WindowFixture w;
  ASSERT_TRUE(w.Open({Entry("E1", "A")}));
  const std::wstring id = LauncherAppUserModelId(w.Path());
  EXPECT_EQ(FindOpenEditor(id), nullptr);  // list mode: a second start just opens
  BeginEdit(w.Form(), L"E1", emEdit);
  EXPECT_EQ(FindOpenEditor(id), w.Form().Handle());
  // Every spelling of the same file, and no other launcher.
  EXPECT_EQ(FindOpenEditor(LauncherAppUserModelId(Upper(w.Path()))), w.Form().Handle());
  EXPECT_EQ(FindOpenEditor(LauncherAppUserModelId(w.Path() + L"x")), nullptr);
  ASSERT_TRUE(w.Form().actSave.Execute());
  EXPECT_EQ(FindOpenEditor(id), nullptr);
}

TEST(OpenEditor, TheMarkGoesWithTheWindow) {
  std::wstring id;
  {
    WindowFixture w;
    ASSERT_TRUE(w.Open({Entry("E1", "A")}));
    id = LauncherAppUserModelId(w.Path());
    BeginEdit(w.Form(), L"E1", emEdit);
    ASSERT_NE(FindOpenEditor(id), nullptr);
    ASSERT_TRUE(w.Form().actCancel.Execute());
    Pump();
    ASSERT_FALSE(w.Alive());
  }
  EXPECT_EQ(FindOpenEditor(id), nullptr);
  EXPECT_FALSE(BringOpenEditorForward(id));
}

// The real program started a second time on the launcher, the path spelled
// otherwise: it hands over to the open editor and ends without a window.
TEST(OpenEditor, ASecondStartOfTheLauncherBringsItsOpenEditorForward) {
  ASSERT_TRUE(FileExists(Program())) << ToUtf8(Program());
  WindowFixture w;
  ASSERT_TRUE(w.Open({Entry("E1", "A")}));
  w.Form().Show();
  Pump();
  BeginEdit(w.Form(), L"E1", emEdit);
  w.Form().Editor.ledTitle.SetText(L"typed, not saved");
  OtherWindow other;
  ASSERT_NE(other.Handle(), nullptr);
  ::SetForegroundWindow(other.Handle());
  Pump();
  ASSERT_EQ(::GetForegroundWindow(), other.Handle());

  std::wstring commandLine = L"\"" + Program() + L"\" \"" + Upper(w.Path()) + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  ASSERT_TRUE(::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                               &process));
  ::CloseHandle(process.hThread);
  // The window's messages run while the second start talks to it. The limit
  // only ends a run that went wrong (a second popup waits for the user).
  DWORD waited = 0;
  for (;;) {
    waited = ::MsgWaitForMultipleObjects(1, &process.hProcess, FALSE, 120000, QS_ALLINPUT);
    if (waited != WAIT_OBJECT_0 + 1) break;
    Pump();
  }
  if (waited != WAIT_OBJECT_0) ::TerminateProcess(process.hProcess, 99);
  DWORD exitCode = 0;
  ::GetExitCodeProcess(process.hProcess, &exitCode);
  ::CloseHandle(process.hProcess);
  ASSERT_EQ(waited, WAIT_OBJECT_0) << "the second start did not end by itself";
  EXPECT_EQ(exitCode, 0u);
  Pump();
  EXPECT_EQ(::GetForegroundWindow(), w.Form().Handle());
  ASSERT_TRUE(w.Alive());
  EXPECT_TRUE(w.Form().InEditMode());
  EXPECT_EQ(w.Form().Editor.ledTitle.Text(), L"typed, not saved");
}

}  // namespace
}  // namespace dorvane::test
