/*
 * Finds one setting in a dconf database by mapping the file and searching its hash table.
 * ReadDconfValue lays a TGvdbTable over the mapped bytes; Open must succeed before Lookup, since
 * it settles the byte order and the table bounds that Lookup works with. Positions come from the
 * file itself, so they are compared with its length before bytes are taken.
 * DconfUserDatabaseIfSole is asked beforehand whether that one file is the whole answer, and gives
 * an empty path where it is not.
 */
#include "gtk/DconfFile.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <string_view>

namespace dorvane {
namespace {

// The layout GVDB writes: a header, then hash tables of items, all numbers
// little-endian unless the signature is byte-swapped.
constexpr std::size_t kHeaderSize = 24;  // signature[2], version, options, root {start, end}
// Offsets within an item, as read below: hash 0, parent 4, key start 8, key size 12, type 14,
// value start 16, value end 20.
constexpr std::size_t kItemSize = 24;    // hash, parent, key start, key size (16 bits), type, unused, value
constexpr std::uint32_t kNoParent = 0xFFFFFFFFu;

// Holds only views, so the file's bytes must outlive the table.
class TGvdbTable {
 public:
  explicit TGvdbTable(std::string_view file) : file_(file) {}

  bool Open() {
    if (file_.size() < kHeaderSize) return false;
    if (file_.substr(0, 8) == std::string_view("GVariant", 8)) {
      swapped_ = false;
    } else if (file_.substr(0, 8) == std::string_view("raVGtnai", 8)) {
      swapped_ = true;
    } else {
      return false;
    }
    // U32 reads through swapped_, so the signature has to be settled first.
    const std::uint32_t start = U32(16), end = U32(20);
    if (start > end || end > file_.size() || end - start < 8) return false;
    table_ = file_.substr(start, end - start);
    // The top five bits of this word are not part of the count and are masked off.
    const std::uint32_t bloomWords = U32In(table_, 0) & ((1u << 27) - 1);
    buckets_ = U32In(table_, 4);
    // The 64-bit factors keep a huge bucket count from wrapping, so the next check refuses it.
    // With 1 bloom word and 2 buckets the items start at 8 + 4 + 8 = 20, and a table of 92 bytes
    // holds (92 - 20) / 24 = 3 of them.
    const std::uint64_t itemsAt = 8 + 4ull * bloomWords + 4ull * buckets_;
    if (itemsAt > table_.size()) return false;
    bucketsAt_ = 8 + 4ull * bloomWords;
    itemsAt_ = itemsAt;
    items_ = (table_.size() - itemsAt) / kItemSize;
    return true;
  }

  // The value of the item named key, of type 'v': a serialised variant.
  TVariantPtr Lookup(std::string_view key) const {
    if (buckets_ == 0 || items_ == 0) return nullptr;
    std::uint32_t hash = 5381;
    // Must agree with the writer's hash bit for bit: it wraps at 32 bits and takes bytes as
    // signed. For "/" it is 5381 * 33 + 47 = 177620.
    for (const char c : key) hash = hash * 33 + static_cast<std::uint32_t>(static_cast<signed char>(c));
    const std::uint32_t bucket = hash % buckets_;
    std::uint64_t first = U32In(table_, bucketsAt_ + 4ull * bucket);
    // A bucket ends where the next one starts, the last with the items. Capping it at items_ keeps
    // each index in the loop inside the table.
    std::uint64_t last = bucket + 1 == buckets_ ? items_ : U32In(table_, bucketsAt_ + 4ull * (bucket + 1));
    if (last > items_) last = items_;
    for (std::uint64_t i = first; i < last; ++i) {
      if (U32In(table_, Item(i)) != hash || !NameIs(i, key, 0)) continue;
      if (table_[Item(i) + 14] != 'v') return nullptr;
      const std::uint32_t start = U32In(table_, Item(i) + 16), end = U32In(table_, Item(i) + 20);
      if (start > end || end > file_.size()) return nullptr;
      // FALSE tells GLib not to assume the bytes are well formed.
      GVariant* boxed = g_variant_new_from_data(G_VARIANT_TYPE_VARIANT, file_.data() + start, end - start, FALSE,
                                                nullptr, nullptr);
      g_variant_ref_sink(boxed);
      if (swapped_) {
        GVariant* native = g_variant_byteswap(boxed);
        g_variant_unref(boxed);
        boxed = g_variant_ref_sink(native);
      }
      TVariantPtr value(g_variant_get_variant(boxed));
      g_variant_unref(boxed);
      return value;
    }
    return nullptr;
  }

 private:
  std::uint64_t Item(std::uint64_t i) const { return itemsAt_ + i * kItemSize; }

  // Whether item i's name, its parents' names before it, is key; depth
  // bounds a chain of parents that loops.
  bool NameIs(std::uint64_t i, std::string_view key, int depth) const {
    // Names are matched from the end: for "/org/a", an item "a" leaves "/org/" to its parent, and
    // the item without a parent must use up the rest. An empty name uses up nothing, so only the
    // depth limit stops a loop of those.
    if (depth > 64 || i >= items_) return false;
    const std::uint64_t at = Item(i);
    const std::uint32_t start = U32In(table_, at + 8);
    const std::uint32_t size = U16In(table_, at + 12);
    if (start > file_.size() || size > file_.size() - start || size > key.size()) return false;
    if (file_.substr(start, size) != key.substr(key.size() - size)) return false;
    const std::uint32_t parent = U32In(table_, at + 4);
    const std::string_view rest = key.substr(0, key.size() - size);
    if (parent == kNoParent) return rest.empty();
    return NameIs(parent, rest, depth + 1);
  }

  std::uint32_t U32(std::size_t at) const { return U32In(file_, at); }
  std::uint32_t U32In(std::string_view bytes, std::uint64_t at) const {
    // Reading past the end gives 0 instead of failing. The copy below is there because the
    // position need not be aligned.
    if (at + 4 > bytes.size()) return 0;
    std::uint32_t v;
    std::memcpy(&v, bytes.data() + at, 4);
    v = GUINT32_FROM_LE(v);
    return swapped_ ? GUINT32_SWAP_LE_BE(v) : v;
  }
  std::uint16_t U16In(std::string_view bytes, std::uint64_t at) const {
    if (at + 2 > bytes.size()) return 0;
    std::uint16_t v;
    std::memcpy(&v, bytes.data() + at, 2);
    v = GUINT16_FROM_LE(v);
    return swapped_ ? GUINT16_SWAP_LE_BE(v) : v;
  }

  std::string_view file_;
  std::string_view table_;
  bool swapped_ = false;
  std::uint32_t buckets_ = 0;
  std::uint64_t bucketsAt_ = 0, itemsAt_ = 0, items_ = 0;
};

bool Exists(const std::string& path) {
  // Any failure of stat, a denied folder included, counts as absent.
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

TVariantPtr ReadDconfValue(const std::string& file, const char* key) {
  GMappedFile* mapped = g_mapped_file_new(file.c_str(), FALSE, nullptr);
  if (!mapped) return nullptr;
  const std::string_view bytes(g_mapped_file_get_contents(mapped), g_mapped_file_get_length(mapped));
  TVariantPtr value;
  // Values are copied out: the file is unmapped before they are used.
  if (TGvdbTable table(bytes); table.Open()) {
    if (TVariantPtr found = table.Lookup(key)) {
      // The found value may still point into the mapping; the new variant keeps its own reference
      // to these copied bytes.
      GBytes* data = g_bytes_new(g_variant_get_data(found.get()), g_variant_get_size(found.get()));
      value.reset(g_variant_ref_sink(g_variant_new_from_bytes(g_variant_get_type(found.get()), data, FALSE)));
      g_bytes_unref(data);
    }
  }
  g_mapped_file_unref(mapped);
  return value;
}

std::string DconfUserDatabaseIfSole() {
  const char* backend = g_getenv("GSETTINGS_BACKEND");
  if (backend && *backend && std::strcmp(backend, "dconf") != 0) return {};
  // GIO picks dconf only where its module is installed.
  const char* modules = g_getenv("GIO_MODULE_DIR");
  if (!Exists(std::string(modules && *modules ? modules : DORVANE_GIO_MODULE_DIR) + "/libdconfsettings.so")) return {};
  // A profile names system databases and locks, which only dconf reads
  // right; without one, dconf reads the user's database alone.
  if (g_getenv("DCONF_PROFILE")) return {};
  if (Exists(std::string(g_get_user_runtime_dir()) + "/dconf.profile")) return {};
  if (Exists(DORVANE_SYSCONFDIR "/dconf/profile/user")) return {};
  for (const gchar* const* dir = g_get_system_data_dirs(); *dir; ++dir) {
    if (Exists(std::string(*dir) + "/dconf/profile/user")) return {};
  }
  // The file need not exist: ReadDconfValue then gives null, and its caller falls back to the
  // schema's default.
  return std::string(g_get_user_config_dir()) + "/dconf/user";
}

}  // namespace dorvane
