#include <windows.h>

#include <cstdlib>
#include <string>

#include "platform/Charset.h"

namespace dorvane {

struct TCharset::Impl {
  UINT codePage = 0;
};

namespace {

struct NamedCodePage {
  const char* name;
  UINT codePage;
};

// IANA names (and the aliases editors write) of the code pages Windows has.
// Names of the form windows-N, cpN, ibmN and x-cpN are read as code page N.
constexpr NamedCodePage kCodePages[] = {
    {"iso-8859-2", 28592},   {"iso-8859-3", 28593},   {"iso-8859-4", 28594},   {"iso-8859-5", 28595},
    {"iso-8859-6", 28596},   {"iso-8859-7", 28597},   {"iso-8859-8", 28598},   {"iso-8859-9", 28599},
    {"iso-8859-13", 28603},  {"iso-8859-15", 28605},  {"latin2", 28592},       {"latin-9", 28605},
    {"shift_jis", 932},      {"sjis", 932},           {"ms_kanji", 932},       {"csshiftjis", 932},
    {"windows-31j", 932},    {"euc-jp", 20932},       {"gb2312", 936},         {"gbk", 936},
    {"gb18030", 54936},      {"big5", 950},           {"euc-kr", 949},         {"ks_c_5601-1987", 949},
    {"koi8-r", 20866},       {"koi8-u", 21866},       {"macintosh", 10000},    {"tis-620", 874},
    {"iso-2022-jp", 50220},  {"us-ascii", 20127},     {"iso-8859-1", 28591},
};

std::string Lower(std::string_view s) {
  std::string out;
  for (char c : s) out += (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
  return out;
}

UINT CodePageOf(std::string_view ianaName) {
  const std::string n = Lower(ianaName);
  for (const auto& e : kCodePages)
    if (n == e.name) return e.codePage;
  // The "iso_8859-5" spelling of the same names.
  if (n.rfind("iso_8859-", 0) == 0) return CodePageOf("iso-8859-" + n.substr(9));
  for (const char* prefix : {"windows-", "cp", "ibm", "x-cp"}) {
    const std::string p(prefix);
    if (n.size() > p.size() && n.compare(0, p.size(), p) == 0 &&
        n.find_first_not_of("0123456789", p.size()) == std::string::npos && n.size() - p.size() <= 5)
      return static_cast<UINT>(std::strtoul(n.c_str() + p.size(), nullptr, 10));
  }
  return 0;
}

bool ToWide(UINT codePage, std::string_view bytes, std::wstring& wide) {
  wide.clear();
  if (bytes.empty()) return true;
  // Some code pages refuse the flag; for them the round trip in Holds() and
  // the check of every saved file stand in for it.
  DWORD flags = MB_ERR_INVALID_CHARS;
  int n = ::MultiByteToWideChar(codePage, flags, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  if (n == 0 && ::GetLastError() == ERROR_INVALID_FLAGS) {
    flags = 0;
    n = ::MultiByteToWideChar(codePage, flags, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  }
  if (n <= 0) return false;
  wide.resize(static_cast<std::size_t>(n));
  return ::MultiByteToWideChar(codePage, flags, bytes.data(), static_cast<int>(bytes.size()), wide.data(), n) == n;
}

}  // namespace

TCharset::TCharset(std::string name, std::unique_ptr<Impl> impl) : name_(std::move(name)), impl_(std::move(impl)) {}
TCharset::~TCharset() = default;

std::shared_ptr<TCharset> TCharset::Open(std::string_view name) {
  const UINT cp = CodePageOf(name);
  // UTF-7 and UTF-8 are no 8-bit charsets, and the store reads UTF-8 itself.
  if (cp == 0 || cp == CP_UTF7 || cp == CP_UTF8 || !::IsValidCodePage(cp)) return nullptr;
  auto impl = std::make_unique<Impl>();
  impl->codePage = cp;
  return std::shared_ptr<TCharset>(new TCharset(std::string(name), std::move(impl)));
}

bool TCharset::DecodeAll(std::string_view bytes, std::string& utf8) const {
  std::wstring wide;
  if (bytes.size() > 0x7FFFFFFF || !ToWide(impl_->codePage, bytes, wide)) return false;
  utf8.clear();
  utf8.reserve(wide.size());
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr,
                                      nullptr);
  if (n < 0 || (n == 0 && !wide.empty())) return false;
  utf8.resize(static_cast<std::size_t>(n));
  return wide.empty() || ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(),
                                               n, nullptr, nullptr) == n;
}

bool TCharset::Encode(std::string_view utf8, std::string& bytes) const {
  bytes.clear();
  if (utf8.empty()) return true;
  std::wstring wide;
  if (utf8.size() > 0x7FFFFFFF || !ToWide(CP_UTF8, utf8, wide)) return false;
  const UINT cp = impl_->codePage;
  BOOL usedDefault = FALSE;
  DWORD flags = WC_NO_BEST_FIT_CHARS;
  BOOL* used = &usedDefault;
  int n = ::WideCharToMultiByte(cp, flags, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, used);
  if (n == 0 && (::GetLastError() == ERROR_INVALID_FLAGS || ::GetLastError() == ERROR_INVALID_PARAMETER)) {
    flags = 0;
    used = nullptr;
    n = ::WideCharToMultiByte(cp, flags, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, used);
  }
  if (n <= 0 || usedDefault) return false;
  bytes.resize(static_cast<std::size_t>(n));
  if (::WideCharToMultiByte(cp, flags, wide.data(), static_cast<int>(wide.size()), bytes.data(), n, nullptr, used) !=
          n ||
      usedDefault)
    return false;
  // Without the flag a missing character may have become a look-alike:
  // only a text that reads back as itself counts.
  if (!used) {
    std::string back;
    if (!DecodeAll(bytes, back) || back != utf8) return false;
  }
  return true;
}

}  // namespace dorvane
