#include "dist/windows/LinkProperties.h"

#include <array>
#include <cstdint>

namespace dorvane {
namespace {

// The shell link format: a fixed header, then optional parts announced by the
// header's flags, then extra data blocks up to a terminal block of size < 4.
constexpr std::uint32_t kHeaderSize = 0x4C;
constexpr std::size_t kFlagsOffset = 20;
constexpr std::uint32_t kHasTargetIdList = 0x01;
constexpr std::uint32_t kHasLinkInfo = 0x02;
constexpr std::uint32_t kStringFlags[] = {0x04, 0x08, 0x10, 0x20, 0x40};  // name, path, folder, arguments, icon
constexpr std::uint32_t kIsUnicode = 0x80;
constexpr std::uint32_t kPropertyStoreSignature = 0xA0000009;
// A serialized property storage: size, "1SPS", format ID, values.
constexpr std::uint32_t kStorageVersion = 0x53505331;
constexpr std::size_t kStorageHeader = 4 + 4 + 16;
// PKEY_AppUserModel_ID: {9F4C2855-9F79-4B39-A8D0-E1D42DE1D5F3}, 5, in the
// byte order the format stores a GUID.
constexpr std::array<unsigned char, 16> kAppUserModelFormat = {0x55, 0x28, 0x4C, 0x9F, 0x79, 0x9F, 0x39, 0x4B,
                                                               0xA8, 0xD0, 0xE1, 0xD4, 0x2D, 0xE1, 0xD5, 0xF3};
constexpr std::uint32_t kAppUserModelIdPid = 5;
constexpr std::uint16_t kVtLpwstr = 0x1F;

std::uint32_t Read32(std::string_view b, std::size_t at) {
  return std::uint32_t(static_cast<unsigned char>(b[at])) | std::uint32_t(static_cast<unsigned char>(b[at + 1])) << 8 |
         std::uint32_t(static_cast<unsigned char>(b[at + 2])) << 16 |
         std::uint32_t(static_cast<unsigned char>(b[at + 3])) << 24;
}

std::uint16_t Read16(std::string_view b, std::size_t at) {
  return std::uint16_t(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}

void Put32(std::string& out, std::uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

void Put16(std::string& out, std::uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}

bool IsAppUserModelStorage(std::string_view storage) {
  if (storage.size() < kStorageHeader) return false;
  for (std::size_t i = 0; i < kAppUserModelFormat.size(); ++i) {
    if (static_cast<unsigned char>(storage[8 + i]) != kAppUserModelFormat[i]) return false;
  }
  return true;
}

// One storage of the application-model format holding only the ID.
std::string AppUserModelStorage(std::u16string_view id) {
  std::string value;
  Put32(value, 0);  // the value's size, set below
  Put32(value, kAppUserModelIdPid);
  value.push_back('\0');  // reserved
  Put16(value, kVtLpwstr);
  Put16(value, 0);  // padding
  Put32(value, static_cast<std::uint32_t>(id.size() + 1));  // characters with the terminator
  for (const char16_t c : id) Put16(value, c);
  Put16(value, 0);
  while (value.size() % 4 != 0) value.push_back('\0');
  const auto valueSize = static_cast<std::uint32_t>(value.size());
  for (int i = 0; i < 4; ++i) value[i] = static_cast<char>((valueSize >> (8 * i)) & 0xFF);

  std::string storage;
  Put32(storage, static_cast<std::uint32_t>(kStorageHeader + value.size() + 4));
  Put32(storage, kStorageVersion);
  storage.append(reinterpret_cast<const char*>(kAppUserModelFormat.data()), kAppUserModelFormat.size());
  storage += value;
  Put32(storage, 0);  // no more values
  return storage;
}

// The storages of an existing property store block (its bytes after size and
// signature), without the application-model one; nullopt when malformed.
std::optional<std::string> OtherStorages(std::string_view store) {
  std::string kept;
  std::size_t at = 0;
  for (;;) {
    if (at + 4 > store.size()) return std::nullopt;
    const std::uint32_t size = Read32(store, at);
    if (size == 0) return kept;
    if (size < kStorageHeader || size > store.size() - at || Read32(store, at + 4) != kStorageVersion)
      return std::nullopt;
    const std::string_view storage = store.substr(at, size);
    if (!IsAppUserModelStorage(storage)) kept.append(storage);
    at += size;
  }
}

}  // namespace

std::optional<std::string> WithAppUserModelId(std::string_view link, std::u16string_view id) {
  if (link.size() < kHeaderSize || Read32(link, 0) != kHeaderSize) return std::nullopt;
  const std::uint32_t flags = Read32(link, kFlagsOffset);
  std::size_t at = kHeaderSize;
  if (flags & kHasTargetIdList) {
    if (at + 2 > link.size()) return std::nullopt;
    at += 2 + Read16(link, at);
  }
  if (flags & kHasLinkInfo) {
    if (at + 4 > link.size()) return std::nullopt;
    const std::uint32_t size = Read32(link, at);
    if (size < 4 || size > link.size() - at) return std::nullopt;
    at += size;
  }
  const std::size_t unitSize = (flags & kIsUnicode) ? 2 : 1;
  for (const std::uint32_t flag : kStringFlags) {
    if (!(flags & flag)) continue;
    if (at + 2 > link.size()) return std::nullopt;
    at += 2 + std::size_t(Read16(link, at)) * unitSize;
  }
  if (at > link.size()) return std::nullopt;

  // The extra data blocks: every one kept but the property store, whose other
  // storages are carried over into the new one.
  const std::size_t extraStart = at;
  std::string blocks;
  std::string storages = AppUserModelStorage(id);
  for (;;) {
    if (at + 4 > link.size()) return std::nullopt;
    const std::uint32_t size = Read32(link, at);
    if (size < 4) break;  // the terminal block
    if (size < 8 || size > link.size() - at) return std::nullopt;
    const std::string_view block = link.substr(at, size);
    if (Read32(block, 4) == kPropertyStoreSignature) {
      const auto others = OtherStorages(block.substr(8));
      if (!others) return std::nullopt;
      storages += *others;
    } else {
      blocks.append(block);
    }
    at += size;
  }

  std::string out(link.substr(0, extraStart));
  out += blocks;
  Put32(out, static_cast<std::uint32_t>(8 + storages.size() + 4));
  Put32(out, kPropertyStoreSignature);
  out += storages;
  Put32(out, 0);  // the end of the storages
  out += link.substr(at);  // the terminal block and whatever followed it
  return out;
}

}  // namespace dorvane
