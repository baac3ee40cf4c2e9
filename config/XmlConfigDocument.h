#pragma once
// What the parts of the configuration store share and nobody else sees: the
// XML layer's document with what it was read from, and the helpers every
// part uses on the XML layer's nodes.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <pugixml.hpp>

#include "config/XmlText.h"
#include "config/uXMLConfig.h"
#include "platform/FileSystem.h"
#include "platform/Text.h"

namespace dorvane {

struct TXMLConfig::TDocument {
  pugi::xml_document document;
  std::string buffer;  // the text the document was parsed from, in place
  xmltext::FileEncoding encoding;  // what the loaded bytes were read as, and how they are written

  // Long binary texts left out of buffer when the file was read, in document
  // order, with the file they are read from while its identity holds. Nodes
  // that hold one have no text child until the document is made whole.
  struct Deferred {
    pugi::xml_node node;
    std::uint64_t fileOffset = 0;
    std::size_t length = 0;
  };
  std::vector<Deferred> deferred;
  std::unordered_map<const void*, std::size_t> deferredAt;  // node to its place in deferred
  std::wstring deferredFile;
  FileIdentity deferredIdentity;
  // The deferred texts read last, [blockFirst, blockFirst + blockCount), as
  // the file holds them from blockStart on.
  std::string block;
  std::uint64_t blockStart = 0;
  std::size_t blockFirst = 0;
  std::size_t blockCount = 0;

  void ForgetDeferred() {
    deferred.clear();
    deferredAt.clear();
    std::string().swap(block);
    blockCount = 0;
  }
  // The text of a value element: its single text node's, or its deferred
  // text as the file holds it. Nothing when it holds no single text, or its
  // deferred text cannot be read because the file has changed.
  std::optional<std::string_view> TextOf(pugi::xml_node n);
  // The last deferred text read together with the one at index, of at most
  // texts texts.
  std::size_t BlockLast(std::size_t index, std::size_t texts) const;
  // Reads the file from deferred text first to the end of last into bytes,
  // checking that the file is still the one read in and that each of those
  // texts is still all digits.
  bool ReadDeferred(std::size_t first, std::size_t last, std::string& bytes) const;

  // Lookups on the XML layer's own nodes, which the public operations wrap.
  static pugi::xml_node FindChild(pugi::xml_node parent, std::string_view name);
  static pugi::xml_node FindSection(TXMLConfig& self, std::string_view path, bool createMissing);
  static pugi::xml_node FindValue(TXMLConfig& self, std::string_view section, std::string_view ident);
  // Reads utf8 in strictly; throws the load error, described on the text
  // that original() gives, and leaves doc empty then.
  static void Parse(TDocument& doc, std::string utf8, const std::wstring& sourceName,
                    const std::function<std::string()>& original);
};

// The one place where the store's handles and the XML layer's nodes meet.
struct TXMLNodeAccess {
  static pugi::xml_node Get(TXMLNode n) { return pugi::xml_node(reinterpret_cast<pugi::xml_node_struct*>(n.node_)); }
  static TXMLNode Make(pugi::xml_node n) { return TXMLNode(reinterpret_cast<TXMLNodeData*>(n.internal_object())); }
};

namespace xmlconfig {

inline pugi::xml_node Raw(TXMLNode n) { return TXMLNodeAccess::Get(n); }
inline TXMLNode Wrap(pugi::xml_node n) { return TXMLNodeAccess::Make(n); }

inline constexpr char kRootName[] = "Configuration";
inline constexpr char kTypeAttr[] = "type";
// Keeps declaration, comments and PIs, drops blank text. Fragment mode makes
// text outside the root visible, so that such a file can be refused.
// References are resolved by the store itself (xmltext::CheckAndResolve),
// which refuses what pugixml would let through as literal text.
inline constexpr unsigned kParseOptions = (pugi::parse_full | pugi::parse_fragment) & ~pugi::parse_escapes;

struct PathParts {
  std::vector<std::string_view> parts;  // the names before the last one
  std::string_view last;                // the remainder after the last delimiter ("" names the section itself)
};

inline PathParts SplitPath(std::string_view path) {
  PathParts p;
  std::size_t pos;
  while ((pos = path.find('.')) != std::string_view::npos) {
    p.parts.push_back(path.substr(0, pos));
    path.remove_prefix(pos + 1);
  }
  p.last = path;
  return p;
}

inline std::wstring Widen(std::string_view s) { return FromUtf8(s); }

inline TReason Shown(const std::wstring& text) { return TReason::Verbatim(text); }

[[noreturn]] inline void ThrowInvalidName(std::string_view name) {
  throw EXMLConfigError(EXMLConfigError::Kind::InvalidName,
                        TReason(N_(L"\"%s\" is not a valid XML element name"), {Shown(Widen(name))}));
}

inline bool IsTextElement(const pugi::xml_node& n) {
  const pugi::xml_node first = n.first_child();
  return first && first.type() == pugi::node_pcdata && !first.next_sibling();
}

// An element can take a text when it holds nothing, or a single text or CDATA node.
inline bool CanHoldText(const pugi::xml_node& n) {
  const pugi::xml_node first = n.first_child();
  if (!first) return true;
  return !first.next_sibling() && (first.type() == pugi::node_pcdata || first.type() == pugi::node_cdata);
}

// The parser's reason with the line and the start of the offending line, for
// the load error of the file named.
TReason DescribeLoadError(const std::wstring& file, const TReason& reason, std::string_view text,
                          std::size_t offset);

}  // namespace xmlconfig
}  // namespace dorvane
