// The toolkit's prompts, shown for real and answered the way a user would:
// a timer on the test's thread finds the open dialog, fills it and presses a
// button while the dialog's own message loop runs.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <dlgs.h>

#include <functional>
#include <string>

#include "portable/TestUtil.h"
#include "toolkit/Dialogs_win.h"

namespace dorvane {
namespace {

// Runs act on the first visible dialog of this thread once one is up.
class DialogDriver {
 public:
  // Stores act where Tick can reach it and starts the timer. It must be built before the prompt is
  // shown: a modal prompt returns only once it is closed, so nothing after the call could answer
  // it. As act_ is shared by all drivers, a second one alive at the same time would replace the
  // first one's act.
  explicit DialogDriver(std::function<void(HWND)> act) {
    act_ = std::move(act);
    // A timer without a window posts to this thread's queue, so the dialog's own message loop runs
    // Tick. The id is chosen by the system and needed again to stop the timer.
    timer_ = ::SetTimer(nullptr, 0, 50, &DialogDriver::Tick);
  }
  // Clearing act_ matters when no dialog came up: the act may hold references to the test's
  // locals, which must not outlive the driver.
  ~DialogDriver() {
    ::KillTimer(nullptr, timer_);
    act_ = nullptr;
  }
  DialogDriver(const DialogDriver&) = delete;
  DialogDriver& operator=(const DialogDriver&) = delete;
  // Outlives the driver, so tests read it after the prompt has returned. Nothing resets it: it is
  // the title of the last dialog acted on.
  static std::wstring seenTitle;

 private:
  static BOOL CALLBACK Find(HWND hwnd, LPARAM out) {
    wchar_t cls[32] = {};
    ::GetClassNameW(hwnd, cls, 32);
    // #32770 is the system's window class for dialogs. One that is not yet visible is passed over
    // and found on a later tick.
    if (::IsWindowVisible(hwnd) && std::wstring(cls) == L"#32770") {
      *reinterpret_cast<HWND*>(out) = hwnd;
      return FALSE;
    }
    return TRUE;
  }
  // Without a dialog it just returns, and the next tick looks again 50 ms later. Once the act has
  // run, act_ is empty and further ticks do nothing.
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    HWND dialog = nullptr;
    ::EnumThreadWindows(::GetCurrentThreadId(), &Find, reinterpret_cast<LPARAM>(&dialog));
    if (!dialog || !act_) return;
    wchar_t title[256] = {};
    ::GetWindowTextW(dialog, title, 256);
    seenTitle = title;
    // Taken out before it runs, so a tick that arrives while the act handles messages cannot run
    // it twice. A moved-from function need not be empty, hence the explicit null.
    auto act = std::move(act_);
    act_ = nullptr;
    act(dialog);
  }
  static std::function<void(HWND)> act_;
  UINT_PTR timer_ = 0;
};
std::function<void(HWND)> DialogDriver::act_;
std::wstring DialogDriver::seenTitle;

// Types a name into a file prompt and confirms it. Explorer-style prompts keep
// the name in a combo box (cmb13); older layouts in an edit field (edt1).
void ChooseName(HWND dialog, const std::wstring& name) {
  // Setting the text fails when the dialog has no such control, which is how the older layout is
  // recognised.
  if (!::SetDlgItemTextW(dialog, cmb13, name.c_str())) ::SetDlgItemTextW(dialog, edt1, name.c_str());
  ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

// Looks through all descendants for a window whose text is exactly this one. Text past 255
// characters is cut by the buffer and would not match.
bool HasChildText(HWND parent, const std::wstring& text) {
  struct Search {
    const std::wstring* text;
    bool found = false;
  } search{&text};
  ::EnumChildWindows(
      parent,
      [](HWND child, LPARAM p) -> BOOL {
        auto* s = reinterpret_cast<Search*>(p);
        wchar_t buffer[256] = {};
        ::GetWindowTextW(child, buffer, 256);
        if (*s->text == buffer) s->found = true;
        return !s->found;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

TEST(FilePrompt, FilterBecomesNulSeparatedPairs) {
  using namespace std::string_literals;
  // The expected values are string literals with the s suffix because they hold NULs, at which a
  // plain C string would end. "Icons|*.ico|Dangling" has a name without a pattern, so only the
  // first pair remains; an empty filter gives an empty string, not a lone terminator.
  const struct {
    const wchar_t* filter;
    std::wstring native;
  } cases[] = {
      {L"Programs|*.exe;*.lnk|All files|*.*", L"Programs\0*.exe;*.lnk\0All files\0*.*\0\0"s},
      {L"Icon files|*.ico", L"Icon files\0*.ico\0\0"s},
      {L"Icons|*.ico|Dangling", L"Icons\0*.ico\0\0"s},
      {L"", L""s},
  };
  for (const auto& c : cases) EXPECT_EQ(NativeFilter(c.filter), c.native) << c.filter;
}

TEST(FilePrompt, OpenReturnsTheChosenFileWhole) {
  test::TempDir dir;
  // A space, an umlaut and Japanese characters together: a cut at the space or a detour through a
  // one-language code page would change the name.
  const std::wstring file = dir.File(L"Pr\u00fcfung \u65e5\u672c.exe");
  test::WriteAll(file, "MZ");
  TFilePrompt prompt{L"Select file", L"Programs|*.exe;*.lnk|All files|*.*", L".exe", dir.path().wstring(), L""};
  std::optional<std::wstring> chosen;
  {
    // The block ends the driver as soon as the prompt returns, so its timer is gone before the
    // results are checked.
    DialogDriver driver([&](HWND d) { ChooseName(d, file); });
    chosen = PromptOpenFile(nullptr, prompt);
  }
  EXPECT_EQ(DialogDriver::seenTitle, L"Select file");
  ASSERT_TRUE(chosen);
  EXPECT_EQ(*chosen, file);

  {
    DialogDriver driver([](HWND d) { ::PostMessageW(d, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); });
    EXPECT_FALSE(PromptOpenFile(nullptr, prompt));
  }
}

TEST(FilePrompt, SaveAddsTheDefaultExtension) {
  test::TempDir dir;
  TFilePrompt prompt{L"Save launcher", L"Launchers|*.dvx|All files|*.*", L".dvx", dir.path().wstring(), L""};
  std::optional<std::wstring> chosen;
  {
    // Typed without an extension: "Werkzeuge" has to come back as "Werkzeuge.dvx".
    DialogDriver driver([&](HWND d) { ChooseName(d, dir.File(L"Werkzeuge")); });
    chosen = PromptSaveFile(nullptr, prompt);
  }
  ASSERT_TRUE(chosen);
  EXPECT_EQ(*chosen, dir.File(L"Werkzeuge.dvx"));
}

TEST(MessageDialogs, ConfirmationAnswersYesOrNo) {
  for (const int button : {IDYES, IDNO}) {
    bool headingApart = false;
    TModalResult answer = TModalResult::None;
    {
      DialogDriver driver([button, &headingApart](HWND d) {
        // The heading is read while the dialog is still up. The button press is posted, not sent,
        // so the dialog closes only after the act has returned.
        headingApart = HasChildText(d, L"Confirm removal");
        ::PostMessageW(d, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
      });
      answer = MessageDialog(nullptr, L"Confirm removal", L"Remove \"Editor\" from the launcher?",
                             TMsgDlgType::Confirmation, TMsgDlgButtons::YesNo);
    }
    EXPECT_EQ(DialogDriver::seenTitle, L"Confirm");  // the kind's title, untranslated here
    EXPECT_EQ(answer, button == IDYES ? TModalResult::Yes : TModalResult::No);
    // A task dialog shows the heading as its own main instruction.
    EXPECT_TRUE(headingApart);
  }
}

// The icon a dialog shows beside its text, as its icon control holds it.
HICON ShownIcon(HWND dialog) {
  HICON found = nullptr;
  ::EnumChildWindows(
      dialog,
      [](HWND child, LPARAM p) -> BOOL {
        wchar_t cls[16] = {};
        ::GetClassNameW(child, cls, 16);
        // The low style bits of a static control say what it shows. Those holding text are passed
        // over, and the search stops at the first that holds an icon; without one the result stays
        // null.
        if (_wcsicmp(cls, L"Static") != 0 || (::GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) != SS_ICON) return TRUE;
        *reinterpret_cast<HICON*>(p) = reinterpret_cast<HICON>(::SendMessageW(child, STM_GETICON, 0, 0));
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

// A question before a removal warns; a notice informs; an error is one.
TEST(MessageDialogs, EachKindShowsItsIcon) {
  struct Case {
    TMsgDlgType type;
    const wchar_t* icon;
    const wchar_t* name;
  };
  for (const Case c : {Case{TMsgDlgType::Confirmation, IDI_WARNING, L"warning"},
                       Case{TMsgDlgType::Warning, IDI_WARNING, L"warning"},
                       Case{TMsgDlgType::Information, IDI_INFORMATION, L"information"},
                       Case{TMsgDlgType::Error, IDI_ERROR, L"error"}}) {
    SCOPED_TRACE(static_cast<int>(c.type));
    HICON shown = nullptr;
    {
      // One act serves both button sets: IDNO answers the Yes/No question, IDOK the kinds that
      // have only an OK button.
      DialogDriver driver([&shown](HWND d) {
        shown = ShownIcon(d);
        ::PostMessageW(d, WM_COMMAND, MAKEWPARAM(IDNO, BN_CLICKED), 0);
        ::PostMessageW(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
      });
      (void)MessageDialog(nullptr, L"", L"Remove \"Editor\" from the launcher?", c.type,
                          c.type == TMsgDlgType::Confirmation ? TMsgDlgButtons::YesNo : TMsgDlgButtons::Ok);
    }
    ASSERT_NE(shown, nullptr);
    // System icons are shared, so loading the same one again gives the same handle and comparing
    // handles is enough.
    EXPECT_EQ(shown, ::LoadIconW(nullptr, c.icon)) << c.name;
  }
}

TEST(MessageDialogs, InformationWithAHeadingAnswersOk) {
  TModalResult answer = TModalResult::None;
  {
    DialogDriver driver([](HWND d) { ::PostMessageW(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); });
    answer = MessageDialog(nullptr, L"New launcher made", L"Its shortcut is on the desktop.",
                           TMsgDlgType::Information, TMsgDlgButtons::Ok);
  }
  EXPECT_EQ(DialogDriver::seenTitle, L"Information");
  EXPECT_EQ(answer, TModalResult::Ok);
}

TEST(MessageDialogs, StayOnTheWorkAreaBesideAPopupAtTheTaskbar) {
  // The launcher's popup sits against the taskbar: a dialog centred on it
  // would hang over the work area's edge, its buttons out of reach.
  RECT work{};
  ASSERT_TRUE(::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
  for (const bool atBottom : {true, false}) {
    // The popup is 50 high, so it touches the edge exactly: with a work area ending at 1040 it
    // spans 990 to 1040. The second round puts it against the top edge instead.
    const int top = atBottom ? work.bottom - 50 : work.top;
    HWND popup = ::CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, L"STATIC", L"", WS_POPUP | WS_VISIBLE,
                                   work.left + 100, top, 260, 50, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(popup);
    RECT shown{};
    {
      DialogDriver driver([&shown](HWND d) {
        ::GetWindowRect(d, &shown);
        ::PostMessageW(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
      });
      (void)MessageDialog(popup, L"New launcher made", L"Its shortcut is on the desktop.\r\nPin it to the taskbar.",
                          TMsgDlgType::Information, TMsgDlgButtons::Ok);
    }
    ::DestroyWindow(popup);
    // The rectangle stays all zero if the driver never met a dialog, and zeros could pass the edge
    // checks below.
    ASSERT_GT(shown.bottom, shown.top) << "no dialog seen";
    EXPECT_GE(shown.top, work.top) << atBottom;
    EXPECT_LE(shown.bottom, work.bottom) << atBottom;
    EXPECT_GE(shown.left, work.left) << atBottom;
    EXPECT_LE(shown.right, work.right) << atBottom;
  }
}

}  // namespace
}  // namespace dorvane
