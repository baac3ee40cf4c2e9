/*
 * Writes a launcher configuration as XML into a temporary folder, creates the main window on it,
 * and reads the outcome back from the list box, the native menus and the file itself. Each way of
 * opening ends in OpenAt, which sets the path that the file checks later parse. The row, menu and
 * edit helpers work on a live form, so a test has to open the window before it uses them.
 */
#include "windows/WindowTestUtil.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include <pugixml.hpp>

#include "catalogue/uCatalogue.h"
#include "i18n/Translation.h"
#include "platform/Text.h"
#include "toolkit/Application_win.h"

namespace dorvane::test {

EntrySpec Entry(std::string key, std::string caption, std::string command) {
  EntrySpec e;
  e.key = std::move(key);
  e.caption = std::move(caption);
  e.command = std::move(command);
  return e;
}

EntrySpec Separator(std::string key) {
  EntrySpec e;
  e.key = std::move(key);
  e.separator = true;
  return e;
}

std::vector<EntrySpec> NumberedRows(int count) {
  std::vector<EntrySpec> entries;
  for (int i = 0; i < count; ++i) {
    // Zero padding keeps key order equal to row order: E0002 sorts before E0010, where E2 would
    // sort after E10. This holds up to row 9999.
    char key[16];
    std::snprintf(key, sizeof key, "E%04d", i);
    entries.push_back(Entry(key, "Row " + std::to_string(i), "x.exe"));
  }
  return entries;
}

// Texts go in as given, without escaping, so a caller passes them ready for XML. An empty list
// writes no Launchers section at all.
std::string ConfigXml(const std::vector<EntrySpec>& entries) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<Configuration>\r\n";
  if (!entries.empty()) {
    xml += "<Launchers type=\"section\">\r\n";
    for (const auto& e : entries) {
      xml += "<" + e.key + " type=\"section\">";
      // A separator writes this one value; its other fields are ignored.
      if (e.separator) {
        xml += "<Separator type=\"boolean\">yes</Separator>";
      } else {
        xml += "<CommandLine type=\"text\">" + e.command + "</CommandLine>";
        if (!e.caption.empty()) xml += "<Caption type=\"text\">" + e.caption + "</Caption>";
        // Parameters and WorkingDir are written even when empty, unlike Caption and Icon, so a
        // test can tell an empty value from a missing one.
        xml += "<Parameters type=\"text\">" + e.parameters + "</Parameters>";
        xml += "<WorkingDir type=\"text\">" + e.folder + "</WorkingDir>";
        if (!e.iconHex.empty()) xml += "<Icon type=\"binary\">" + e.iconHex + "</Icon>";
      }
      xml += "</" + e.key + ">\r\n";
    }
    xml += "</Launchers>\r\n";
  }
  xml += "</Configuration>\r\n";
  return xml;
}

void Pump() { ProcessMessages(); }

WindowFixture::WindowFixture() {
  // A static initialiser runs once per process, so later fixtures skip the registration.
  static const bool once = [] {
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    ::InitCommonControlsEx(&icc);
    return true;
  }();
  (void)once;
  // No catalogues: every text shows as written.
  InitTranslation(dir_.File(L"no-locale"), L"en");
  // Only names the file; nothing is written there until OpenRaw.
  path_ = dir_.File(L"launcher.dvx");
}

namespace {

// Lists the menu depth first: a submenu's items follow their parent, one level deeper.
void SeeMenu(const TPopupMenu& menu, int depth, std::vector<MenuItemSeen>& seen) {
  int position = 0;
  for (const auto& item : menu.Items()) {
    wchar_t text[128] = {};
    // Built anew for each item because the call overwrites cch with the length of the text it
    // found.
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_STRING | MIIM_STATE | MIIM_FTYPE;
    info.dwTypeData = text;
    info.cch = 128;
    // Asks by position, so the position must advance for lines too, in step with Items().
    EXPECT_TRUE(::GetMenuItemInfoW(menu.Handle(), position++, TRUE, &info));
    MenuItemSeen one;
    one.name = item->IsLine ? L"" : item->Name();
    one.text = text;
    one.enabled = (info.fState & MFS_DISABLED) == 0;
    one.checked = (info.fState & MFS_CHECKED) != 0;
    one.radio = (info.fType & MFT_RADIOCHECK) != 0;
    one.depth = depth;
    seen.push_back(one);
    if (item->Submenu) SeeMenu(*item->Submenu, depth + 1, seen);
  }
}

}  // namespace

// Returns the menu as it stood before any choice took effect. An empty, unknown or greyed choice
// answers 0, which picks nothing.
std::vector<MenuItemSeen> OpenContextMenu(TfrmMain& form, const std::wstring& choose) {
  std::vector<MenuItemSeen> seen;
  SetPopupChooserForTesting([&](const TPopupMenu& menu, int, int) -> UINT {
    SeeMenu(menu, 0, seen);
    const TMenuItem* item = choose.empty() ? nullptr : menu.Find(choose);
    if (!item) return 0;
    // A greyed item cannot be chosen; by command, the state of an item in a
    // submenu is found too.
    if (::GetMenuState(menu.Handle(), item->Id(), MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED)) return 0;
    return item->Id();
  });
  ::SendMessageW(form.ListBox.Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(form.ListBox.Handle()),
                 MAKELPARAM(-1, -1));
  // The chooser refers to this function's locals, so it must be removed before they go.
  SetPopupChooserForTesting(nullptr);
  return seen;
}

// The result refers into the caller's vector and is valid only as long as that vector. A missing
// name fails the test without stopping it, so there must still be something to return.
const MenuItemSeen& ItemNamed(const std::vector<MenuItemSeen>& menu, const std::wstring& name) {
  static const MenuItemSeen none;
  for (const MenuItemSeen& item : menu)
    if (item.name == name) return item;
  ADD_FAILURE() << "the menu has no item " << ToUtf8(name);
  return none;
}

// An empty key starts a new entry, whatever the mode. Otherwise the row is selected first, since
// the command itself carries no row.
void BeginEdit(TfrmMain& form, const std::wstring& key, TEditMode mode) {
  if (key.empty()) {
    form.Presenter().Command(TCommandId::New);
    return;
  }
  for (int row = 0; row < form.Model().RowCount(); ++row) {
    if (form.Model().Row(row)->key != key) continue;
    form.ListBox.SetSelected(row);
    form.Presenter().Command(mode == emLike ? TCommandId::Like : TCommandId::Edit);
    return;
  }
  ADD_FAILURE() << "no row has the key";
}

// The form goes first, so that messages left over from its destruction are handled here while the
// folder, shell and prompts still exist, not in the next test.
WindowFixture::~WindowFixture() {
  form_.reset();
  Pump();
}

bool WindowFixture::Open(const std::vector<EntrySpec>& entries) { return OpenRaw(ConfigXml(entries)); }

bool WindowFixture::OpenRaw(const std::string& fileBytes) {
  WriteAll(path_, fileBytes);
  return OpenAt(path_);
}

bool WindowFixture::OpenAt(const std::wstring& path) {
  path_ = path;
  // On a second opening the new form is constructed before the old one is destroyed.
  form_ = std::make_unique<TfrmMain>(std::vector<std::wstring>{path_}, shell, prompts);
  const bool created = form_->Create();
  Pump();
  return created;
}

namespace {

// Changes ASCII letters only, so the order doesn't depend on the locale.
std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

}  // namespace

std::vector<std::string> WindowFixture::RowCaptions() {
  // As the list box shows them: a separator is a thin row; the others' texts
  // are what a screen reader reads, the titles.
  std::vector<std::string> out;
  // Covers the rows added so far; in a list longer than the screen the rest arrive after the first
  // paint.
  for (int i = 0; i < form_->ListBox.Count(); ++i)
    out.push_back(form_->ListBox.RowHeightAt(i) < form_->ListBox.ItemHeight() ? "S" : ToUtf8(form_->ListBox.Text(i)));
  return out;
}

namespace {

// The entries under Launchers, sorted by key as the list orders them (the
// tests' keys are ASCII).
std::vector<pugi::xml_node> FileEntries(const pugi::xml_document& doc) {
  // The nodes are handles into doc, which must outlive them. A missing section gives a null node
  // and so no entries.
  std::vector<pugi::xml_node> entries;
  for (pugi::xml_node e : doc.child("Configuration").child("Launchers").children())
    if (e.type() == pugi::node_element) entries.push_back(e);
  // Keys that differ only in case keep their file order.
  std::stable_sort(entries.begin(), entries.end(),
                   [](pugi::xml_node a, pugi::xml_node b) { return Lower(a.name()) < Lower(b.name()); });
  return entries;
}

bool LoadFile(const std::wstring& path, pugi::xml_document& doc) {
  const std::string bytes = ReadAll(path);
  // load_buffer parses its own copy, so bytes may go when this returns.
  return static_cast<bool>(doc.load_buffer(bytes.data(), bytes.size()));
}

}  // namespace

std::vector<std::string> WindowFixture::FileKeys() {
  pugi::xml_document doc;
  // No element can have this name, so a failed parse can't pass for an empty list.
  if (!LoadFile(path_, doc)) return {"<unreadable>"};
  std::vector<std::string> keys;
  for (pugi::xml_node e : FileEntries(doc)) keys.push_back(e.name());
  return keys;
}

// Nothing means that the file, the entry or the value is missing; an element without text gives an
// empty string. Names match by exact case.
std::optional<std::string> WindowFixture::FileValue(const std::string& key, const std::string& value) {
  pugi::xml_document doc;
  if (!LoadFile(path_, doc)) return std::nullopt;
  const pugi::xml_node node = doc.child("Configuration").child("Launchers").child(key.c_str()).child(value.c_str());
  if (!node) return std::nullopt;
  return std::string(node.text().get());
}

std::vector<std::uint8_t> WindowFixture::FileIcon(const std::string& key) {
  const std::optional<std::string> hex = FileValue(key, "Icon");
  std::vector<std::uint8_t> bytes;
  if (!hex) return bytes;
  const auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  // Holds the first digit of a pair, or -1 between pairs. "1F A0" gives 1 * 16 + 15 = 31, then
  // 160. A pair split by a line break still joins, and an odd last digit is dropped.
  int high = -1;
  for (char c : *hex) {
    const int d = digit(c);
    if (d < 0) continue;  // line breaks between runs of digits
    if (high < 0) {
      high = d;
    } else {
      bytes.push_back(static_cast<std::uint8_t>(high * 16 + d));
      high = -1;
    }
  }
  return bytes;
}

std::vector<std::string> WindowFixture::FileCaptions() {
  // Straight from the bytes, not through the store under test: "S" for a
  // separator, the key for an entry without a title.
  pugi::xml_document doc;
  if (!LoadFile(path_, doc)) return {"<unreadable>"};
  std::vector<std::string> out;
  for (pugi::xml_node e : FileEntries(doc)) {
    const pugi::xml_node caption = e.child("Caption");
    // A Caption that is present but empty gives "", not the key.
    out.push_back(std::string(e.child("Separator").text().get()) == "yes" ? "S"
                  : caption                                              ? caption.text().get()
                                                                         : e.name());
  }
  return out;
}

int WindowFixture::OpenLongListScrolledToItsMiddle(int below) {
  // Three screens at 40 pixels a row: a height of 1080 gives 27 * 3 = 81 rows, with row 40 on top.
  const int count = ::GetSystemMetrics(SM_CYSCREEN) / 40 * 3;
  if (!Open(NumberedRows(count))) return 0;
  form_->Show();
  Pump();
  const int top = count / 2;
  ::SendMessageW(List(), LB_SETTOPINDEX, static_cast<WPARAM>(top), 0);
  form_->ListBox.SetSelected(top + below);
  // Selecting a row can scroll the list, so the top is checked afterwards; a `below` that moves it
  // gives 0.
  return ::SendMessageW(List(), LB_GETTOPINDEX, 0, 0) == top ? count : 0;
}

// The point is in the same coordinates as RowRect.
POINT WindowFixture::RowCentre(int row) {
  const RECT r = form_->ListBox.RowRect(row);
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

}  // namespace dorvane::test
