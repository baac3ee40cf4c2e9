#include "platform/FileSystem.h"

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

void TDigester::Word(std::uint64_t w) {
  // Two independent multiply-rotate lanes over 8-byte words: fast enough to
  // run over a large launcher on every save that needs it.
  a_ = (a_ ^ w) * 0x9FB21C651E98DF25ull;
  a_ = (a_ << 29) | (a_ >> 35);
  b_ = (b_ + w) * 0xFF51AFD7ED558CCDull;
  b_ = (b_ << 37) | (b_ >> 27);
}

void TDigester::Add(std::string_view bytes) {
  size_ += bytes.size();
  while (pendingSize_ > 0 && pendingSize_ < 8 && !bytes.empty()) {
    pending_[pendingSize_++] = bytes.front();
    bytes.remove_prefix(1);
  }
  if (pendingSize_ == 8) {
    std::uint64_t w;
    std::memcpy(&w, pending_, 8);
    Word(w);
    pendingSize_ = 0;
  }
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, bytes.data() + i, 8);
    Word(w);
  }
  for (; i < bytes.size(); ++i) pending_[pendingSize_++] = bytes[i];
}

TContentDigest TDigester::Finish() const {
  std::uint64_t tail = 0;
  if (pendingSize_ > 0) std::memcpy(&tail, pending_, pendingSize_);
  const std::uint64_t a = Mix64(a_ ^ size_ ^ tail);
  const std::uint64_t b = Mix64(b_ + size_ + tail + a);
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
  if (dot == std::wstring_view::npos || dot < NameStart(path, style)) return {};
  return std::wstring(path.substr(dot));
}

}  // namespace dorvane
