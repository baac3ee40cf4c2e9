// The store's own serializer and line layout: it writes only what the
// reader accepts (every text escaped, every character XML does not allow
// replaced), so that no save leaves a file that does not load.
#include "config/XmlText.h"

#include <cstdint>
#include <functional>
#include <string>

#include "config/XmlBytes.h"
#include "config/uXMLConfig.h"
#include "platform/Text.h"

namespace dorvane::xmltext {

using namespace bytes;

namespace {

// The serializer's piece of text, laid out into the file's text once full.
constexpr std::size_t kPieceSize = 64 * 1024;

// The first position from i on that might hold a byte to escape, a block of
// bytes at a time. narrow: the target encoding when it lacks characters.
std::size_t SkipPlainText(std::string_view text, std::size_t i, bool attribute, const FileEncoding* narrow) {
  while (i + kBlock <= text.size()) {
    if (const unsigned hit = EscapeBytes(text.data() + i, attribute, narrow != nullptr)) return i + FirstMarked(hit);
    i += kBlock;
  }
  return i;
}

// Which bytes need a replacement: 1 in text, 2 only in attribute values.
struct EscapeTable {
  unsigned char kind[256] = {};
  constexpr EscapeTable() {
    for (int c = 0; c < 0x20; ++c) kind[c] = 1;
    kind[static_cast<unsigned char>('\t')] = kind[static_cast<unsigned char>('\n')] =
        kind[static_cast<unsigned char>('\r')] = 0;
    kind[static_cast<unsigned char>('&')] = kind[static_cast<unsigned char>('<')] =
        kind[static_cast<unsigned char>('>')] = 1;
    kind[static_cast<unsigned char>('"')] = 2;
    kind[0xEF] = 3;  // the lead byte of U+FFFE and U+FFFF
  }
};
constexpr EscapeTable kEscape;

void AppendEscaped(std::string& out, std::string_view text, bool attribute, const FileEncoding* narrow) {
  const unsigned char limit = attribute ? 2 : 1;
  const std::size_t n = text.size();
  std::size_t start = 0;
  for (std::size_t i = SkipPlainText(text, 0, attribute, narrow); i < n; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    const unsigned char k = kEscape.kind[c];
    if (k == 3) {
      // U+FFFE and U+FFFF are no XML characters either: a file holding them
      // raw would not load again.
      if (i + 2 < n && static_cast<unsigned char>(text[i + 1]) == 0xBF &&
          (static_cast<unsigned char>(text[i + 2]) & 0xFE) == 0xBE) {
        out.append(text.data() + start, i - start);
        out += narrow && !narrow->Holds(0xFFFD) ? "&#65533;" : "\xEF\xBF\xBD";
        i += 2;
        start = i + 1;
        continue;
      }
    }
    if (narrow && c >= 0x80) {
      // A character the file's encoding lacks goes in as a reference.
      std::size_t j = i;
      const char32_t cp = NextCodePoint(text, j);
      if (!narrow->Holds(cp)) {
        out.append(text.data() + start, i - start);
        out += "&#" + std::to_string(static_cast<std::uint32_t>(cp)) + ";";
        start = j;
      }
      i = j - 1;
      continue;
    }
    if (k == 0 || k > limit) {
      if ((i & 7) == 7) i = SkipPlainText(text, i + 1, attribute, narrow) - 1;
      continue;
    }
    out.append(text.data() + start, i - start);
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      // Control characters are not allowed in XML at all; keep the file
      // readable by any XML reader.
      default: out += narrow && !narrow->Holds(0xFFFD) ? "&#65533;" : "\xEF\xBF\xBD"; break;
    }
    start = i + 1;
  }
  out.append(text.data() + start, n - start);
}

// Where no reference can stand, a character the encoding lacks cannot be
// written at all: that is noted in *lost.
void CheckHeld(std::string_view text, const FileEncoding* narrow, bool* lost) {
  if (!narrow || !lost || *lost) return;
  for (std::size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    if (!narrow->Holds(NextCodePoint(text, i))) {
      *lost = true;
      return;
    }
  }
}

void AppendMarkup(std::string& out, std::string_view text, const FileEncoding* narrow, bool* lost) {
  CheckHeld(text, narrow, lost);
  out += text;
}

void AppendAttributes(std::string& out, const pugi::xml_node& n, const FileEncoding* narrow, bool* lost) {
  for (const auto& a : n.attributes()) {
    out += ' ';
    AppendMarkup(out, a.name(), narrow, lost);
    out += "=\"";
    AppendEscaped(out, a.value(), true, narrow);
    out += '"';
  }
}

void AppendOpen(std::string& out, const pugi::xml_node& n, const FileEncoding* narrow, bool* lost) {
  switch (n.type()) {
    case pugi::node_element:
      out += '<';
      AppendMarkup(out, n.name(), narrow, lost);
      AppendAttributes(out, n, narrow, lost);
      out += n.first_child() ? ">" : "/>";
      break;
    case pugi::node_pcdata:
      AppendEscaped(out, n.value(), false, narrow);
      break;
    case pugi::node_cdata:
      out += "<![CDATA[";
      AppendMarkup(out, n.value(), narrow, lost);
      out += "]]>";
      break;
    case pugi::node_comment:
      out += "<!--";
      AppendMarkup(out, n.value(), narrow, lost);
      out += "-->";
      break;
    case pugi::node_pi:
      out += "<?";
      AppendMarkup(out, n.name(), narrow, lost);
      if (*n.value()) {
        out += ' ';
        AppendMarkup(out, n.value(), narrow, lost);
      }
      out += "?>";
      break;
    case pugi::node_declaration:
      out += "<?";
      AppendMarkup(out, n.name(), narrow, lost);
      AppendAttributes(out, n, narrow, lost);
      out += "?>";
      break;
    case pugi::node_doctype:
      out += "<!DOCTYPE ";
      AppendMarkup(out, n.value(), narrow, lost);
      out += '>';
      break;
    default:
      break;
  }
}

}  // namespace

namespace {

// Writes the document through layout into out; flush is called whenever
// the layout has added a piece, and may hand out on and empty it.
template <class Flush>
bool SerializeInto(const pugi::xml_document& doc, const FileEncoding& target, bool* lost, LineLayout& layout,
                   Flush flush) {
  const FileEncoding* narrow = target.HoldsAll() ? nullptr : &target;
  // Nodes are written into a small piece that stays in the cache and is laid
  // out into the file's text as it fills: no second copy of the whole text.
  std::string piece;
  piece.reserve(kPieceSize + 4096);
  pugi::xml_node node = doc.first_child();
  while (node) {
    AppendOpen(piece, node, narrow, lost);
    if (piece.size() >= kPieceSize) {
      layout.Feed(piece);
      piece.clear();
      if (!flush()) return false;
    }
    if (node.type() == pugi::node_element && node.first_child()) {
      node = node.first_child();
      continue;
    }
    // Climb until a node with a next sibling, closing elements on the way.
    while (node && !node.next_sibling()) {
      node = node.parent();
      if (!node || node.type() == pugi::node_document) {
        node = pugi::xml_node();
        break;
      }
      piece += "</";
      piece += node.name();
      piece += '>';
    }
    if (node) node = node.next_sibling();
  }
  layout.Feed(piece);
  layout.Finish();
  return flush();
}

}  // namespace

std::string Serialize(const pugi::xml_document& doc, std::size_t sizeHint, const FileEncoding& target, bool* lost) {
  std::string out;
  out.reserve(sizeHint);
  LineLayout layout(out);
  SerializeInto(doc, target, lost, layout, [] { return true; });
  return out;
}

bool SerializeTo(const pugi::xml_document& doc, const std::function<bool(std::string_view)>& write) {
  std::string out;
  out.reserve(2 * kPieceSize);
  LineLayout layout(out);
  return SerializeInto(doc, FileEncoding(), nullptr, layout, [&] {
    if (out.size() < kPieceSize) return true;
    const bool written = write(out);
    out.clear();
    return written;
  }) && (out.empty() || write(out));
}

void NormalizeText(std::string& text) {
  const std::size_t n = text.size();
  bool blank = true;
  bool plain = true;
  for (std::size_t i = 0; i < n && plain; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c != ' ' && c != '\t' && c != '\n') blank = false;
    plain = (c >= 0x20 || c == '\t' || c == '\n') &&
            !(c == 0xEF && i + 2 < n && static_cast<unsigned char>(text[i + 1]) == 0xBF &&
              (static_cast<unsigned char>(text[i + 2]) & 0xFE) == 0xBE);
  }
  if (plain) {
    if (blank) text.clear();
    return;
  }
  std::string out;
  out.reserve(n + 16);
  blank = true;
  for (std::size_t i = 0; i < n; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\r') {
      if (i + 1 < n && text[i + 1] == '\n') ++i;
      out += '\n';
      continue;
    }
    if (c != ' ' && c != '\t' && c != '\n') blank = false;
    if (c < 0x20 && c != '\t' && c != '\n') {
      out += "\xEF\xBF\xBD";
    } else if (c == 0xEF && i + 2 < n && static_cast<unsigned char>(text[i + 1]) == 0xBF &&
               (static_cast<unsigned char>(text[i + 2]) & 0xFE) == 0xBE) {
      out += "\xEF\xBF\xBD";
      i += 2;
    } else {
      out += static_cast<char>(c);
    }
  }
  if (blank) out.clear();
  text.swap(out);
}

void LineLayout::Feed(std::string_view text) {
  const std::size_t n = text.size();
  if (n == 0) return;
  const std::size_t before = out_.size();
  std::size_t start = 0;  // copy runs of ordinary bytes in one go
  if (afterCr_ && text[0] == '\n') start = 1;  // the rest of a CR LF already written
  if (afterGt_ && text[0] == '<') out_ += "\r\n";
  afterCr_ = afterGt_ = false;
  const auto skip = [&](std::size_t i) {
    while (i + kBlock <= n) {
      if (const unsigned hit = LineBytes(text.data() + i)) return i + FirstMarked(hit);
      i += kBlock;
    }
    return i;
  };
  for (std::size_t i = skip(start); i < n; ++i) {
    const char c = text[i];
    if (c != '>' && c != '\r' && c != '\n') {
      if ((i & 7) == 7) i = skip(i + 1) - 1;
      continue;
    }
    if (c == '>') {
      if (i + 1 == n) {
        afterGt_ = true;
      } else if (text[i + 1] == '<') {
        out_.append(text.data() + start, i + 1 - start);
        out_ += "\r\n";
        start = i + 1;
      }
    } else {
      out_.append(text.data() + start, i - start);
      out_ += "\r\n";
      if (c == '\r' && i + 1 < n && text[i + 1] == '\n') ++i;
      if (c == '\r' && i + 1 == n) afterCr_ = true;
      start = i + 1;
    }
  }
  out_.append(text.data() + start, n - start);
  // What was written last, since the caller may hand out on and empty it.
  const std::size_t added = out_.size() - before;
  if (added >= 2) {
    tail_[0] = out_[out_.size() - 2];
    tail_[1] = out_.back();
  } else if (added == 1) {
    tail_[0] = tail_[1];
    tail_[1] = out_.back();
  }
}

void LineLayout::Finish() {
  if (tail_[0] != '\r' || tail_[1] != '\n') {
    out_ += "\r\n";
    tail_[0] = '\r';
    tail_[1] = '\n';
  }
}

std::string LayOutLines(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8 + 2);
  LineLayout layout(out);
  layout.Feed(text);
  layout.Finish();
  return out;
}

}  // namespace dorvane::xmltext
