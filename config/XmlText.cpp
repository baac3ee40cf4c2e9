// Transcoding: a file's bytes to UTF-8 by its byte-order mark or
// declaration, and back into the encoding it is written in. The serializer
// is in XmlSerialize.cpp, the strict checks in XmlStrict.cpp.
#include "config/XmlText.h"

#include <cstdint>
#include <cstdio>
#include <optional>

#include "config/XmlBytes.h"
#include "config/uXMLConfig.h"
#include "platform/Text.h"

namespace dorvane::xmltext {

using namespace bytes;

namespace {

bool StartsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// A fault leaves the text before it in utf8 and errorAt at its end, just behind the last good
// character.
Decoded DecodeWide(std::string_view bytes, int unit, bool bigEndian) {
  Decoded d;
  d.encoding.encoding = unit == 4 ? (bigEndian ? Encoding::Utf32BE : Encoding::Utf32LE)
                                  : (bigEndian ? Encoding::Utf16BE : Encoding::Utf16LE);
  d.utf8.reserve(bytes.size() / unit + 16);
  const auto unitAt = [&](std::size_t i) -> std::uint32_t {
    std::uint32_t v = 0;
    for (int k = 0; k < unit; ++k) {
      // The highest byte is read first in either order: for 41 00 in little-endian, k = 0 takes
      // index i + 1 (00) and k = 1 takes index i (41), giving 0x0041.
      const auto b = static_cast<unsigned char>(bytes[i + (bigEndian ? k : unit - 1 - k)]);
      v = (v << 8) | b;
    }
    return v;
  };
  std::size_t i = 0;
  while (i + unit <= bytes.size()) {
    char32_t cp = unitAt(i);
    i += unit;
    if (unit == 2 && cp >= 0xD800 && cp <= 0xDBFF) {
      if (i + 2 > bytes.size()) break;
      const char32_t lo = unitAt(i);
      if (lo < 0xDC00 || lo > 0xDFFF) {
        d.error = TReason(N_(L"Invalid surrogate pair"));
        d.errorAt = d.utf8.size();
        return d;
      }
      i += 2;
      // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
    }
    // In UTF-16 this catches a low surrogate with no high one before it; in UTF-32, a surrogate of
    // either kind or a value past the last code point.
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
      d.error = TReason(N_(L"Invalid character for the file's encoding"));
      d.errorAt = d.utf8.size();
      return d;
    }
    AppendUtf8(d.utf8, cp);
  }
  if (i != bytes.size()) {
    d.error = TReason(N_(L"Truncated character at the end of the file"));
    d.errorAt = d.utf8.size();
    return d;
  }
  d.ok = true;
  return d;
}

}  // namespace

Encoding FromDeclaredName(std::string_view name) {
  std::string n;
  for (char c : name) n += AsciiLower(c);
  if (n.empty() || n == "utf-8" || n == "utf8") return Encoding::Utf8;
  if (n == "utf-16" || n == "utf16" || n == "utf-16le" || n == "unicode" || n == "ucs-2") return Encoding::Utf16LE;
  if (n == "utf-16be") return Encoding::Utf16BE;
  if (n == "utf-32" || n == "utf32" || n == "utf-32le" || n == "ucs-4") return Encoding::Utf32LE;
  if (n == "utf-32be") return Encoding::Utf32BE;
  if (n == "iso-8859-1" || n == "iso8859-1" || n == "iso_8859-1" || n == "latin1" || n == "latin-1" || n == "l1" ||
      n == "cp819" || n == "ibm819" || n == "iso-ir-100" || n == "csisolatin1")
    return Encoding::Latin1;
  if (n == "us-ascii" || n == "ascii" || n == "ansi_x3.4-1968" || n == "iso646-us") return Encoding::Ascii;
  // Not the last word: DecodeFile then asks TCharset for the name.
  return Encoding::Unsupported;
}

std::string DeclaredEncoding(std::string_view bytes) {
  // The sixth byte tells the declaration from a target that merely begins with xml, such as
  // "<?xml-stylesheet".
  if (!StartsWith(bytes, "<?xml") || bytes.size() < 6 ||
      (bytes[5] != ' ' && bytes[5] != '\t' && bytes[5] != '\r' && bytes[5] != '\n'))
    return {};
  const std::size_t end = bytes.find("?>");
  // Cutting at "?>" keeps a word "encoding" in the document itself from being taken for the
  // declaration's.
  const std::string_view decl = bytes.substr(0, end == std::string_view::npos ? bytes.size() : end);
  std::size_t pos = decl.find("encoding");
  if (pos == std::string_view::npos) return {};
  pos += 8;
  while (pos < decl.size() && (decl[pos] == ' ' || decl[pos] == '\t' || decl[pos] == '\r' || decl[pos] == '\n')) ++pos;
  if (pos >= decl.size() || decl[pos] != '=') return {};
  ++pos;
  while (pos < decl.size() && (decl[pos] == ' ' || decl[pos] == '\t' || decl[pos] == '\r' || decl[pos] == '\n')) ++pos;
  if (pos >= decl.size() || (decl[pos] != '"' && decl[pos] != '\'')) return {};
  const char quote = decl[pos++];
  const std::size_t close = decl.find(quote, pos);
  if (close == std::string_view::npos) return {};
  return std::string(decl.substr(pos, close - pos));
}

Decoded DecodeFile(std::string file) {
  std::string_view bytes = file;
  // Byte-order marks and the "<?" pattern of a BOM-less wide declaration.
  if (StartsWith(bytes, std::string_view("\x00\x00\xFE\xFF", 4))) return DecodeWide(bytes.substr(4), 4, true);
  // Must come before the two-byte marks: FF FE 00 00 begins with FF FE and would be read as UTF-16
  // with a NUL first. The length is given because a view made from the bare literal would end at
  // its first NUL.
  if (StartsWith(bytes, std::string_view("\xFF\xFE\x00\x00", 4))) return DecodeWide(bytes.substr(4), 4, false);
  if (StartsWith(bytes, "\xFE\xFF")) return DecodeWide(bytes.substr(2), 2, true);
  if (StartsWith(bytes, "\xFF\xFE")) return DecodeWide(bytes.substr(2), 2, false);
  // With no mark the "<" is itself text, so nothing is cut off. Four bytes are again tested before
  // two, as "<" 00 00 00 also begins with "<" 00.
  if (StartsWith(bytes, std::string_view("\x00\x00\x00<", 4))) return DecodeWide(bytes, 4, true);
  if (StartsWith(bytes, std::string_view("<\x00\x00\x00", 4))) return DecodeWide(bytes, 4, false);
  if (StartsWith(bytes, std::string_view("\x00<", 2))) return DecodeWide(bytes, 2, true);
  if (StartsWith(bytes, std::string_view("<\x00", 2))) return DecodeWide(bytes, 2, false);

  const bool bom = StartsWith(bytes, "\xEF\xBB\xBF");
  if (bom) bytes.remove_prefix(3);
  const std::string declared = DeclaredEncoding(bytes);
  Decoded d;
  // A mark outweighs the declaration: with EF BB BF in front, a file declaring iso-8859-1 is still
  // read as UTF-8.
  d.encoding.encoding = bom ? Encoding::Utf8Bom : FromDeclaredName(declared);
  switch (d.encoding.encoding) {
    case Encoding::Utf8:
    case Encoding::Utf8Bom: {
      std::size_t bad = 0;
      if (!IsValidUtf8(bytes, &bad)) {
        d.error = TReason(N_(L"Invalid UTF-8 in the file: the bytes do not match the declared encoding"));
        // bad counts from behind the mark, as bytes was cut above, so it is an offset in utf8 as
        // well.
        d.utf8.assign(bytes.substr(0, bad));
        d.errorAt = bad;
        return d;
      }
      // The common case: the file's own bytes, not a copy.
      if (bom) file.erase(0, 3);
      // bytes still views file and must not be read from here on; declared is a copy of its own.
      d.utf8 = std::move(file);
      break;
    }
    case Encoding::Latin1:
      d.utf8.reserve(bytes.size() + bytes.size() / 8);
      // A Latin-1 byte is its own code point: E9 is U+00E9, written C3 A9. Without the cast, a
      // signed char would turn it negative.
      for (char c : bytes) AppendUtf8(d.utf8, static_cast<unsigned char>(c));
      break;
    case Encoding::Ascii:
      for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (static_cast<unsigned char>(bytes[i]) >= 0x80) {
          d.error = TReason(N_(L"A byte outside US-ASCII in a file declared as \"%s\""), {TReason::Verbatim(FromUtf8(declared))});
          d.utf8.assign(bytes.substr(0, i));
          d.errorAt = i;
          return d;
        }
      }
      d.utf8.assign(bytes);
      break;
    // Also reached by a file that declares a two- or four-byte encoding without having started
    // like one.
    default: {
      // Any other encoding the system can convert.
      d.encoding.charset = TCharset::Find(declared);
      if (!d.encoding.charset) {
        d.error = TReason(N_(L"The file's encoding \"%s\" is not supported or does not match its bytes"),
                          {TReason::Verbatim(FromUtf8(declared))});
        return d;
      }
      d.encoding.encoding = Encoding::System;
      std::size_t bad = 0;
      if (!d.encoding.charset->Decode(bytes, d.utf8, bad)) {
        d.error = TReason(N_(L"Bytes that are no characters of the declared encoding \"%s\""),
                          {TReason::Verbatim(FromUtf8(declared))});
        std::size_t ignored = 0;
        // The second pass decodes just the bytes before the fault, so that utf8 ends there and
        // errorAt counts UTF-8 bytes rather than bytes of the file.
        if (!d.encoding.charset->Decode(bytes.substr(0, bad), d.utf8, ignored)) d.utf8.clear();
        d.errorAt = d.utf8.size();
        return d;
      }
      break;
    }
  }
  d.ok = true;
  return d;
}

bool FileEncoding::Holds(char32_t cp) const {
  switch (encoding) {
    case Encoding::Latin1: return cp <= 0xFF;
    case Encoding::Ascii: return cp <= 0x7F;
    case Encoding::System: return charset && charset->Holds(cp);
    default: return true;
  }
}

// On false, out may hold the part encoded so far and is not to be written.
bool EncodeFile(std::string_view utf8, const FileEncoding& target, std::string& out) {
  out.clear();
  switch (target.encoding) {
    case Encoding::Utf8:
    case Encoding::Unsupported:
      out.assign(utf8);
      return true;
    case Encoding::Utf8Bom:
      out.reserve(utf8.size() + 3);
      out = "\xEF\xBB\xBF";
      out.append(utf8);
      return true;
    case Encoding::System:
      return target.charset && target.charset->Encode(utf8, out);
    case Encoding::Latin1:
    case Encoding::Ascii: {
      const char32_t max = target.encoding == Encoding::Latin1 ? 0xFF : 0x7F;
      out.reserve(utf8.size());
      for (std::size_t i = 0; i < utf8.size();) {
        const char32_t cp = NextCodePoint(utf8, i);
        if (cp > max) return false;
        out.push_back(char(cp));
      }
      return true;
    }
    default: {
      const Encoding encoding = target.encoding;
      const bool wide32 = encoding == Encoding::Utf32LE || encoding == Encoding::Utf32BE;
      const bool big = encoding == Encoding::Utf16BE || encoding == Encoding::Utf32BE;
      const int unit = wide32 ? 4 : 2;
      // An upper bound: a UTF-8 byte gives at most one unit (a four-byte character makes two in
      // UTF-16), and the 4 covers the mark.
      out.reserve(utf8.size() * unit + 4);
      const auto put = [&](std::uint32_t v) {
        for (int k = 0; k < unit; ++k) {
          // U+20AC in two bytes comes out as AC 20 in little-endian (shifts 0, 8) and as 20 AC in
          // big-endian (shifts 8, 0).
          const int shift = big ? (unit - 1 - k) * 8 : k * 8;
          out.push_back(char((v >> shift) & 0xFF));
        }
      };
      // Written even when the file read in had no mark. It comes out in the target's byte order,
      // which is how DecodeFile tells the order when it reads the file back.
      put(0xFEFF);
      for (std::size_t i = 0; i < utf8.size();) {
        const char32_t cp = NextCodePoint(utf8, i);
        if (!wide32 && cp >= 0x10000) {
          // 0x1F600 less 0x10000 is 0xF600: its top ten bits, 0x3D, give D83D and the low ten,
          // 0x200, give DE00, which DecodeWide joins again.
          put(0xD800 + ((cp - 0x10000) >> 10));
          put(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
          put(cp);
        }
      }
      return true;
    }
  }
}

}  // namespace dorvane::xmltext
