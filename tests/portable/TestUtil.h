#pragma once
// Small helpers for tests that work on real files in a private temporary folder.
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/Text.h"

namespace dorvane::test {

class TempDir {
 public:
  TempDir() {
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() / ("dorvane-test-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    // Tests may leave read-only files behind; make them removable first.
    for (auto& e : std::filesystem::recursive_directory_iterator(path_, ec))
      std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // A wide path of a file inside the folder.
  std::wstring File(const std::wstring& name) const { return (path_ / name).wstring(); }

 private:
  std::filesystem::path path_;
};

// Bytes as upper-case hexadecimal, as the launcher file stores binary values.
inline std::string Hex(const std::vector<std::uint8_t>& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (const std::uint8_t b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

inline std::string ReadAll(const std::wstring& path) { return ReadFileBytes(path).value_or(std::string("<missing>")); }

inline void WriteAll(const std::wstring& path, const std::string& bytes) {
  FILE* f = nullptr;
#ifdef _WIN32
  f = _wfopen(path.c_str(), L"wb");
#else
  f = std::fopen(ToUtf8(path).c_str(), "wb");
#endif
  if (!f) throw std::runtime_error("cannot write test file");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

}  // namespace dorvane::test
