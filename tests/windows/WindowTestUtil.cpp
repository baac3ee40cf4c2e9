#include "windows/WindowTestUtil.h"

#include <commctrl.h>

#include <cstdio>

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
    char key[16];
    std::snprintf(key, sizeof key, "E%04d", i);
    entries.push_back(Entry(key, "Row " + std::to_string(i), "x.exe"));
  }
  return entries;
}

std::string ConfigXml(const std::vector<EntrySpec>& entries) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<Configuration>\r\n";
  if (!entries.empty()) {
    xml += "<Launchers type=\"section\">\r\n";
    for (const auto& e : entries) {
      xml += "<" + e.key + " type=\"section\">";
      if (e.separator) {
        xml += "<Separator type=\"boolean\">yes</Separator>";
      } else {
        xml += "<CommandLine type=\"text\">" + e.command + "</CommandLine>";
        if (!e.caption.empty()) xml += "<Caption type=\"text\">" + e.caption + "</Caption>";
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
  static const bool once = [] {
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    ::InitCommonControlsEx(&icc);
    return true;
  }();
  (void)once;
  // No catalogues: every text shows as written.
  InitTranslation(dir_.File(L"no-locale"), L"en");
  path_ = dir_.File(L"launcher.dvx");
}

WindowFixture::~WindowFixture() {
  form_.reset();
  Pump();
}

bool WindowFixture::Open(const std::vector<EntrySpec>& entries) { return OpenRaw(ConfigXml(entries)); }

bool WindowFixture::OpenRaw(const std::string& fileBytes) {
  WriteAll(path_, fileBytes);
  form_ = std::make_unique<TfrmMain>(std::vector<std::wstring>{path_}, shell, prompts);
  const bool created = form_->Create();
  Pump();
  return created;
}

namespace {

std::vector<std::string> CaptionsOf(TXMLConfig& store, const std::vector<std::wstring>& keys) {
  std::vector<std::string> out;
  for (const auto& key : keys)
    out.push_back(IsSeparator(store, key) ? "S" : ToUtf8(ReadEntryCaption(store, key, key)));
  return out;
}

}  // namespace

std::vector<std::string> WindowFixture::RowCaptions() {
  // The rows' texts are what a screen reader reads: the titles.
  std::vector<std::string> out;
  for (int i = 0; i < form_->ListBox.Count(); ++i)
    out.push_back(form_->Model().IsSeparatorRow(i) ? "S" : ToUtf8(form_->ListBox.Text(i)));
  return out;
}

std::vector<std::string> WindowFixture::FileCaptions() {
  TXMLConfig store(path_, true);
  return CaptionsOf(store, ListEntries(store));
}

int WindowFixture::OpenLongListScrolledToItsMiddle(int below) {
  const int count = ::GetSystemMetrics(SM_CYSCREEN) / 40 * 3;
  if (!Open(NumberedRows(count))) return 0;
  form_->Show();
  Pump();
  const int top = count / 2;
  ::SendMessageW(List(), LB_SETTOPINDEX, static_cast<WPARAM>(top), 0);
  form_->ListBox.SetSelected(top + below);
  return ::SendMessageW(List(), LB_GETTOPINDEX, 0, 0) == top ? count : 0;
}

POINT WindowFixture::RowCentre(int row) {
  const RECT r = form_->ListBox.RowRect(row);
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

}  // namespace dorvane::test
