#pragma once
// Byte-level helpers of the configuration store: names, encodings, and the
// store's own serializer with its line layout.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <pugixml.hpp>

#include "platform/Charset.h"
#include "platform/Reason.h"

namespace dorvane::xmltext {

// The encodings a configuration file may be written in.
// Utf8Bom is never named by a declaration: it is how a file that had a byte-order
// mark and declares nothing usable is written back.
// System: a charset of the operating system that the declaration names.
enum class Encoding { Utf8, Utf8Bom, Utf16LE, Utf16BE, Utf32LE, Utf32BE, Latin1, Ascii, System, Unsupported };

// How a file is written: the encoding and, for System, the charset.
struct FileEncoding {
  Encoding encoding = Encoding::Utf8;
  std::shared_ptr<TCharset> charset;
  // True when every character can be written in it as itself.
  bool HoldsAll() const {
    return encoding != Encoding::Latin1 && encoding != Encoding::Ascii && encoding != Encoding::System;
  }
  bool Holds(char32_t cp) const;
};

// Maps a declaration's encoding name (any case) to an encoding; an empty name is UTF-8.
Encoding FromDeclaredName(std::string_view name);
// The encoding attribute of the XML declaration at the start of a UTF-8/8-bit
// text, "" when there is none ("<?xml" must be followed by white space, as the
// parser requires of a declaration).
std::string DeclaredEncoding(std::string_view bytes);

struct Decoded {
  bool ok = false;
  std::string utf8;         // the text as UTF-8, without a byte-order mark
  FileEncoding encoding;     // what the bytes were read as
  TReason error;            // why it could not be decoded
  std::size_t errorAt = 0;  // offset in utf8 (as far as it got) of the problem
};
// Turns a file's bytes into UTF-8 by its byte-order mark or declaration.
Decoded DecodeFile(std::string bytes);

// Encodes UTF-8 text for the file; false when a character is not in the
// encoding (Serialize with that encoding leaves none in text).
bool EncodeFile(std::string_view utf8, const FileEncoding& encoding, std::string& out);

// The whole document as the file's text, declaration included, laid out in
// lines as LayOutLines does and with no other formatting of its own; deep
// trees are walked without recursion. sizeHint: the expected size.
// Characters the target encoding lacks are written as character references
// in text and attribute values; where no reference is allowed (names,
// comments, processing instructions, CDATA) *lost is set to true.
std::string Serialize(const pugi::xml_document& doc, std::size_t sizeHint = 0,
                      const FileEncoding& target = FileEncoding(), bool* lost = nullptr);
// The same text in UTF-8 handed to write a piece at a time as it is made, so
// that it is never whole in memory; false as soon as write returns false.
bool SerializeTo(const pugi::xml_document& doc, const std::function<bool(std::string_view)>& write);

// Where an XML reader must refuse what pugixml lets through.
struct StrictCheck {
  bool ok = true;
  TReason error;
  std::ptrdiff_t offset = 0;  // in the parsed text, for the line of the error
};
// The first character XML forbids anywhere, even raw in a comment: C0
// controls but tab, line feed and carriage return, and U+FFFE and U+FFFF.
StrictCheck FindForbiddenCharacter(std::string_view utf8);
// Walks a document parsed without pugixml's own escape handling: every name
// must be an XML name, no element may repeat an attribute, attribute values
// hold no "<", text holds no "]]>", comments hold no "--" (nor end in "-"),
// and every "&" must start one of the five predefined entities or a
// reference to an allowed character. Those are then
// replaced by what they stand for, in text and attribute values. buffer: the
// text the document was parsed from in place, if it was, which lets the walk
// read its texts a block at a time.
StrictCheck CheckAndResolve(pugi::xml_document& doc, std::string_view buffer = {});

// What one text of a document holds: its length up to the terminating NUL,
// and whether it has a "&", a "]]>" or a byte outside ASCII. Inside buffer
// (the text the document was parsed from in place) it reads a block at a
// time, never past the buffer's end; a text anywhere else is read byte by byte.
struct TextMarks {
  std::size_t size = 0;
  bool reference = false;
  bool cdataEnd = false;
  bool nonAscii = false;
};
TextMarks ScanText(const char* text, std::string_view buffer);

// Makes a value's text what the file gives back once it is written and read
// in again: line breaks as line feeds, characters XML does not allow as
// U+FFFD (the serializer writes them so), and a text of white space only as
// no text (the reader drops it). The document then holds what the file holds.
void NormalizeText(std::string& utf8);

// The store's line layout: CR LF between every "><", every line break made CR
// LF, and the last line ended.
std::string LayOutLines(std::string_view text);

// The same layout of a text handed over in pieces, appended to out: the
// pieces laid out one after another give what the whole text would.
class LineLayout {
 public:
  explicit LineLayout(std::string& out) : out_(out) {}
  void Feed(std::string_view piece);
  // After the last piece: ends the last line.
  void Finish();

 private:
  std::string& out_;
  bool afterGt_ = false;  // the last piece ended in ">": a "<" next breaks the line
  bool afterCr_ = false;  // the last piece ended in CR, written as CR LF: a LF next is part of it
  char tail_[2] = {0, 0};  // the last two bytes written
};

}  // namespace dorvane::xmltext
