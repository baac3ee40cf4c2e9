/*
 * Digests bytes, reads whole files with their identity, and cuts path texts into parts. TDigester
 * runs 32-byte blocks through four lanes and holds back an incomplete block until more bytes come
 * or Finish folds it in, so the digest does not depend on how the bytes were divided between Add
 * calls. FolderOf and FileNameOf follow the build's path rules, while FolderPart and ExtensionPart
 * take theirs as an argument.
 */
#include "platform/FileSystem.h"

#include <algorithm>
#include <cstring>

namespace dorvane {

namespace {
std::uint64_t Mix64(std::uint64_t x) {
  x ^= x >> 32;
  x *= 0xD6E8FEB86659FD93ull;
  x ^= x >> 32;
  x *= 0xD6E8FEB86659FD93ull;
  return x ^ (x >> 32);
}
}  // namespace

void TDigester::Block(const char* p) {
  for (int k = 0; k < 4; ++k) {
    std::uint64_t w;
    std::memcpy(&w, p + 8 * k, 8);
    std::uint64_t x = (lanes_[k] ^ w) * 0x9FB21C651E98DF25ull;
    // Multiplying carries a change only towards the high bits; the rotation brings those back down
    // for the next word.
    lanes_[k] = (x << 29) | (x >> 35);
  }
}

void TDigester::Add(std::string_view bytes) {
  size_ += bytes.size();
  // Bytes held back go first, to keep the order. After 40 bytes 8 are pending; 30 more fill that
  // block with 24 and leave 6.
  if (pendingSize_ > 0) {
    const std::size_t take = std::min(bytes.size(), sizeof pending_ - pendingSize_);
    std::memcpy(pending_ + pendingSize_, bytes.data(), take);
    pendingSize_ += take;
    bytes.remove_prefix(take);
    if (pendingSize_ < sizeof pending_) return;
    Block(pending_);
    pendingSize_ = 0;
  }
  std::size_t i = 0;
  for (; i + 32 <= bytes.size(); i += 32) Block(bytes.data() + i);
  pendingSize_ = bytes.size() - i;
  if (pendingSize_ > 0) std::memcpy(pending_, bytes.data() + i, pendingSize_);
}

TContentDigest TDigester::Finish() const {
  std::uint64_t tail[4] = {};
  if (pendingSize_ > 0) std::memcpy(tail, pending_, pendingSize_);
  // The size tells apart contents that differ only in trailing zeros, which the zero-filled tail
  // alone would not.
  std::uint64_t a = size_, b = ~size_;
  for (int k = 0; k < 4; ++k) {
    a = Mix64(a ^ lanes_[k] ^ tail[k]);
    b = Mix64(b + lanes_[k] + tail[k] + a);
  }
  return {a, b};
}

TContentDigest DigestOf(std::string_view bytes) {
  TDigester d;
  d.Add(bytes);
  return d.Finish();
}

std::optional<TContentDigest> DigestOfFile(TFileReader& file) {
  // Through one small buffer: the file may be tens of megabytes.
  std::string piece(64 * 1024, '\0');
  TDigester d;
  for (;;) {
    // Reading starts where the file stands, so a reader already used gives the digest of the rest.
    const std::optional<std::size_t> got = file.Read(piece.data(), piece.size());
    if (!got) return std::nullopt;
    if (*got == 0) break;
    d.Add(std::string_view(piece.data(), *got));
  }
  return d.Finish();
}

std::optional<TFileContent> ReadFileWithIdentity(const std::wstring& path) {
  TFileReader file(path);
  if (!file.IsOpen()) return std::nullopt;
  TFileContent content;
  content.identity = file.Identity();
  content.bytes.resize(static_cast<std::size_t>(content.identity.size));
  std::size_t have = 0;
  for (;;) {
    // The size at opening is just a first guess, as the file may have grown. A full buffer needs
    // room for one more read to see the end: 100 bytes grow to 65636, and the last resize cuts
    // them back.
    if (have == content.bytes.size()) content.bytes.resize(have + 65536);
    const std::optional<std::size_t> got = file.Read(content.bytes.data() + have, content.bytes.size() - have);
    if (!got) return std::nullopt;
    if (*got == 0) break;
    have += *got;
  }
  content.bytes.resize(have);
  return content;
}

std::wstring FolderOf(const std::wstring& path) {
  // i stands one past the character looked at, so the unsigned count stops at 0 and the cut keeps
  // the delimiter.
  for (std::size_t i = path.size(); i > 0; --i) {
    const wchar_t c = path[i - 1];
#ifdef _WIN32
    if (IsPathDelimiter(c) || c == L':') return path.substr(0, i);
#else
    if (IsPathDelimiter(c)) return path.substr(0, i);
#endif
  }
  return {};
}

std::wstring FileNameOf(const std::wstring& path) { return path.substr(FolderOf(path).size()); }

namespace {

// The style is chosen at run time, unlike in IsPathDelimiter, which the build fixes.
bool IsDelimiterIn(wchar_t c, PathStyle style) { return c == L'/' || (style == PathStyle::Windows && c == L'\\'); }
bool IsDelimiterOrDrive(wchar_t c, PathStyle style) {
  return IsDelimiterIn(c, style) || (style == PathStyle::Windows && c == L':');
}

// One past the last delimiter or drive colon; 0 when there is none.
std::size_t NameStart(std::wstring_view path, PathStyle style) {
  for (std::size_t i = path.size(); i > 0; --i)
    if (IsDelimiterOrDrive(path[i - 1], style)) return i;
  return 0;
}

}  // namespace

std::wstring FolderPart(std::wstring_view path, PathStyle style) {
  std::size_t end = NameStart(path, style);
  // A delimiter that ends the folder goes, unless the folder is a root
  // ("C:\", "\\") or the delimiter doubles another one.
  if (end > 1 && IsDelimiterIn(path[end - 1], style) && !IsDelimiterOrDrive(path[end - 2], style)) --end;
  return std::wstring(path.substr(0, end));
}

std::wstring ExtensionPart(std::wstring_view path, PathStyle style) {
  const std::size_t dot = path.rfind(L'.');
  // A dot in a folder name is no extension: in "a.b/c" the dot is at 1 and the name starts at 4.
  if (dot == std::wstring_view::npos || dot < NameStart(path, style)) return {};
  return std::wstring(path.substr(dot));
}

}  // namespace dorvane
