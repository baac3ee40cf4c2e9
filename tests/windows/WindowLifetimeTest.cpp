// The window as the user meets it at start (keyboard, language) and the
// toolkit's lifetimes: handlers that throw, menus built and dropped at run time.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "i18n/Translation.h"
#include "platform/FileSystem.h"
#include "toolkit/Application_win.h"
#include "toolkit/Guard_win.h"
#include "toolkit/Menu_win.h"
#include "windows/WindowTestUtil.h"

namespace dorvane::test {
namespace {

// A key press as the message loop gets it: to whichever window has the focus.
void PressKey(UINT key) {
  HWND focus = ::GetFocus();
  ASSERT_NE(focus, nullptr);
  ::PostMessageW(focus, WM_KEYDOWN, key, 0);
  Pump();
}

// Every message sent to this thread's windows while it lives, in order:
// which window got it, and which message it was.
class SentMessages {
 public:
  SentMessages() {
    log_.clear();
    hook_ = ::SetWindowsHookExW(WH_CALLWNDPROC, Record, nullptr, ::GetCurrentThreadId());
  }
  ~SentMessages() { Stop(); }
  SentMessages(const SentMessages&) = delete;
  SentMessages& operator=(const SentMessages&) = delete;

  bool Hooked() const { return hook_ != nullptr; }
  void Stop() {
    if (hook_) ::UnhookWindowsHookEx(hook_);
    hook_ = nullptr;
  }
  // The windows that got `message`, in order.
  std::vector<HWND> Receivers(UINT message) const {
    std::vector<HWND> out;
    for (const auto& [hwnd, m] : log_)
      if (m == message) out.push_back(hwnd);
    return out;
  }
  int Count(HWND hwnd, UINT message) const {
    int n = 0;
    for (const auto& [h, m] : log_) n += (h == hwnd && m == message) ? 1 : 0;
    return n;
  }

 private:
  static LRESULT CALLBACK Record(int code, WPARAM wp, LPARAM lp) {
    const auto* m = reinterpret_cast<const CWPSTRUCT*>(lp);
    if (code == HC_ACTION) log_.emplace_back(m->hwnd, m->message);
    return ::CallNextHookEx(nullptr, code, wp, lp);
  }
  static inline std::vector<std::pair<HWND, UINT>> log_;
  HHOOK hook_ = nullptr;
};

TEST(WindowAtStart, TheListHasTheKeyboardWithTheFirstEntrySelected) {
  WindowFixture w;
  EntrySpec separator;
  separator.key = "E0";
  separator.separator = true;
  ASSERT_TRUE(w.Open({separator, Entry("E1", "A", "a.exe"), Entry("E2", "B", "b.exe"), Entry("E3", "C", "c.exe")}));
  w.Form().Show();
  Pump();
  EXPECT_EQ(::GetFocus(), w.List());
  EXPECT_EQ(w.Form().ListBox.Selected(), 1);  // the separator is passed over
  // The keyboard moves from there without opening anything; Enter opens.
  PressKey(VK_DOWN);
  EXPECT_EQ(w.Form().ListBox.Selected(), 2);
  EXPECT_TRUE(w.shell.launches.empty());
  PressKey(VK_RETURN);
  ASSERT_EQ(w.shell.launches.size(), 1u);
  EXPECT_EQ(w.shell.launches[0].file, L"b.exe");
  EXPECT_FALSE(w.Alive());
}

// The keyboard goes from the activation straight to the list: the form
// holding it first would cost a second change of focus at every start.
TEST(WindowAtStart, TheFormNeverHoldsTheKeyboardOnTheWayToTheList) {
  WindowFixture w;
  ASSERT_TRUE(w.Open({Entry("E1", "A", "a.exe"), Entry("E2", "B", "b.exe")}));
  SentMessages sent;
  ASSERT_TRUE(sent.Hooked());
  w.Form().Show();
  Pump();
  sent.Stop();
  EXPECT_EQ(::GetFocus(), w.List());
  EXPECT_EQ(sent.Receivers(WM_SETFOCUS), std::vector<HWND>{w.List()});
}

TEST(WindowAtStart, EnterOpensTheSelectedEntry) {
  WindowFixture w;
  ASSERT_TRUE(w.Open({Entry("E1", "A", "a.exe"), Entry("E2", "B", "b.exe")}));
  w.Form().Show();
  Pump();
  PressKey(VK_RETURN);
  ASSERT_EQ(w.shell.launches.size(), 1u);
  EXPECT_EQ(w.shell.launches[0].file, L"a.exe");
  EXPECT_FALSE(w.Alive());
}

TEST(WindowAtStart, EnterOnAnEmptyListOpensTheEditor) {
  WindowFixture w;
  ASSERT_TRUE(w.Open({}));
  w.Form().Show();
  Pump();
  PressKey(VK_RETURN);
  EXPECT_TRUE(w.shell.launches.empty());
  EXPECT_TRUE(w.Form().InEditMode());
}

TEST(WindowAtStart, RowsBeyondTheScreenFollowTheFirstPaint) {
  WindowFixture w;
  const int count = ::GetSystemMetrics(SM_CYVIRTUALSCREEN) / 40 + 30;
  ASSERT_TRUE(w.Open(NumberedRows(count)));
  // The list is as tall as every row from the start.
  EXPECT_EQ(w.Form().ListBox.Height(), count * 40 + 1);
  EXPECT_LT(w.Form().ListBox.Count(), count);
  w.Form().Show();
  ::UpdateWindow(w.List());
  Pump();
  ASSERT_EQ(w.Form().ListBox.Count(), count);
  const std::vector<std::string> rows = w.RowCaptions();
  EXPECT_EQ(rows.front(), "Row 0");
  EXPECT_EQ(rows.back(), "Row " + std::to_string(count - 1));
}

TEST(WindowLifetime, AnExceptionInAHandlerIsReportedAndTheProgramGoesOn) {
  WindowFixture w;
  ASSERT_TRUE(w.Open({Entry("E1", "A", "a.exe")}));
  w.Form().Show();
  Pump();
  // Once from a window procedure (a click on a row), once from the message
  // loop (a shortcut).
  w.Form().ListBox.OnClick = [] { throw std::runtime_error("the row broke"); };
  const POINT p{10, 10};
  ::SendMessageW(w.List(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
  ::SendMessageW(w.List(), WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
  w.Form().actHelp.OnExecute = [] { throw std::runtime_error("help broke"); };
  PressKey(VK_F1);
  EXPECT_TRUE(w.Alive());
  ASSERT_EQ(w.prompts.messages.size(), 2u);
  EXPECT_NE(w.prompts.messages[0].text.find(L"the row broke"), std::wstring::npos);
  EXPECT_NE(w.prompts.messages[1].text.find(L"help broke"), std::wstring::npos);
  EXPECT_EQ(w.prompts.messages[1].type, TMsgDlgType::Error);
  // And the window still works.
  w.Form().ListBox.OnClick = nullptr;
  ASSERT_TRUE(w.Form().actNew.Execute());
  EXPECT_TRUE(w.Form().InEditMode());
}

// The popup closes when it loses the activation, and closing it hides it,
// which takes the activation away: the close must not start again from
// inside the window's own destruction.
TEST(WindowLifetime, ClosingTheActivePopupClosesItOnce) {
  WindowFixture w;
  ASSERT_TRUE(w.Open({Entry("E1", "A", "a.exe")}));
  w.Form().Show();
  Pump();
  ASSERT_EQ(::GetActiveWindow(), w.Form().Handle());
  const HWND form = w.Form().Handle();
  SentMessages sent;
  ASSERT_TRUE(sent.Hooked());
  w.Form().Close();
  Pump();
  sent.Stop();
  EXPECT_FALSE(w.Alive());
  EXPECT_EQ(sent.Count(form, WM_CLOSE), 1);
  EXPECT_EQ(sent.Count(form, WM_DESTROY), 1);
}

TEST(WindowLifetime, AMenuBuiltAndDroppedAtRunTimeLeavesItsActionsWhole) {
  WindowFixture w;
  ASSERT_TRUE(w.Open({Entry("E1", "A", "a.exe")}));
  TAction& help = w.Form().actHelp;
  const std::size_t before = help.SubscriberCount();
  {
    TPopupMenu menu(L"langMenu", w.Form().Handle());
    TMenuItem& item = menu.AddAction(L"pmHelp2", help);
    EXPECT_EQ(help.SubscriberCount(), before + 1);
    help.SetEnabled(false);
    EXPECT_TRUE(::GetMenuState(menu.Handle(), item.Id(), MF_BYCOMMAND) & MF_GRAYED);
    help.SetEnabled(true);
    EXPECT_FALSE(::GetMenuState(menu.Handle(), item.Id(), MF_BYCOMMAND) & MF_GRAYED);
  }
  // The menu is gone: its item no longer listens, and changes reach no one.
  EXPECT_EQ(help.SubscriberCount(), before);
  help.SetCaption(L"Help!");
  help.SetEnabled(false);
  help.SetEnabled(true);
  // An item that outlives its action is cut off, not left dangling.
  TPopupMenu late(L"late", w.Form().Handle());
  {
    TAction temporary(L"actTemp", L"Main", L"Temp", 0, 0);
    late.AddAction(L"pmTemp", temporary);
    EXPECT_EQ(temporary.SubscriberCount(), 1u);
  }
  EXPECT_FALSE(late.Run(late.Find(L"pmTemp")->Id()));
  EXPECT_TRUE(w.Alive());
}

// The real start-up: the stored language is read from the launcher, the
// catalogues beside the program are listed, and the window comes up in German.
TEST(WindowAtStart, TheStoredLanguageTranslatesTheWholeWindow) {
  const std::wstring locale = FolderOf(ExecutablePath()) + L"locale";
  ASSERT_TRUE(FileExists(locale + L"\\de\\LC_MESSAGES\\default.mo")) << "catalogues are built beside the tests";
  WindowFixture w;
  InitTranslation(locale, L"en");
  std::string xml = ConfigXml({Entry("E1", "A", "a.exe")});
  xml.insert(xml.find("</Configuration>"), "<Options type=\"section\"><language type=\"text\">de</language></Options>\r\n");
  ASSERT_TRUE(w.OpenRaw(xml));
  EXPECT_EQ(CurrentLanguage(), L"de");
  TfrmMain& f = w.Form();
  EXPECT_EQ(WindowText(f.Handle()), L"Dorvane");
  EXPECT_EQ(f.actNew.Caption(), L"Neues Element hinzuf\u00fcgen");
  EXPECT_EQ(f.actDelete.Caption(), L"Element entfernen");
  EXPECT_EQ(f.actSeparator.Caption(), L"Trennlinie hinzuf\u00fcgen");
  EXPECT_EQ(f.actLanguage.Caption(), L"Sprache ausw\u00e4hlen");
  EXPECT_EQ(ItemNamed(OpenContextMenu(f), L"pmEdititem").text, L"Element bearbeiten");

  // Edit mode in German: labels and hints.
  (void)f.actEdit.Execute();  // nothing selected: nothing happens
  f.ListBox.SetSelected(0);
  ASSERT_TRUE(f.actEdit.Execute());
  ASSERT_TRUE(f.InEditMode());
  EXPECT_EQ(WindowText(f.Editor.ledTitle.LabelHandle()), L"Titel");
  EXPECT_EQ(WindowText(f.Editor.ledExec.LabelHandle()), L"Datei \u00f6ffnen/starten");
  EXPECT_EQ(WindowText(f.Editor.ledFolder.LabelHandle()), L"Arbeitsordner");
  EXPECT_EQ(f.Editor.ledExec.Hint(), L"Zum Beginnen eine Datei hierher ziehen");
  EXPECT_EQ(f.Editor.btnSave.Hint(), L"\u00c4nderungen speichern");
  EXPECT_EQ(f.Editor.imgIcon.Hint(), L"Klicken, um das Symbol zu \u00e4ndern");
  EXPECT_EQ(f.Editor.ledTitle.Text(), L"A");
  InitTranslation(w.Path() + L".no-locale", L"en");
}

}  // namespace
}  // namespace dorvane::test
