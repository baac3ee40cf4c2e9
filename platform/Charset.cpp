#include "platform/Charset.h"

#include "platform/Text.h"

namespace dorvane {

std::shared_ptr<TCharset> TCharset::Find(std::string_view ianaName) {
  if (ianaName.empty()) return nullptr;
  std::shared_ptr<TCharset> charset = Open(ianaName);
  if (!charset) return nullptr;
  // The characters of XML's syntax and of the declaration must be their ASCII
  // bytes, or the file could not be read before knowing its encoding. Other
  // ASCII bytes may differ (Shift_JIS reads 0x5C as a yen sign): those
  // characters count as held only when they read back as themselves.
  std::string syntax = "<>&;\"'=?/!-[]#.:_ \t\r\n";
  for (char c = 'A'; c <= 'Z'; ++c) syntax += c;
  for (char c = 'a'; c <= 'z'; ++c) syntax += c;
  for (char c = '0'; c <= '9'; ++c) syntax += c;
  std::string decoded, encoded;
  std::size_t bad = 0;
  if (!charset->Decode(syntax, decoded, bad) || decoded != syntax) return nullptr;
  if (!charset->Encode(syntax, encoded) || encoded != syntax) return nullptr;
  for (char32_t c = 0; c < 0x80; ++c) {
    if (c < 0x20 && c != '\t' && c != '\r' && c != '\n') continue;
    const std::string one(1, static_cast<char>(c));
    std::string back;
    if (charset->Encode(one, encoded) && encoded == one && charset->Decode(encoded, back, bad) && back == one)
      charset->ascii_[c] = true;
  }
  return charset;
}

bool TCharset::Decode(std::string_view bytes, std::string& utf8, std::size_t& badOffset) const {
  if (DecodeAll(bytes, utf8)) return true;
  // Find the line of the first bad byte: no ASCII-compatible charset uses a
  // line feed inside a character.
  std::size_t start = 0;
  std::string line;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    end = end == std::string_view::npos ? bytes.size() : end + 1;
    if (!DecodeAll(bytes.substr(start, end - start), line)) break;
    start = end;
  }
  badOffset = start;
  return false;
}

bool TCharset::Holds(char32_t cp) const {
  if (cp < 0x80) return ascii_[cp];
  const auto it = holds_.find(cp);
  if (it != holds_.end()) return it->second;
  std::string one, bytes, back;
  AppendUtf8(one, cp);
  std::size_t bad = 0;
  const bool held = Encode(one, bytes) && Decode(bytes, back, bad) && back == one;
  holds_.emplace(cp, held);
  return held;
}

}  // namespace dorvane
