#pragma once
// The character sets of the operating system, for configuration files whose
// declaration names an 8-bit or multi-byte encoding (windows-1252,
// ISO-8859-15, Shift_JIS...). Found by their IANA names; converted by the
// system's own converters (iconv natively, the Windows code pages on Windows).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace dorvane {

class TCharset {
 public:
  // The charset of that name, or null when the system cannot convert it or it
  // does not read ASCII as ASCII (the declaration must read as itself).
  static std::shared_ptr<TCharset> Find(std::string_view ianaName);
  ~TCharset();
  TCharset(const TCharset&) = delete;
  TCharset& operator=(const TCharset&) = delete;

  const std::string& Name() const noexcept { return name_; }
  // The whole text as UTF-8; false on bytes that are no character of the
  // charset, with the offset of the line that holds the first of them.
  bool Decode(std::string_view bytes, std::string& utf8, std::size_t& badOffset) const;
  // The whole text in the charset; false when a character is not in it.
  bool Encode(std::string_view utf8, std::string& bytes) const;
  // True when the character can be written in the charset and reads back as
  // itself (answers are remembered: files repeat their characters).
  bool Holds(char32_t cp) const;

 private:
  struct Impl;
  TCharset(std::string name, std::unique_ptr<Impl> impl);
  static std::shared_ptr<TCharset> Open(std::string_view name);
  bool DecodeAll(std::string_view bytes, std::string& utf8) const;

  std::string name_;
  std::unique_ptr<Impl> impl_;
  bool ascii_[128] = {};  // which ASCII characters are themselves in the charset
  mutable std::unordered_map<char32_t, bool> holds_;
};

}  // namespace dorvane
