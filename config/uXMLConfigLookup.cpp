// Sections by their dotted paths: finding, listing, erasing and renaming them.
#include "config/XmlConfigDocument.h"

#include <utility>

namespace dorvane {

using namespace xmlconfig;

// Matches ASCII letters without regard to case, and the first match in document order wins. An
// empty name or a null parent gives a null node, so lookups can be chained without a test between
// them.
pugi::xml_node TXMLConfig::TDocument::FindChild(pugi::xml_node parent, std::string_view name) {
  if (name.empty()) return {};
  for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
    if (child.type() == pugi::node_element && EqualsAsciiNoCase(child.name(), name)) return child;
  }
  return {};
}

// Walks down from the root element, one path part at a time. A closed document is read in again
// first, which can throw and replaces the nodes of the earlier tree. If the document is still not
// open after that, the result is null even with createMissing.
pugi::xml_node TXMLConfig::TDocument::FindSection(TXMLConfig& self, std::string_view path, bool createMissing) {
  self.EnsureOpen();
  if (self.FState != DocState::Open) return {};
  const PathParts p = SplitPath(path);
  if (createMissing) {
    // Refuse an invalid name before anything is added.
    pugi::xml_node node = self.FDoc->document.document_element();
    bool missing = false;
    // Names already present are not tested. From the first missing part on, each one must be
    // valid: with only A present, A.B.C tests B and C, so a bad C throws before B is added.
    const auto check = [&](std::string_view part) {
      if (!missing) node = FindChild(node, part);
      if (!node) missing = true;
      if (missing && !IsValidXmlName(part)) ThrowInvalidName(part);
    };
    for (std::string_view part : p.parts) check(part);
    if (!p.last.empty()) check(p.last);
  }
  pugi::xml_node node = self.FDoc->document.document_element();
  const auto step = [&](std::string_view part) {
    pugi::xml_node child = FindChild(node, part);
    if (!child && createMissing) {
      // The part is a view into the path with no terminator of its own, hence the copy into a
      // string.
      child = node.append_child(std::string(part).c_str());
      child.append_attribute(kTypeAttr) = "section";
    }
    node = child;
  };
  for (std::string_view part : p.parts) {
    step(part);
    // Without createMissing the walk ends at the first absent part.
    if (!node) return {};
  }
  if (!p.last.empty()) step(p.last);
  return node;
}

// Never creates anything. The element's type is not looked at, so a subsection of that name is
// found too.
pugi::xml_node TXMLConfig::TDocument::FindValue(TXMLConfig& self, std::string_view section, std::string_view ident) {
  const pugi::xml_node s = FindSection(self, section, false);
  return s ? FindChild(s, ident) : pugi::xml_node();
}

TXMLNode TXMLConfig::FindSection(const std::wstring& path, bool createMissing) {
  return Wrap(TDocument::FindSection(*this, ToUtf8(path), createMissing));
}

// The name is taken as a single element name and is not split as a path. A null parent gives null
// even with createMissing.
TXMLNode TXMLConfig::FindChildSection(const std::wstring& name, TXMLNode parentNode, bool createMissing) {
  const std::string n = ToUtf8(name);
  pugi::xml_node parent = Raw(parentNode);
  pugi::xml_node child = TDocument::FindChild(parent, n);
  if (!child && createMissing && parent) {
    if (!IsValidXmlName(n)) ThrowInvalidName(n);
    child = parent.append_child(n.c_str());
    child.append_attribute(kTypeAttr) = "section";
  }
  return Wrap(child);
}

bool TXMLConfig::SectionExists(const std::wstring& path) { return static_cast<bool>(FindSection(path, false)); }

TXMLNode TXMLConfig::FindValue(const std::wstring& section, const std::wstring& ident) {
  return Wrap(TDocument::FindValue(*this, ToUtf8(section), ToUtf8(ident)));
}

bool TXMLConfig::ValueExists(const std::wstring& section, const std::wstring& ident) {
  return static_cast<bool>(FindValue(section, ident));
}

void TXMLConfig::ReadSections(const std::wstring& section, std::vector<std::wstring>& list) {
  list.clear();
  const pugi::xml_node s = TDocument::FindSection(*this, ToUtf8(section), false);
  if (!s) return;
  for (pugi::xml_node child = s.first_child(); child; child = child.next_sibling()) {
    // An element counts as a section by its content: one that starts with a child element is
    // listed, while one that starts with text or has no children is not. A value whose long text
    // was left out at loading has no child either, so it stays off the list.
    const pugi::xml_node first = child.first_child();
    if (child.type() == pugi::node_element && first && first.type() != pugi::node_pcdata)
      list.push_back(FromUtf8(child.name()));
  }
}

TStoreResult TXMLConfig::EraseSection(const std::wstring& path) {
  const std::string p = ToUtf8(path);
  if (FUpdateDepth == 0 && !TDocument::FindSection(*this, p, false)) {
    // Nothing to erase is no save, and reported as not done.
    FFailed = true;
    return {false, FLastError};
  }
  return Update([&](TXMLConfig& self) {
    // Looked up again by path, as the update may have read the file in anew since the check above.
    pugi::xml_node s = TDocument::FindSection(self, p, false);
    // The root stays: a document without it could not be read in again.
    if (!s || s == self.FDoc->document.document_element() || !self.CanChange()) return;
    s.parent().remove_child(s);
    self.FDirty = true;
  });
}

// The root keeps its name, since a file with another root name is opened read-only.
bool TXMLConfig::RenameNode(TXMLNode handle, const std::wstring& newName) {
  const pugi::xml_node node = Raw(handle);
  if (!node || node.type() != pugi::node_element || node == FDoc->document.document_element()) return false;
  const std::string name = ToUtf8(newName);
  if (!IsValidXmlName(name)) return false;
  // A countdown that forces a refusal: at 2, two renames pass and the third fails, as do those
  // after it. A negative value never refuses.
  if (FRenameFaultAfter == 0) return false;
  if (FRenameFaultAfter > 0) --FRenameFaultAfter;
  return pugi::xml_node(node).set_name(name.c_str());
}

// All or nothing: one refused rename takes back those made before it.
bool TXMLConfig::ApplyRenames(const std::vector<TRename>& renames) {
  if (!CanChange()) return false;
  // The old names, first seen first, to put back when one is refused.
  std::vector<std::pair<pugi::xml_node, std::string>> old;
  for (const TRename& r : renames) {
    const pugi::xml_node node = Raw(r.node);
    if (node) old.emplace_back(node, node.name());
    if (!RenameNode(r.node, r.newName)) {
      // Backwards, so that a node listed twice gets its first name back: after a to b to c, b is
      // restored and then a.
      for (auto it = old.rbegin(); it != old.rend(); ++it) it->first.set_name(it->second.c_str());
      Refuse(TReason(N_(L"\"%s\" cannot be renamed to \"%s\""),
                     {Shown(node ? Widen(node.name()) : std::wstring()), Shown(r.newName)}));
      return false;
    }
  }
  if (!renames.empty()) FDirty = true;
  return true;
}

bool TXMLConfig::RenameNodes(const std::vector<TRename>& renames) {
  if (FUpdateDepth > 0) return ApplyRenames(renames);
  // Each node by the names of its elements from below the root, so that it
  // is found again when the file has to be read in again first.
  std::vector<std::vector<std::string>> paths;
  for (const TRename& r : renames) {
    std::vector<std::string> path;
    // The walk stops below the root, whose parent is the document and not an element. The root or
    // a null handle therefore gives an empty path.
    for (pugi::xml_node n = Raw(r.node); n && n.type() == pugi::node_element && n.parent().type() == pugi::node_element;
         n = n.parent()) {
      path.insert(path.begin(), n.name());
    }
    paths.push_back(std::move(path));
  }
  const TStoreResult result = Update([&](TXMLConfig& self) {
    std::vector<TRename> again;
    for (std::size_t k = 0; k < renames.size(); ++k) {
      // An empty path becomes a null node, which RenameNode refuses, and the whole batch with it.
      // All nodes are found before the first rename, so a parent and its child can be renamed
      // together.
      pugi::xml_node n = paths[k].empty() ? pugi::xml_node() : self.FDoc->document.document_element();
      for (const std::string& name : paths[k]) n = n ? TDocument::FindChild(n, name) : n;
      again.push_back({Wrap(n), renames[k].newName});
    }
    self.ApplyRenames(again);
  });
  return result.ok;
}

}  // namespace dorvane
