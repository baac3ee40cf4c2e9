// The window's colours follow the user's light or dark choice for apps: the
// choice is written where the system keeps it, in this test's own Wine
// prefix, and the list's pixels and the colours the edit fields are given are
// read back.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/Palette.h"
#include "windows/WindowTestUtil.h"

namespace dorvane::test {
namespace {

using R = TColorRole;

constexpr const wchar_t* kPersonalize = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr const wchar_t* kAppsUseLightTheme = L"AppsUseLightTheme";

std::optional<DWORD> ReadValue() {
  DWORD value = 0, size = sizeof(value);
  if (::RegGetValueW(HKEY_CURRENT_USER, kPersonalize, kAppsUseLightTheme, RRF_RT_REG_DWORD, nullptr, &value, &size) !=
      ERROR_SUCCESS)
    return std::nullopt;
  return value;
}

void WriteValue(std::optional<DWORD> value) {
  if (value) {
    HKEY key = nullptr;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, kPersonalize, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    ::RegCloseKey(key);
    ASSERT_EQ(::RegSetKeyValueW(HKEY_CURRENT_USER, kPersonalize, kAppsUseLightTheme, REG_DWORD, &*value, sizeof(*value)),
              ERROR_SUCCESS);
  } else {
    ::RegDeleteKeyValueW(HKEY_CURRENT_USER, kPersonalize, kAppsUseLightTheme);
  }
}

// The user's choice for the length of a test; what was there before comes back.
class AppsTheme {
 public:
  explicit AppsTheme(std::optional<DWORD> value) : before_(ReadValue()) { WriteValue(value); }
  ~AppsTheme() { WriteValue(before_); }
  void Set(std::optional<DWORD> value) { WriteValue(value); }

 private:
  std::optional<DWORD> before_;
};

COLORREF Ref(TColor c) { return RGB(c.r, c.g, c.b); }

TColor Sys(int index) {
  const COLORREF c = ::GetSysColor(index);
  return TColor{GetRValue(c), GetGValue(c), GetBValue(c)};
}

// The system's colours as this prefix has them, read here rather than
// through the window's code.
TSystemColors SystemColorsNow() {
  return TSystemColors{Sys(COLOR_WINDOW),   Sys(COLOR_WINDOWTEXT), Sys(COLOR_HIGHLIGHT), Sys(COLOR_HIGHLIGHTTEXT),
                       Sys(COLOR_GRAYTEXT), Sys(COLOR_BTNFACE),    Sys(COLOR_BTNTEXT)};
}

double Luminance(COLORREF c) { return (0.2126 * GetRValue(c) + 0.7152 * GetGValue(c) + 0.0722 * GetBValue(c)) / 255.0; }

const std::vector<EntrySpec> kEntries = {Entry("E1", "Alpha"), Entry("E2", "Beta"), Separator("E3"),
                                         Entry("E4", "Gamma")};

struct ControlColors {
  COLORREF text, back, brush;
};

// What the form tells a control to paint with, as the control asks for it.
ControlColors AskForm(HWND form, UINT message, HWND control) {
  HDC dc = ::CreateCompatibleDC(nullptr);
  const auto brush = reinterpret_cast<HBRUSH>(
      ::SendMessageW(form, message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control)));
  ControlColors colors{::GetTextColor(dc), ::GetBkColor(dc), CLR_INVALID};
  LOGBRUSH lb{};
  if (brush && ::GetObjectW(brush, sizeof(lb), &lb) == sizeof(lb)) colors.brush = lb.lbColor;
  ::DeleteDC(dc);
  return colors;
}

COLORREF PixelOf(HWND window, int x, int y) {
  HDC dc = ::GetDC(window);
  const COLORREF c = ::GetPixel(dc, x, y);
  ::ReleaseDC(window, dc);
  return c;
}

// Whether any pixel of a rectangle of a window has exactly this colour. The
// rectangle is copied at once: reading a screen pixel by pixel is slow.
bool HasPixel(HWND window, const RECT& r, COLORREF colour) {
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return false;
  void* bits = nullptr;
  UniqueGdiObject bitmap = MakeDibSection32(nullptr, w, -h, &bits);
  if (!bitmap) return false;
  HDC mem = ::CreateCompatibleDC(nullptr);
  HGDIOBJ old = ::SelectObject(mem, bitmap.get());
  HDC dc = ::GetDC(window);
  ::BitBlt(mem, 0, 0, w, h, dc, r.left, r.top, SRCCOPY);
  ::ReleaseDC(window, dc);
  ::GdiFlush();
  bool found = false;
  const auto* px = static_cast<const std::uint32_t*>(bits);
  // The DIB holds 0x00RRGGBB, a COLORREF 0x00BBGGRR.
  const std::uint32_t want = (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
  for (int i = 0; i < w * h && !found; ++i) found = (px[i] & 0xFFFFFFu) == want;
  ::SelectObject(mem, old);
  ::DeleteDC(mem);
  return found;
}

void ShowAndPaint(WindowFixture& w) {
  w.Form().Show();
  ::RedrawWindow(w.Form().Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  Pump();
}

TEST(DarkMode, TheListIsDrawnFromThePaletteOfTheUsersChoice) {
  struct Case {
    std::optional<DWORD> value;
    TColorMode mode;
  };
  for (const Case& c : {Case{1u, TColorMode::Light}, Case{0u, TColorMode::Dark}, Case{std::nullopt, TColorMode::Light}}) {
    SCOPED_TRACE(c.value ? static_cast<int>(*c.value) : -1);
    AppsTheme theme(c.value);
    WindowFixture w;
    ASSERT_TRUE(w.Open(kEntries));
    EXPECT_EQ(w.Form().Appearance().Mode(), c.mode);
    ShowAndPaint(w);
    const TPalette palette = PaletteFor(c.mode, SystemColorsNow());
    ASSERT_EQ(w.Form().ListBox.Selected(), 0);
    const RECT selected = w.Form().ListBox.RowRect(0), plain = w.Form().ListBox.RowRect(1),
               divider = w.Form().ListBox.RowRect(2);
    EXPECT_EQ(PixelOf(w.List(), selected.left + 1, selected.top + 1), Ref(palette[R::Selection]));
    EXPECT_EQ(PixelOf(w.List(), plain.left + 1, plain.top + 1), Ref(palette[R::Background]));
    // The titles are in the text colours: some pixel of each row has it.
    RECT text = plain;
    text.left += 44;
    EXPECT_TRUE(HasPixel(w.List(), text, Ref(palette[R::Text])));
    text = selected;
    text.left += 44;
    EXPECT_TRUE(HasPixel(w.List(), text, Ref(palette[R::SelectedText])));
    if (c.mode == TColorMode::Light) {
      // As the list has always looked without a theme: the system's window colour.
      EXPECT_EQ(PixelOf(w.List(), plain.left + 1, plain.top + 1), ::GetSysColor(COLOR_WINDOW));
    } else {
      EXPECT_LT(Luminance(PixelOf(w.List(), plain.left + 1, plain.top + 1)), 0.2);
      EXPECT_TRUE(HasPixel(w.List(), divider, Ref(palette[R::Separator])));
    }
  }
}

TEST(DarkMode, EditFieldsLabelsAndButtonsTakeTheirColoursFromThePalette) {
  for (const auto& [value, mode] : {std::pair{DWORD{1}, TColorMode::Light}, std::pair{DWORD{0}, TColorMode::Dark}}) {
    SCOPED_TRACE(static_cast<int>(value));
    AppsTheme theme(value);
    WindowFixture w;
    ASSERT_TRUE(w.Open(kEntries));
    BeginEdit(w.Form(), L"E1", emEdit);
    ShowAndPaint(w);
    const TPalette palette = PaletteFor(mode, SystemColorsNow());

    const ControlColors field = AskForm(w.Form().Handle(), WM_CTLCOLOREDIT, w.Form().Editor.ledTitle.Handle());
    EXPECT_EQ(field.text, Ref(palette[R::FieldText]));
    EXPECT_EQ(field.back, Ref(palette[R::Field]));
    EXPECT_EQ(field.brush, Ref(palette[R::Field]));
    const ControlColors label = AskForm(w.Form().Handle(), WM_CTLCOLORSTATIC, w.Form().Editor.ledTitle.LabelHandle());
    EXPECT_EQ(label.text, Ref(palette[R::BandText]));
    EXPECT_EQ(label.brush, Ref(palette[R::Band]));
    // The field itself shows it.
    EXPECT_EQ(PixelOf(w.Form().Editor.ledTitle.Handle(), 1, 1), Ref(palette[R::Field]));

    // The save button's tick shows in its glyph colour.
    RECT button{};
    ::GetClientRect(w.Form().Editor.btnSave.Handle(), &button);
    if (mode == TColorMode::Light) {
      EXPECT_EQ(field.brush, ::GetSysColor(COLOR_WINDOW));
      EXPECT_TRUE(HasPixel(w.Form().Editor.btnSave.Handle(), button, RGB(0, 160, 0)));
    } else {
      EXPECT_LT(Luminance(field.back), 0.2);
      EXPECT_GT(Luminance(field.text), 0.8);
      EXPECT_EQ(PixelOf(w.Form().Editor.btnSave.Handle(), 2, 2), Ref(palette[R::ButtonFace]));
      EXPECT_TRUE(HasPixel(w.Form().Editor.btnSave.Handle(), button, Ref(palette[R::CheckGlyph])));
      EXPECT_TRUE(HasPixel(w.Form().Editor.btnCancel.Handle(), button, Ref(palette[R::CrossGlyph])));
      // The band behind the controls.
      EXPECT_EQ(PixelOf(w.Form().Handle(), 2, w.Form().ClientHeight() - 2), Ref(palette[R::Band]));
    }
  }
}

TEST(DarkMode, AChangeOfTheChoiceWhileEditingRepaintsTheOpenEditorInTheNewColours) {
  AppsTheme theme(1u);
  WindowFixture w;
  ASSERT_TRUE(w.Open(kEntries));
  BeginEdit(w.Form(), L"E1", emEdit);
  ShowAndPaint(w);
  const TPalette light = PaletteFor(TColorMode::Light, SystemColorsNow());
  const TPalette dark = PaletteFor(TColorMode::Dark, SystemColorsNow());
  HWND form = w.Form().Handle(), title = w.Form().Editor.ledTitle.Handle();
  ASSERT_EQ(AskForm(form, WM_CTLCOLOREDIT, title).brush, Ref(light[R::Field]));

  struct Step {
    DWORD value;
    const TPalette& palette;
  };
  for (const Step& step : {Step{0, dark}, Step{1, light}}) {
    SCOPED_TRACE(static_cast<int>(step.value));
    theme.Set(step.value);
    ::SendMessageW(form, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"ImmersiveColorSet"));
    EXPECT_TRUE(w.Form().InEditMode());
    // Every part waits to be painted again.
    EXPECT_TRUE(::GetUpdateRect(title, nullptr, FALSE));
    EXPECT_TRUE(::GetUpdateRect(w.List(), nullptr, FALSE));
    EXPECT_TRUE(::GetUpdateRect(w.Form().Editor.btnSave.Handle(), nullptr, FALSE));
    Pump();
    ::UpdateWindow(form);
    const ControlColors field = AskForm(form, WM_CTLCOLOREDIT, title);
    EXPECT_EQ(field.brush, Ref(step.palette[R::Field]));
    EXPECT_EQ(field.text, Ref(step.palette[R::FieldText]));
    EXPECT_EQ(PixelOf(title, 1, 1), Ref(step.palette[R::Field]));
    const RECT plain = w.Form().ListBox.RowRect(1);
    EXPECT_EQ(PixelOf(w.List(), plain.left + 1, plain.top + 1), Ref(step.palette[R::Background]));
  }
}

TEST(DarkMode, OtherSettingChangesLeaveTheColoursAlone) {
  AppsTheme theme(1u);
  WindowFixture w;
  ASSERT_TRUE(w.Open(kEntries));
  ShowAndPaint(w);
  // The value changes, but the system has not said so yet: nothing is re-read.
  theme.Set(0u);
  ::SendMessageW(w.Form().Handle(), WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"Environment"));
  ::SendMessageW(w.Form().Handle(), WM_SETTINGCHANGE, SPI_SETWORKAREA, 0);
  EXPECT_EQ(w.Form().Appearance().Mode(), TColorMode::Light);
  // A change of the system colours re-reads everything.
  ::SendMessageW(w.Form().Handle(), WM_SYSCOLORCHANGE, 0, 0);
  EXPECT_EQ(w.Form().Appearance().Mode(), TColorMode::Dark);
}

}  // namespace
}  // namespace dorvane::test

namespace dorvane::test {
namespace {

// Keys for the context menu while its own message loop runs: the first item
// is chosen, or the menu is closed should it not take them.
int g_menuTicks = 0;
bool g_menuSeen = false;
void CALLBACK DriveMenu(HWND, UINT, UINT_PTR id, DWORD) {
  ++g_menuTicks;
  HWND menu = ::FindWindowW(L"#32768", nullptr);
  if (menu && ::IsWindowVisible(menu)) g_menuSeen = true;
  if (g_menuTicks == 2) {
    ::PostMessageW(::GetFocus(), WM_KEYDOWN, VK_DOWN, 0);
    ::PostMessageW(::GetFocus(), WM_KEYDOWN, VK_RETURN, 0);
  }
  if (g_menuTicks > 20) {
    ::KillTimer(nullptr, id);
    ::EndMenu();
  }
}

TEST(DarkMode, TheContextMenuOpensAndRunsItsCommandsInDarkMode) {
  // Where the system cannot make menus dark (Wine, older Windows) the menu
  // is the light one, and it works the same.
  AppsTheme theme(0u);
  WindowFixture w;
  ASSERT_TRUE(w.Open(kEntries));
  ShowAndPaint(w);
  ASSERT_EQ(w.Form().Appearance().Mode(), TColorMode::Dark);
  g_menuTicks = 0;
  g_menuSeen = false;
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 50, DriveMenu);
  ASSERT_NE(timer, 0u);
  const POINT at = w.RowCentre(0);
  POINT screen = at;
  ::ClientToScreen(w.List(), &screen);
  ::SendMessageW(w.List(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(w.List()), MAKELPARAM(screen.x, screen.y));
  ::KillTimer(nullptr, timer);
  Pump();
  EXPECT_TRUE(g_menuSeen);
  // The first item, "Add new item", opened the editor.
  EXPECT_TRUE(w.Form().InEditMode());
}

}  // namespace
}  // namespace dorvane::test
