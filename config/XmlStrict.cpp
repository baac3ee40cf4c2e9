// Where an XML reader must refuse what pugixml lets through: forbidden
// characters, names, references, "]]>" in text and "--" in comments.
#include "config/XmlText.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "config/XmlBytes.h"
#include "config/uXMLConfig.h"
#include "platform/Text.h"

namespace dorvane::xmltext {

using namespace bytes;

namespace {

// A name from the file, shown as it stands.
TReason Verbatim(std::string_view utf8) { return TReason::Verbatim(FromUtf8(utf8)); }


// The gaps are the C0 controls other than tab, line feed and carriage return, the surrogates D800
// to DFFF, and U+FFFE and U+FFFF. Zero is refused too, which matters to CheckAndResolve: it hands
// the resolved text on as a C string, which a NUL from "&#0;" would cut short.
bool IsXmlChar(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0x10FFFF);
}

bool IsAsciiNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':'; }
bool IsAsciiNameChar(char c) { return IsAsciiNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

}  // namespace

StrictCheck FindForbiddenCharacter(std::string_view text) {
  const std::size_t n = text.size();
  // The one byte at i, on its own; nothing when it is allowed.
  const auto forbiddenAt = [&](std::size_t i) -> std::optional<StrictCheck> {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') {
      char code[8];
      // c is below 0x20 here, so the longest text is "U+001F": six characters and the NUL, which
      // fit in the eight.
      std::snprintf(code, sizeof code, "U+%04X", unsigned{c});
      return StrictCheck{false, TReason(N_(L"A control character (%s) is not allowed in XML"), {Verbatim(code)}),
                         static_cast<std::ptrdiff_t>(i)};
    }
    // In UTF-8, U+FFFE is EF BF BE and U+FFFF is EF BF BF, so masking the last bit of the third
    // byte matches both. The look ahead is bounded by the text and not by the block, so a
    // character lying across two blocks is found as well.
    if (c == 0xEF && i + 2 < n && static_cast<unsigned char>(text[i + 1]) == 0xBF &&
        (static_cast<unsigned char>(text[i + 2]) & 0xFE) == 0xBE) {
      return StrictCheck{false, TReason(N_(L"The character U+FFFE or U+FFFF is not allowed in XML")),
                         static_cast<std::ptrdiff_t>(i)};
    }
    return std::nullopt;
  };
  std::size_t i = 0;
  // A block at a time; a block with a suspect byte (every line end is one) is
  // looked at byte by byte once, and the scan goes on after it.
  for (; i + kBlock <= n; i += kBlock) {
    if (!ControlOrEfBytes(text.data() + i)) continue;
    for (std::size_t j = i; j < i + kBlock; ++j)
      if (auto bad = forbiddenAt(j)) return *bad;
  }
  for (; i < n; ++i)
    if (auto bad = forbiddenAt(i)) return *bad;
  return {};
}

namespace {

// Replaces the references in raw; false with a reason on a bare "&", an
// unknown entity or a reference to a character XML does not allow.
bool ResolveReferences(std::string_view raw, std::string& out, TReason& error) {
  out.clear();
  // A reference is at least as long as what it stands for ("&lt;" is four bytes for one,
  // "&#x10FFFF;" ten for four), so out does not outgrow raw.
  out.reserve(raw.size());
  std::size_t i = 0;
  while (i < raw.size()) {
    const std::size_t amp = raw.find('&', i);
    if (amp == std::string_view::npos) {
      out.append(raw.substr(i));
      break;
    }
    out.append(raw.substr(i, amp - i));
    const std::size_t semi = raw.find(';', amp + 1);
    const std::string_view name =
        semi == std::string_view::npos ? std::string_view() : raw.substr(amp + 1, semi - amp - 1);
    // A missing ";" left name empty, so it fails here too. In "a & b; c" the name would be " b",
    // and the space shows the "&" to be a bare one; the length limit does the same for a ";" far
    // off.
    const bool plausible = !name.empty() && name.size() <= 32 && name.find_first_of(" \t\r\n&<") == std::string_view::npos;
    if (!plausible) {
      error = TReason(N_(L"A \"&\" that starts no entity or character reference (write it as &amp;)"));
      return false;
    }
    if (name[0] == '#') {
      const bool hex = name.size() > 1 && name[1] == 'x';
      const std::string_view digits = name.substr(hex ? 2 : 1);
      std::uint32_t cp = 0;
      bool ok = !digits.empty();
      for (char d : digits) {
        int v = -1;
        if (d >= '0' && d <= '9') v = d - '0';
        else if (hex && d >= 'a' && d <= 'f') v = d - 'a' + 10;
        else if (hex && d >= 'A' && d <= 'F') v = d - 'A' + 10;
        // Testing cp before the multiplication keeps it within 32 bits: at most 0x10FFFF * 16 +
        // 15. The last digit can still carry it past 0x10FFFF, as in "#x110000", and IsXmlChar
        // then refuses it.
        if (v < 0 || cp > 0x10FFFF) {
          ok = false;
          break;
        }
        cp = cp * (hex ? 16 : 10) + static_cast<std::uint32_t>(v);
      }
      if (!ok || !IsXmlChar(cp)) {
        error = TReason(N_(L"The character reference &%s; names no character XML allows"), {Verbatim(name)});
        return false;
      }
      AppendUtf8(out, cp);
    } else if (name == "lt") {
      out += '<';
    } else if (name == "gt") {
      out += '>';
    } else if (name == "amp") {
      out += '&';
    } else if (name == "apos") {
      out += '\'';
    } else if (name == "quot") {
      out += '"';
    } else {
      error = TReason(N_(L"The entity &%s; is not declared"), {Verbatim(name)});
      return false;
    }
    // The scan goes on after the ";" and what was put in out is not read again, so "&amp;lt;"
    // becomes "&lt;" and not "<".
    i = semi + 1;
  }
  return true;
}


bool IsName(const char* name) {
  const std::string_view n(name);
  if (n.empty()) return false;
  bool ascii = IsAsciiNameStart(n[0]);
  for (std::size_t i = 1; ascii && i < n.size(); ++i) ascii = IsAsciiNameChar(n[i]);
  return ascii || ::dorvane::IsValidXmlName(n);
}

}  // namespace

TextMarks ScanText(const char* p, std::string_view buffer) {
  const auto at = reinterpret_cast<std::uintptr_t>(p);
  const auto begin = reinterpret_cast<std::uintptr_t>(buffer.data());
  const bool inside = !buffer.empty() && at >= begin && at < begin + buffer.size();
  // Outside buffer the limit is the start itself, so the block test below fails each time and the
  // text is read bytewise up to its NUL. Addresses are compared as integers because p may belong
  // to another allocation, where the order of pointers is unspecified.
  const std::uintptr_t limit = inside ? begin + buffer.size() : at;
  TextMarks m;
  const char* q = p;
  for (;;) {
    // A skipped block is not looked at again, so TextMarkBytes has to report a NUL, a "&", a "]"
    // and bytes from 0x80.
    if (reinterpret_cast<std::uintptr_t>(q) + kBlock <= limit && !TextMarkBytes(q)) {
      q += kBlock;
      continue;
    }
    for (const char* stop = q + kBlock; q < stop; ++q) {
      const auto c = static_cast<unsigned char>(*q);
      if (c == '\0') {
        m.size = static_cast<std::size_t>(q - p);
        return m;
      }
      // q[1] is at worst the ending NUL, and q[2] is read only after a second "]", so looking
      // ahead stops at the NUL.
      if (c == '&') m.reference = true;
      else if (c >= 0x80) m.nonAscii = true;
      else if (c == ']' && q[1] == ']' && q[2] == '>') m.cdataEnd = true;
    }
  }
}

// Nodes are checked and changed in one walk, so after a failure the texts before the fault are
// already resolved. A second run over the same document would resolve twice: "&amp;lt;" to "&lt;",
// then to "<".
StrictCheck CheckAndResolve(pugi::xml_document& doc, std::string_view buffer) {
  std::string resolved;
  TReason error;
  const auto failAt = [](TReason why, const pugi::xml_node& at) {
    return StrictCheck{false, std::move(why), at.offset_debug()};
  };
  pugi::xml_node node = doc.first_child();
  while (node) {
    switch (node.type()) {
      case pugi::node_element:
      case pugi::node_declaration: {
        if (node.type() == pugi::node_element && !IsName(node.name()))
          return failAt(TReason(N_(L"\"%s\" is not a valid element name"), {Verbatim(node.name())}), node);
        for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
          if (!IsName(a.name()))
            return failAt(TReason(N_(L"\"%s\" is not a valid attribute name"), {Verbatim(a.name())}), node);
          for (pugi::xml_attribute b = node.first_attribute(); b != a; b = b.next_attribute()) {
            if (std::strcmp(a.name(), b.name()) == 0)
              return failAt(TReason(N_(L"The attribute \"%s\" is given twice"), {Verbatim(a.name())}), node);
          }
          const std::string_view v = a.value();
          // This looks at the raw value, before references are replaced: "&lt;" is allowed and
          // becomes a "<" further down.
          if (v.find('<') != std::string_view::npos)
            return failAt(TReason(N_(L"A \"<\" is not allowed in an attribute value")), node);
          if (v.find('&') != std::string_view::npos) {
            if (!ResolveReferences(v, resolved, error)) return failAt(error, node);
            a.set_value(resolved.c_str());
          }
        }
        break;
      }
      case pugi::node_pi:
        if (!IsName(node.name())) return failAt(TReason(N_(L"\"%s\" is not a valid target"), {Verbatim(node.name())}), node);
        break;
      case pugi::node_comment: {
        // pugixml ends a comment at the first "-->" and takes any "--" before it.
        const std::string_view v = node.value();
        // A final "-" would run into the closing "-->": "<!--a--->" has the value "a-".
        if (v.find("--") != std::string_view::npos || (!v.empty() && v.back() == '-'))
          return failAt(TReason(N_(L"\"--\" is not allowed inside a comment")), node);
        break;
      }
      case pugi::node_pcdata: {
        // Text is nearly all of a launcher (its icons): one pass over each.
        const char* raw = node.value();
        const TextMarks marks = ScanText(raw, buffer);
        // Tested before the references are resolved, as "]]&gt;" is allowed and yields the same
        // three characters.
        if (marks.cdataEnd) return failAt(TReason(N_(L"\"]]>\" is not allowed in text")), node);
        if (marks.reference) {
          if (!ResolveReferences(std::string_view(raw, marks.size), resolved, error)) return failAt(error, node);
          node.set_value(resolved.c_str());
        }
        break;
      }
      default:
        break;
    }
    // Goes down first, then to the next sibling, else up to the nearest ancestor that has one; the
    // document node has no parent, which ends the walk. Without recursion, depth costs no stack.
    if (node.first_child()) {
      node = node.first_child();
      continue;
    }
    while (node && !node.next_sibling()) node = node.parent();
    if (node) node = node.next_sibling();
  }
  return {};
}

}  // namespace dorvane::xmltext
