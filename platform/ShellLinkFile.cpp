#include "platform/ShellLinkFile.h"

#include <cstdint>

namespace dorvane {

namespace {

// The layout of a shell link file, as Microsoft documents it: a header of
// 0x4C bytes, then (each when its flag is set) the target's item list, the
// link information, five counted strings, and last the extra data blocks.
constexpr std::size_t kHeaderSize = 0x4C;
constexpr std::size_t kFlagsAt = 0x14;
constexpr std::size_t kIconIndexAt = 0x38;
constexpr std::uint32_t kHasTargetIdList = 0x1;
constexpr std::uint32_t kHasLinkInfo = 0x2;
constexpr std::uint32_t kHasName = 0x4;
constexpr std::uint32_t kHasRelativePath = 0x8;
constexpr std::uint32_t kHasWorkingDir = 0x10;
constexpr std::uint32_t kHasArguments = 0x20;
constexpr std::uint32_t kHasIconLocation = 0x40;
constexpr std::uint32_t kIsUnicode = 0x80;
constexpr std::uint32_t kHasExpIcon = 0x4000;
constexpr std::uint32_t kIconEnvironmentBlock = 0xA0000007;
// The link class's id, {00021401-0000-0000-C000-000000000046}, as stored.
constexpr unsigned char kLinkClsid[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                          0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

std::uint32_t Read32(std::string_view b, std::size_t at) {
  return std::uint32_t(static_cast<unsigned char>(b[at])) | std::uint32_t(static_cast<unsigned char>(b[at + 1])) << 8 |
         std::uint32_t(static_cast<unsigned char>(b[at + 2])) << 16 |
         std::uint32_t(static_cast<unsigned char>(b[at + 3])) << 24;
}
std::uint16_t Read16(std::string_view b, std::size_t at) {
  return std::uint16_t(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}
void Put32(std::string& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
void Append16(std::string& b, std::uint16_t v) {
  b.push_back(static_cast<char>(v & 0xFF));
  b.push_back(static_cast<char>(v >> 8));
}

}  // namespace

std::optional<std::string> LinkWithIconLocation(std::string_view link, std::wstring_view iconPath, int index) {
  if (link.size() < kHeaderSize || Read32(link, 0) != kHeaderSize) return std::nullopt;
  for (std::size_t i = 0; i < 16; ++i)
    if (static_cast<unsigned char>(link[4 + i]) != kLinkClsid[i]) return std::nullopt;
  const std::uint32_t flags = Read32(link, kFlagsAt);
  if (!(flags & kIsUnicode)) return std::nullopt;

  std::size_t at = kHeaderSize;
  if (flags & kHasTargetIdList) {
    if (link.size() < at + 2) return std::nullopt;
    at += 2 + Read16(link, at);
  }
  if (flags & kHasLinkInfo) {
    if (link.size() < at + 4) return std::nullopt;
    const std::uint32_t size = Read32(link, at);
    if (size < 4) return std::nullopt;
    at += size;
  }
  // The counted strings before the icon's, then the icon's own.
  for (const std::uint32_t flag : {kHasName, kHasRelativePath, kHasWorkingDir, kHasArguments}) {
    if (!(flags & flag)) continue;
    if (link.size() < at + 2) return std::nullopt;
    at += 2 + 2 * std::size_t{Read16(link, at)};
  }
  if (link.size() < at) return std::nullopt;
  const std::size_t iconAt = at;
  if (flags & kHasIconLocation) {
    if (link.size() < at + 2) return std::nullopt;
    at += 2 + 2 * std::size_t{Read16(link, at)};
  }
  if (link.size() < at) return std::nullopt;
  const std::size_t extraAt = at;

  // The extra blocks, each its size first, to the terminal block of less
  // than four bytes; the icon location with variables is left out.
  std::string extra;
  for (std::size_t block = extraAt;;) {
    if (link.size() < block + 4) return std::nullopt;
    const std::uint32_t size = Read32(link, block);
    if (size < 4) {
      extra.append(link.substr(block));
      break;
    }
    if (size < 8 || link.size() - block < size) return std::nullopt;
    if (Read32(link, block + 4) != kIconEnvironmentBlock) extra.append(link.substr(block, size));
    block += size;
  }

  // The icon's string: UTF-16 code units, counted, without a terminator.
  std::u16string units;
  for (const wchar_t w : iconPath) {
    const auto cp = static_cast<std::uint32_t>(w);
    if (cp > 0xFFFF) {
      units.push_back(char16_t(0xD800 + ((cp - 0x10000) >> 10)));
      units.push_back(char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    } else {
      units.push_back(char16_t(cp));
    }
  }
  if (units.size() > 0xFFFF) return std::nullopt;
  std::string out(link.substr(0, iconAt));
  Append16(out, static_cast<std::uint16_t>(units.size()));
  for (const char16_t u : units) Append16(out, static_cast<std::uint16_t>(u));
  out += extra;
  Put32(out, kFlagsAt, (flags | kHasIconLocation) & ~kHasExpIcon);
  Put32(out, kIconIndexAt, static_cast<std::uint32_t>(index));
  return out;
}

}  // namespace dorvane
