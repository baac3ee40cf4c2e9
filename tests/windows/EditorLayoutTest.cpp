// The editor's labels in every shipped language, at 96 and 144 DPI: each
// label holds its whole text and runs into no other control.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "i18n/Translation.h"
#include "platform/FileSystem.h"
#include "platform/Text.h"
#include "portable/I18nTestUtil.h"
#include "windows/WindowTestUtil.h"

namespace dorvane::test {
namespace {

// The catalogues msgfmt built beside the test program, one folder a language.
std::wstring BuiltLocaleFolder() { return FolderOf(ExecutablePath()) + L"locale"; }

// A folder counts only if it holds a compiled catalogue. The order is whatever the file system
// gives.
std::vector<std::wstring> ShippedLanguages() {
  std::vector<std::wstring> codes;
  for (const auto& e : std::filesystem::directory_iterator(BuiltLocaleFolder()))
    if (std::filesystem::exists(e.path() / "LC_MESSAGES" / "default.mo")) codes.push_back(e.path().filename().wstring());
  return codes;
}

// Puts the language choice just before the closing tag, as the configuration's last section. The
// tag has to be in the text: without it the insert throws.
std::string WithLanguage(const std::vector<EntrySpec>& entries, const std::wstring& code) {
  std::string xml = ConfigXml(entries);
  xml.insert(xml.find("</Configuration>"),
             "<Options type=\"section\"><language type=\"text\">" + ToUtf8(code) + "</language></Options>\r\n");
  return xml;
}

// Where a window is in its parent's client area.
RECT PlaceOf(HWND child) {
  // Both corners are converted as two points. Results can be compared only between windows of the
  // same parent.
  RECT r{};
  ::GetWindowRect(child, &r);
  ::MapWindowPoints(nullptr, ::GetParent(child), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// The size of a window's text in the font it shows it with, measured here.
SIZE ShownTextSize(HWND window) {
  const std::wstring text = WindowText(window);
  HDC dc = ::GetDC(window);
  // A fresh DC carries the system's default font, so the window's own is selected before
  // measuring. It belongs to the window and is therefore swapped out again, not deleted.
  const HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(window, WM_GETFONT, 0, 0)));
  SIZE size{};
  ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  ::SelectObject(dc, old);
  ::ReleaseDC(window, dc);
  return size;
}

TEST(EditorLayout, EveryLabelFitsItsTextAndLeavesTheFieldsFreeInEveryLanguage) {
  // Checked for number first: with no catalogues found, the loop below would pass without testing
  // anything.
  const std::vector<std::wstring> languages = ShippedLanguages();
  // German, Japanese and Russian have the longest "Icon"; the rest must hold too.
  ASSERT_GE(languages.size(), 11u);
  TranslationReset reset;
  for (const std::wstring& code : languages) {
    for (const int dpi : {96, 144}) {
      SCOPED_TRACE(ToUtf8(code) + " at " + std::to_string(dpi));
      WindowFixture w;
      // Each round starts from English, so another current language after opening shows that the
      // configuration's choice was taken.
      InitTranslation(BuiltLocaleFolder(), L"en");
      ASSERT_TRUE(w.OpenRaw(WithLanguage({Entry("E1", "A")}, code)));
      ASSERT_EQ(CurrentLanguage(), code);
      TfrmMain& f = w.Form();
      if (dpi != 96) {
        RECT suggested = f.BoundsRect();
        // Multiplies before dividing, as 144 / 96 alone would be 1 in whole numbers. A width of
        // 400 becomes 600; the top left corner stays.
        suggested.right = suggested.left + (suggested.right - suggested.left) * dpi / 96;
        suggested.bottom = suggested.top + (suggested.bottom - suggested.top) * dpi / 96;
        ::SendMessageW(f.Handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
        Pump();
        // Without this the 144 round could measure the 96 DPI layout a second time and pass.
        ASSERT_EQ(f.Dpi(), dpi);
      }
      // Opened only after the DPI change, so the editor is laid out at the new scale.
      BeginEdit(f, L"", emNew);
      Pump();
      // A labelled field is two windows: LabelHandle gives its caption, checked here, and Handle
      // the field itself, listed among the others.
      const std::vector<std::pair<const char*, HWND>> labels = {{"Label1", f.Editor.Label1.Handle()},
                                                                {"ledTitle", f.Editor.ledTitle.LabelHandle()},
                                                                {"ledExec", f.Editor.ledExec.LabelHandle()},
                                                                {"ledParams", f.Editor.ledParams.LabelHandle()},
                                                                {"ledFolder", f.Editor.ledFolder.LabelHandle()}};
      const std::vector<std::pair<const char*, HWND>> others = {
          {"ledTitle", f.Editor.ledTitle.Handle()}, {"ledExec", f.Editor.ledExec.Handle()},     {"sbExec", f.Editor.sbExec.Handle()},
          {"ledParams", f.Editor.ledParams.Handle()}, {"sbParams", f.Editor.sbParams.Handle()}, {"ledFolder", f.Editor.ledFolder.Handle()},
          {"imgIcon", f.Editor.imgIcon.Handle()},   {"btnSave", f.Editor.btnSave.Handle()},     {"btnCancel", f.Editor.btnCancel.Handle()},
          {"ListBox", f.ListBox.Handle()}};
      RECT client{};
      ::GetClientRect(f.Handle(), &client);
      for (const auto& [name, label] : labels) {
        SCOPED_TRACE(name);
        ASSERT_NE(label, nullptr);
        ASSERT_FALSE(WindowText(label).empty());
        const RECT place = PlaceOf(label);
        const SIZE text = ShownTextSize(label);
        // Equal sizes pass: a label may be exactly as wide as its text.
        EXPECT_LE(text.cx, place.right - place.left) << ToUtf8(WindowText(label));
        EXPECT_LE(text.cy, place.bottom - place.top) << ToUtf8(WindowText(label));
        RECT inside{};
        ::IntersectRect(&inside, &place, &client);
        // The part inside the client area equals the whole label only if nothing sticks out on any
        // side.
        EXPECT_TRUE(::EqualRect(&inside, &place)) << "outside the window";
        for (const auto& [otherName, other] : others) {
          RECT overlap{};
          const RECT there = PlaceOf(other);
          // Touching is allowed: a label ending at x = 80 and a field starting at 80 share no
          // pixel, as the right edge is exclusive.
          EXPECT_FALSE(::IntersectRect(&overlap, &place, &there)) << "runs into " << otherName;
        }
        for (const auto& [otherName, other] : labels) {
          // A label would always overlap itself.
          if (other == label) continue;
          RECT overlap{};
          const RECT there = PlaceOf(other);
          EXPECT_FALSE(::IntersectRect(&overlap, &place, &there)) << "runs into the label of " << otherName;
        }
      }
    }
  }
}

}  // namespace
}  // namespace dorvane::test
