// Typed values: strings, booleans and bytes as hexadecimal text.
#include "config/XmlConfigDocument.h"

#include <algorithm>
#include <array>
#include <type_traits>

namespace dorvane {

using namespace xmlconfig;

// The whole text is tested after unescaping, so a value whose entire text is "&#0;" reads as an
// empty string, while the same characters inside a longer text stay.
std::wstring TXMLConfig::StringFromText(std::wstring_view stored) {
  std::wstring result = ReplacePairs(stored, UnescapePairs);
  if (result == L"&#0;") result.clear();
  return result;
}

// False is whatever occurs as a substring of "0-no-false-" plus the store's own false text,
// ignoring ASCII case: "No" and "0" are found and give false, and so does a fragment such as
// "fal". "1" gives true unless the false text contains it, and an empty text is always true.
bool TXMLConfig::BoolFromText(std::wstring_view stored) const {
  const std::wstring v = AsciiLowerCase(std::wstring(stored));
  const std::wstring f = L"0-no-false-" + AsciiLowerCase(FFalseText);
  return v.empty() || f.find(v) == std::wstring::npos;
}

std::wstring TXMLConfig::ReadString(const std::wstring& section, const std::wstring& ident,
                                    const std::wstring& defaultValue) {
  const std::optional<std::string_view> text =
      FDoc->TextOf(TDocument::FindValue(*this, ToUtf8(section), ToUtf8(ident)));
  // The default stands in only where there is no text at all; a text that unescapes to nothing is
  // returned as empty.
  if (!text) return defaultValue;
  return StringFromText(FromUtf8(*text));
}

// Gathers the wanted values of every subsection in one pass, in document order. texts[i] belongs
// to idents[i] and holds the stored text still escaped, so a caller passes it through
// StringFromText or BoolFromText.
std::vector<TSectionValues> TXMLConfig::ReadSectionValues(const std::wstring& section,
                                                          const std::vector<std::wstring>& idents) {
  std::vector<TSectionValues> out;
  const pugi::xml_node s = TDocument::FindSection(*this, ToUtf8(section), false);
  if (!s) return out;
  std::vector<std::string> wanted;
  for (const auto& ident : idents) wanted.push_back(ToUtf8(ident));
  for (pugi::xml_node child = s.first_child(); child; child = child.next_sibling()) {
    const pugi::xml_node first = child.first_child();
    // The same sections ReadSections lists.
    if (child.type() != pugi::node_element || !first || first.type() == pugi::node_pcdata) continue;
    TSectionValues entry;
    entry.name = FromUtf8(child.name());
    entry.texts.resize(wanted.size());
    // Kept apart from the texts because a first match without text must still shut out later
    // elements of the same name.
    std::vector<bool> seen(wanted.size(), false);
    for (pugi::xml_node value = first; value; value = value.next_sibling()) {
      if (value.type() != pugi::node_element) continue;
      const std::string_view name = value.name();
      // The loop goes on after a match, so an ident asked for twice is filled in both places.
      for (std::size_t i = 0; i < wanted.size(); ++i) {
        // The first match wins, as FindValue's would.
        if (seen[i] || !EqualsAsciiNoCase(name, wanted[i])) continue;
        seen[i] = true;
        if (const std::optional<std::string_view> text = FDoc->TextOf(value)) entry.texts[i] = FromUtf8(*text);
      }
    }
    out.push_back(std::move(entry));
  }
  return out;
}

// Works only inside Update, which supplies the lock, the save and the rollback; outside it
// CanChange records a refusal and nothing is written. The value must arrive already escaped. An
// empty ident addresses the section element itself.
void TXMLConfig::WriteStringUtf8(std::string_view section, std::string_view ident, std::string_view value,
                                 std::string_view valueType) {
  if (!CanChange()) return;

  // Everything that can be refused is checked before the document changes.
  pugi::xml_node target;
  if (!ident.empty()) {
    target = TDocument::FindValue(*this, section, ident);
    // Only a name about to be created is checked; an element already found has a usable one.
    if (!target && !IsValidXmlName(ident)) ThrowInvalidName(ident);
  } else {
    target = TDocument::FindSection(*this, section, false);
  }
  if (target && !CanHoldText(target)) {
    throw EXMLConfigError(
        EXMLConfigError::Kind::TextOverSection,
        TReason(N_(L"\"%s\" holds other elements and cannot take a text"), {Shown(Widen(target.name()))}));
  }
  if (!target) {
    pugi::xml_node s = TDocument::FindSection(*this, section, true);
    if (!s) return;
    target = ident.empty() ? s : s.append_child(std::string(ident).c_str());
  }

  const std::string type(valueType.empty() ? (ident.empty() ? "section" : "string") : valueType);
  pugi::xml_attribute attr = target.attribute(kTypeAttr);
  if (!attr) attr = target.append_attribute(kTypeAttr);
  attr.set_value(type.c_str());

  // The document holds the text as the file will give it back.
  std::string text(value);
  // Without this, memory could differ from what a reload of the saved file yields.
  xmltext::NormalizeText(text);
  while (target.first_child()) target.remove_child(target.first_child());
  if (!text.empty()) target.append_child(pugi::node_pcdata).set_value(text.c_str());
  // Tells Update to save. The old value is not compared, so writing an equal one saves too.
  FDirty = true;
}

// Inside an outer Update this only changes the document; the outermost call does the one save.
TStoreResult TXMLConfig::WriteString(const std::wstring& section, const std::wstring& ident,
                                     const std::wstring& value, const std::wstring& valueType) {
  const std::string s = ToUtf8(section), i = ToUtf8(ident), v = ToUtf8(ReplacePairs(value, EscapePairs)),
                    t = ToUtf8(valueType);
  return Update([&](TXMLConfig& self) { self.WriteStringUtf8(s, i, v, t); });
}

bool TXMLConfig::ReadBool(const std::wstring& section, const std::wstring& ident, bool defaultValue) {
  const std::optional<std::string_view> text =
      FDoc->TextOf(TDocument::FindValue(*this, ToUtf8(section), ToUtf8(ident)));
  if (!text) return defaultValue;
  return BoolFromText(FromUtf8(*text));
}

TStoreResult TXMLConfig::WriteBool(const std::wstring& section, const std::wstring& ident, bool value) {
  return WriteString(section, ident, value ? FTrueText : FFalseText, L"boolean");
}

namespace {

// Grows the stream by one byte per digit pair, but writes from the position, clamped to the old
// end. With 4 bytes and position 4, "0AFF" makes 6 bytes, stores 10 and 255 at the end and returns
// 2. An odd last digit is ignored.
template <class Char>
std::int64_t DecodeHexInto(std::basic_string_view<Char> text, TMemoryStream& stream) {
  const std::size_t count = text.size() / 2;
  const std::size_t p = std::min(stream.position, stream.bytes.size());
  stream.bytes.resize(stream.bytes.size() + count);
  // Every drawn row decodes its icon: a table, not a chain of comparisons.
  static constexpr auto kDigits = [] {
    std::array<std::uint8_t, 256> t{};
    t.fill(0xFF);
    for (int c = 0; c < 10; ++c) t['0' + c] = static_cast<std::uint8_t>(c);
    for (int c = 0; c < 6; ++c) t['A' + c] = t['a' + c] = static_cast<std::uint8_t>(10 + c);
    return t;
  }();
  const auto digit = [](Char c) -> unsigned {
    // A plain char may be signed; unsigned, it cannot index before the table.
    const auto u = static_cast<std::make_unsigned_t<Char>>(c);
    if constexpr (sizeof(Char) == 1) {
      return kDigits[u];
    } else {
      return u < 256 ? kDigits[u] : 0xFFu;
    }
  };
  std::uint8_t* out = stream.bytes.data() + p;
  for (std::size_t i = 0; i < count; ++i) {
    const unsigned hi = digit(text[2 * i]);
    const unsigned lo = digit(text[2 * i + 1]);
    // Two valid digits OR to at most 0x0F, while the 0xFF of a non-digit exceeds it, so one test
    // covers both. Decoding stops there, but the stream keeps its new size.
    if ((hi | lo) > 0x0F) break;
    out[i] = static_cast<std::uint8_t>(hi << 4 | lo);
  }
  // The position stays at the first decoded byte, ready for reading; the result counts from there
  // to the stream's end.
  stream.position = p;
  return static_cast<std::int64_t>(stream.bytes.size() - p);
}

}  // namespace

// Tries three routes: a left-out text, a plain text in the document, then ReadString for whatever
// needs unescaping. A missing or empty value returns 0 and leaves the stream untouched.
std::int64_t TXMLConfig::ReadBinaryStream(const std::wstring& section, const std::wstring& ident,
                                          TMemoryStream& stream) {
  // Icons are read on every drawn row: plain ASCII digits, which unescaping
  // would leave as they are, are decoded straight from the document.
  const pugi::xml_node n = TDocument::FindValue(*this, ToUtf8(section), ToUtf8(ident));
  if (n && FDoc->deferredAt.count(n.internal_object())) {
    // A left-out text is digits only.
    const std::optional<std::string_view> text = FDoc->TextOf(n);
    if (!text) return 0;
    return DecodeHexInto(*text, stream);
  }
  if (n && IsTextElement(n)) {
    const char* raw = n.first_child().value();
    const xmltext::TextMarks marks = xmltext::ScanText(raw, FDoc->buffer);
    if (!marks.reference && !marks.nonAscii) {
      return marks.size == 0 ? 0 : DecodeHexInto(std::string_view(raw, marks.size), stream);
    }
  }
  const std::wstring text = ReadString(section, ident, L"");
  if (text.empty()) return 0;
  return DecodeHexInto(std::wstring_view(text), stream);
}

// Stores the bytes from the position to the end, two capitals or digits each (63 becomes "3F"),
// and does not move the position. At the end of the stream the text is empty, which
// ReadBinaryStream reads as 0 bytes.
TStoreResult TXMLConfig::WriteBinaryStream(const std::wstring& section, const std::wstring& ident,
                                           const TMemoryStream& stream) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  const std::size_t from = std::min(stream.position, stream.bytes.size());
  hex.reserve((stream.bytes.size() - from) * 2);
  for (std::size_t i = from; i < stream.bytes.size(); ++i) {
    hex += kDigits[stream.bytes[i] >> 4];
    hex += kDigits[stream.bytes[i] & 0x0F];
  }
  const std::string s = ToUtf8(section), i = ToUtf8(ident);
  // Hex digits skip the escaping WriteString does, so they go to WriteStringUtf8 directly.
  return Update([&](TXMLConfig& self) { self.WriteStringUtf8(s, i, hex, "binary"); });
}

}  // namespace dorvane
