// The store's node handles, names, and making a store: the rest of it is in
// uXMLConfigLoad (reading in and recovering), uXMLConfigSave (changes and
// saving), uXMLConfigLookup (sections) and uXMLConfigValues (typed values).
#include "config/XmlConfigDocument.h"

#include <algorithm>

#include "platform/AtomicFile.h"

namespace dorvane {

using namespace xmlconfig;

bool TXMLNode::IsElement() const { return Raw(*this).type() == pugi::node_element; }
std::wstring TXMLNode::Name() const { return FromUtf8(Raw(*this).name()); }
std::wstring TXMLNode::Attribute(std::wstring_view name) const {
  return FromUtf8(Raw(*this).attribute(ToUtf8(name).c_str()).value());
}
TXMLNode TXMLNode::Parent() const { return Wrap(Raw(*this).parent()); }
TXMLNode TXMLNode::FirstChild() const { return Wrap(Raw(*this).first_child()); }
TXMLNode TXMLNode::NextSibling() const { return Wrap(Raw(*this).next_sibling()); }

// "&" has to come first: once "<" had become "&lt;", a later pass for "&" would turn that into
// "&amp;lt;".
const std::wstring_view EscapePairs[5][2] = {
    {L"&", L"&amp;"}, {L"<", L"&lt;"}, {L">", L"&gt;"}, {L"'", L"&apos;"}, {L"\"", L"&quot;"}};
// Here "&amp;" comes last, so "&amp;lt;" ends as "&lt;"; taken first, it would go on to become
// "<".
const std::wstring_view UnescapePairs[5][2] = {
    {L"&lt;", L"<"}, {L"&gt;", L">"}, {L"&apos;", L"'"}, {L"&quot;", L"\""}, {L"&amp;", L"&"}};

namespace {

bool IsNameStart(char32_t c) {
  return c == ':' || (c >= 'A' && c <= 'Z') || c == '_' || (c >= 'a' && c <= 'z') || (c >= 0xC0 && c <= 0xD6) ||
         (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D) ||
         (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
         (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
         (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool IsNameChar(char32_t c) {
  return IsNameStart(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
         (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

}  // namespace

EXMLConfigError::EXMLConfigError(Kind kind, TReason reason)
    : EReasonError(reason, ToUtf8(reason.English())), kind_(kind), message_(reason.English()) {}

bool IsValidXmlName(std::string_view name) {
  // Checked before decoding, so a high surrogate in w has its low one behind it and the join below
  // need not test for that.
  if (name.empty() || !IsValidUtf8(name)) return false;
  const std::wstring w = FromUtf8(name);
  bool first = true;
  for (std::size_t i = 0; i < w.size(); ++i) {
    char32_t c = static_cast<char32_t>(w[i]);
    // Where wchar_t has two bytes, as on Windows, a character past U+FFFF takes two units and has
    // to be joined before the range tests; with four bytes, one unit is the character.
    if constexpr (sizeof(wchar_t) == 2) {
      if (c >= 0xD800 && c <= 0xDBFF && i + 1 < w.size()) {
        c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char32_t>(w[++i]) - 0xDC00);
      }
    }
    if (first ? !IsNameStart(c) : !IsNameChar(c)) return false;
    first = false;
  }
  return true;
}

// Runs one pass per pair over the result of the pass before, which is why the order of the tables
// counts.
std::wstring TXMLConfig::ReplacePairs(std::wstring_view text, const std::wstring_view (&pairs)[5][2]) {
  std::wstring current(text);
  for (const auto& pair : pairs) {
    const std::wstring_view from = pair[0];
    const std::wstring_view to = pair[1];
    // Most values hold none of the characters at all; skip the copy then.
    const wchar_t lead = AsciiLower(from[0]);
    if (std::none_of(current.begin(), current.end(), [lead](wchar_t c) { return AsciiLower(c) == lead; })) continue;
    std::wstring next;
    next.reserve(current.size() + current.size() / 8);
    std::size_t i = 0;
    while (i < current.size()) {
      // Case does not count, so "&LT;" is unescaped like "&lt;".
      if (current.size() - i >= from.size() &&
          EqualsAsciiNoCase(std::wstring_view(current).substr(i, from.size()), from)) {
        // Reading resumes behind the match and the text put in is not scanned in this pass, so "&"
        // becoming "&amp;" does not repeat without end.
        next += to;
        i += from.size();
      } else {
        next += current[i++];
      }
    }
    current.swap(next);
  }
  return current;
}

TXMLConfig::TXMLConfig(const std::wstring& fileName, bool readOnly, std::size_t firstTexts)
    : FFileName(fileName),
      FDoc(std::make_unique<TDocument>()),
      FFirstTexts(std::clamp<std::size_t>(firstTexts, 1, kTextsReadTogether)),
      FReadOnly(readOnly) {
  if (FReadOnly) FLastError = TReason(N_(L"\"%s\" is opened read-only"), {Shown(FFileName)});
  if (FileExists(FFileName)) {
    if (!LoadLeavingOutLongTexts()) LoadWhole();
    FFailed = FState != DocState::Open;
    CheckRoot();
    return;
  }
  // A missing file opened read-only gets no document: FState stays Empty and FFailed keeps its
  // initial true.
  if (FReadOnly) return;
  switch (const TSavePlace place = ProbeSavePlace(FFileName); place.kind) {
    case TSavePlace::Kind::Never:
      // Nothing is written where no save can ever go (a folder at the path,
      // a share that is not there): the launcher opens empty and read-only,
      // and says why.
      NewDocument();
      FReadOnly = true;
      FLastError = place.why;
      return;
    case TSavePlace::Kind::NoFolder:
      // Opening writes nothing, not even the folder: the first change makes
      // the folder and the file.
      NewDocument();
      FMakeFolder = true;
      // No save has been tried, so there is no failure to report; FFailed starts as true and has
      // to be cleared for that.
      FFailed = false;
      return;
    case TSavePlace::Kind::File:
    case TSavePlace::Kind::NoFile:
      break;
  }
  // Looked for before a new document is saved, or an empty configuration would take the place of
  // what a broken-off save left behind.
  if (RecoverFromTemporary()) {
    CheckRoot();
    return;
  }
  NewDocument();
  SaveToFile(FFileName, L"");
}

void TXMLConfig::NewDocument() {
  FDoc->document.reset();
  FDoc->buffer.clear();
  FDoc->ForgetDeferred();
  // Back to UTF-8, to agree with the declaration made below whatever encoding an earlier document
  // had.
  FDoc->encoding = xmltext::FileEncoding();
  pugi::xml_node decl = FDoc->document.append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  decl.append_attribute("encoding") = "UTF-8";
  decl.append_attribute("standalone") = "yes";
  FDoc->document.append_child(kRootName);
  FState = DocState::Open;
}

// Defined here and not in the header, where TDocument is incomplete and unique_ptr could not
// delete it.
TXMLConfig::~TXMLConfig() = default;

// Marks memory as changed without changing it, since an Update whose change makes no write saves
// nothing.
TStoreResult TXMLConfig::Save() { return Update([](TXMLConfig& self) { self.FDirty = true; }); }

TReason TXMLConfig::CannotSaveReason() const {
  // Read-only is asked first, so it gives a reason even when no save has failed; the general text
  // stands in when none was recorded.
  if (FReadOnly)
    return FLastError.empty() ? TReason(N_(L"\"%s\" is opened read-only"), {Shown(FFileName)}) : FLastError;
  return FFailed ? FLastError : TReason();
}

}  // namespace dorvane
