#include "i18n/MoFile.h"

#include <algorithm>
#include <cstdint>

#include "platform/Text.h"

namespace dorvane {
namespace {

constexpr std::uint32_t kMagic = 0x950412de;
constexpr std::uint64_t kHeaderSize = 28;
constexpr std::uint64_t kDescriptorSize = 8;  // length and offset of one string
// The major revision changes only when older readers cannot read a file; minor
// revisions add optional parts (system-dependent strings) that may be skipped.
constexpr std::uint32_t kMaxMajorRevision = 1;

class Reader {
 public:
  Reader(std::string_view bytes, bool bigEndian) : bytes_(bytes), bigEndian_(bigEndian) {}

  // The caller has checked that offset + 4 lies inside the file.
  std::uint32_t U32(std::uint64_t offset) const {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes_.data() + offset);
    if (bigEndian_)
      return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | std::uint32_t(p[3]);
    return std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | std::uint32_t(p[0]);
  }

  // A table of count descriptors at offset, entirely inside the file. Written
  // as a division so that no product or sum can wrap.
  bool TableFits(std::uint64_t offset, std::uint64_t count) const {
    const std::uint64_t size = bytes_.size();
    return offset <= size && count <= (size - offset) / kDescriptorSize;
  }

  // The string a descriptor points at. Its terminating NUL must lie inside the
  // file too: the format promises one, and a file without it is not trusted.
  std::optional<std::string_view> String(std::uint64_t descriptor) const {
    const std::uint64_t length = U32(descriptor);
    const std::uint64_t offset = U32(descriptor + 4);
    const std::uint64_t size = bytes_.size();
    if (offset >= size || length >= size - offset) return std::nullopt;
    if (bytes_[offset + length] != '\0') return std::nullopt;
    return bytes_.substr(offset, length);
  }

 private:
  std::string_view bytes_;
  bool bigEndian_;
};

// The part before the first NUL: the singular of a plural msgid, the first
// form of a plural translation, the text itself otherwise.
std::string_view FirstPart(std::string_view s) { return s.substr(0, s.find('\0')); }

bool ContainsNoCase(std::string_view haystack, std::string_view needle) {
  if (needle.size() > haystack.size()) return false;
  for (std::size_t i = 0; i + needle.size() <= haystack.size(); ++i)
    if (EqualsAsciiNoCase(haystack.substr(i, needle.size()), needle)) return true;
  return false;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

}  // namespace

bool HeaderDeclaresUtf8(std::string_view header) {
  while (!header.empty()) {
    const std::size_t end = std::min(header.find('\n'), header.size());
    const std::string_view line = header.substr(0, end);
    header.remove_prefix(std::min(end + 1, header.size()));
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    if (EqualsAsciiNoCase(Trim(line.substr(0, colon)), "Content-Type") &&
        ContainsNoCase(line.substr(colon + 1), "charset=utf-8"))
      return true;
  }
  return false;
}

std::optional<MoCatalogue> MoCatalogue::Parse(std::string bytes, MoError* error) {
  auto fail = [error](MoError why) -> std::optional<MoCatalogue> {
    if (error) *error = why;
    return std::nullopt;
  };
  if (error) *error = MoError::None;
  if (bytes.size() < kHeaderSize) return fail(MoError::Damaged);

  // Every view kept below points into this buffer, which copies of the catalogue share.
  MoCatalogue cat;
  cat.bytes_ = std::make_shared<const std::string>(std::move(bytes));
  const std::string_view file = *cat.bytes_;

  bool bigEndian;
  if (Reader(file, false).U32(0) == kMagic)
    bigEndian = false;
  else if (Reader(file, true).U32(0) == kMagic)
    bigEndian = true;
  else
    return fail(MoError::Damaged);

  const Reader in(file, bigEndian);
  if ((in.U32(4) >> 16) > kMaxMajorRevision) return fail(MoError::Damaged);
  const std::uint64_t count = in.U32(8);
  const std::uint64_t originals = in.U32(12);
  const std::uint64_t translations = in.U32(16);
  // Every later loop runs at most count times, and count is bounded by the file size here.
  if (!in.TableFits(originals, count) || !in.TableFits(translations, count)) return fail(MoError::Damaged);

  cat.entries_.reserve(static_cast<std::size_t>(count));
  bool haveHeader = false;
  for (std::uint64_t i = 0; i < count; ++i) {
    const auto original = in.String(originals + i * kDescriptorSize);
    const auto translation = in.String(translations + i * kDescriptorSize);
    if (!original || !translation) return fail(MoError::Damaged);
    const std::string_view key = FirstPart(*original);
    const std::string_view text = FirstPart(*translation);
    if (key.empty()) {
      if (!haveHeader && original->empty()) {
        cat.header_ = text;
        haveHeader = true;
      }
      continue;
    }
    // An empty translation means "not translated": the text stays as written.
    if (!text.empty()) cat.entries_.emplace_back(key, text);
  }
  if (!HeaderDeclaresUtf8(cat.header_)) return fail(MoError::NotUtf8);

  // msgfmt writes the table sorted and without duplicates, but a hand-made file
  // need not be; the first of several entries for one key wins.
  std::stable_sort(cat.entries_.begin(), cat.entries_.end(),
                   [](const Entry& a, const Entry& b) { return a.first < b.first; });
  cat.entries_.erase(std::unique(cat.entries_.begin(), cat.entries_.end(),
                                 [](const Entry& a, const Entry& b) { return a.first == b.first; }),
                     cat.entries_.end());
  cat.entries_.shrink_to_fit();
  return cat;
}

std::optional<std::string_view> MoCatalogue::Find(std::string_view msgid, std::string_view context) const {
  if (msgid.empty()) return std::nullopt;
  std::string contextKey;
  std::string_view key = msgid;
  if (!context.empty()) {
    // gettext joins a context and its msgid with EOT (0x04) to form one key.
    contextKey.reserve(context.size() + 1 + msgid.size());
    contextKey.append(context).push_back('\x04');
    contextKey.append(msgid);
    key = contextKey;
  }
  const auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                                   [](const Entry& e, std::string_view k) { return e.first < k; });
  if (it == entries_.end() || it->first != key) return std::nullopt;
  return it->second;
}

}  // namespace dorvane
