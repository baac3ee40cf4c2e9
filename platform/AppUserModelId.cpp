#include "platform/AppUserModelId.h"

#include <cstdint>
#include <vector>

namespace dorvane {
namespace {

constexpr std::wstring_view kIdPrefix = L"Dorvane.Launcher.";

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// Takes the wide character's value as a parameter so that the check compiles
// without a warning where wchar_t has 16 bits and cannot exceed the plane.
bool InFirstPlane(std::uint32_t cp) { return cp <= 0xFFFF; }

// Simple (one-to-one) upper-case mapping of one UTF-16 unit.
char16_t UpperUnit(char16_t c) {
  auto pairEvenUpper = [](char16_t u) { return char16_t(u & ~1u); };  // lower is the odd one
  auto pairOddUpper = [](char16_t u) { return char16_t((u & 1u) ? u : u - 1); };
  if (c < 0x80) return (c >= u'a' && c <= u'z') ? char16_t(c - 0x20) : c;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return char16_t(c - 0x20);
  if (c == 0xFF) return 0x178;
  if ((c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
    return pairEvenUpper(c);
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return pairOddUpper(c);
  if ((c >= 0x3B1 && c <= 0x3C1) || (c >= 0x3C3 && c <= 0x3CB)) return char16_t(c - 0x20);
  if (c == 0x3C2) return 0x3A3;  // final sigma
  if (c == 0x3AC) return 0x386;
  if (c >= 0x3AD && c <= 0x3AF) return char16_t(c - 0x25);
  if (c == 0x3CC) return 0x38C;
  if (c == 0x3CD || c == 0x3CE) return char16_t(c - 0x3F);
  if (c >= 0x430 && c <= 0x44F) return char16_t(c - 0x20);
  if (c >= 0x450 && c <= 0x45F) return char16_t(c - 0x50);
  if ((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF) || (c >= 0x4D0 && c <= 0x52F))
    return pairEvenUpper(c);
  if (c >= 0x4C1 && c <= 0x4CE) return pairOddUpper(c);
  if (c == 0x4CF) return 0x4C0;
  if (c >= 0x561 && c <= 0x586) return char16_t(c - 0x30);
  if (c >= 0xFF41 && c <= 0xFF5A) return char16_t(c - 0x20);
  return c;
}

// The text as UTF-16 code units whatever the width of wchar_t, so that the
// same file gives the same ID natively and on Windows.
std::u16string ToUtf16Units(std::wstring_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (const wchar_t w : text) {
    const auto cp = static_cast<std::uint32_t>(w);
    if (!InFirstPlane(cp) && cp <= 0x10FFFF) {
      out.push_back(char16_t(0xD800 + ((cp - 0x10000) >> 10)));
      out.push_back(char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    } else {
      out.push_back(char16_t(cp & 0xFFFF));
    }
  }
  return out;
}

std::uint64_t Fnv1a64(const std::u16string& units) {
  std::uint64_t hash = 0xCBF29CE484222325ull;
  for (const char16_t u : units) {
    for (const unsigned byte : {unsigned(u & 0xFF), unsigned(u >> 8)}) {
      hash ^= byte;
      hash *= 0x100000001B3ull;
    }
  }
  return hash;
}

}  // namespace

std::wstring NormalizePathForId(std::wstring_view path) {
  // Long-path and device prefixes name the same file as the plain path.
  if (path.size() >= 8 && IsSeparator(path[0]) && IsSeparator(path[1]) && path[2] == L'?' &&
      IsSeparator(path[3]) && (path.substr(4, 3) == L"UNC" || path.substr(4, 3) == L"unc") &&
      IsSeparator(path[7])) {
    return NormalizePathForId(std::wstring(L"\\\\") + std::wstring(path.substr(8)));
  }
  if (path.size() >= 4 && IsSeparator(path[0]) && IsSeparator(path[1]) && (path[2] == L'?' || path[2] == L'.') &&
      IsSeparator(path[3])) {
    path.remove_prefix(4);
  }

  std::wstring root;
  std::size_t pos = 0;
  if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
    root = L"\\\\";  // UNC: \\server\share\...
    pos = 2;
  } else if (path.size() >= 2 && path[1] == L':') {
    root = path.substr(0, 2);
    pos = 2;
    if (pos < path.size() && IsSeparator(path[pos])) root += L'\\';
  } else if (!path.empty() && IsSeparator(path[0])) {
    root = L"\\";
  }

  std::vector<std::wstring_view> segments;
  while (pos <= path.size()) {
    std::size_t end = pos;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    const std::wstring_view segment = path.substr(pos, end - pos);
    if (segment == L"..") {
      if (!segments.empty()) segments.pop_back();
    } else if (!segment.empty() && segment != L".") {
      segments.push_back(segment);
    }
    pos = end + 1;
  }
  // Windows drops trailing dots and blanks of the name it opens: "Work.dvx."
  // and "Work.dvx " are the file Work.dvx.
  if (!segments.empty()) {
    std::wstring_view& last = segments.back();
    while (!last.empty() && (last.back() == L'.' || last.back() == L' ')) last.remove_suffix(1);
    if (last.empty()) segments.pop_back();
  }

  std::wstring out = root;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    if (i > 0) out += L'\\';
    out += segments[i];
  }
  for (wchar_t& c : out) {
    if (!InFirstPlane(static_cast<std::uint32_t>(c))) continue;  // no case outside it
    c = static_cast<wchar_t>(UpperUnit(static_cast<char16_t>(c)));
  }
  return out;
}

std::wstring AppUserModelIdFor(const std::wstring& configPath) {
  const std::uint64_t hash = Fnv1a64(ToUtf16Units(NormalizePathForId(configPath)));
  std::wstring id(kIdPrefix);
  for (int shift = 60; shift >= 0; shift -= 4) id += L"0123456789ABCDEF"[(hash >> shift) & 0xF];
  return id;
}

}  // namespace dorvane
