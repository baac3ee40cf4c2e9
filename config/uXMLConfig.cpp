#include "config/uXMLConfig.h"

#include <algorithm>
#include <array>
#include <functional>
#include <new>
#include <type_traits>
#include <unordered_map>
#include <utility>

#include "config/DeferredText.h"
#include "config/XmlText.h"
#include "platform/AtomicFile.h"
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

namespace {
pugi::xml_node Raw(TXMLNode n) { return TXMLNodeAccess::Get(n); }
TXMLNode Wrap(pugi::xml_node n) { return TXMLNodeAccess::Make(n); }
}  // namespace

bool TXMLNode::IsElement() const { return Raw(*this).type() == pugi::node_element; }
std::wstring TXMLNode::Name() const { return FromUtf8(Raw(*this).name()); }
std::wstring TXMLNode::Attribute(std::wstring_view name) const {
  return FromUtf8(Raw(*this).attribute(ToUtf8(name).c_str()).value());
}
TXMLNode TXMLNode::Parent() const { return Wrap(Raw(*this).parent()); }
TXMLNode TXMLNode::FirstChild() const { return Wrap(Raw(*this).first_child()); }
TXMLNode TXMLNode::NextSibling() const { return Wrap(Raw(*this).next_sibling()); }

const std::wstring_view EscapePairs[5][2] = {
    {L"&", L"&amp;"}, {L"<", L"&lt;"}, {L">", L"&gt;"}, {L"'", L"&apos;"}, {L"\"", L"&quot;"}};
const std::wstring_view UnescapePairs[5][2] = {
    {L"&lt;", L"<"}, {L"&gt;", L">"}, {L"&apos;", L"'"}, {L"&quot;", L"\""}, {L"&amp;", L"&"}};

namespace {

constexpr char kRootName[] = "Configuration";
constexpr char kTypeAttr[] = "type";
// Keeps declaration, comments and PIs, drops blank text. Fragment mode makes
// text outside the root visible, so that such a file can be refused.
// References are resolved by the store itself (xmltext::CheckAndResolve),
// which refuses what pugixml would let through as literal text.
constexpr unsigned kParseOptions = (pugi::parse_full | pugi::parse_fragment) & ~pugi::parse_escapes;

struct PathParts {
  std::vector<std::string_view> parts;  // the names before the last one
  std::string_view last;                // the remainder after the last delimiter ("" names the section itself)
};

PathParts SplitPath(std::string_view path) {
  PathParts p;
  std::size_t pos;
  while ((pos = path.find('.')) != std::string_view::npos) {
    p.parts.push_back(path.substr(0, pos));
    path.remove_prefix(pos + 1);
  }
  p.last = path;
  return p;
}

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

std::wstring Widen(std::string_view s) { return FromUtf8(s); }

TReason Shown(const std::wstring& text) { return TReason::Verbatim(text); }

[[noreturn]] void ThrowInvalidName(std::string_view name) {
  throw EXMLConfigError(EXMLConfigError::Kind::InvalidName,
                        TReason(N_(L"\"%s\" is not a valid XML element name"), {Shown(Widen(name))}));
}

bool IsTextElement(const pugi::xml_node& n) {
  const pugi::xml_node first = n.first_child();
  return first && first.type() == pugi::node_pcdata && !first.next_sibling();
}

// An element can take a text when it holds nothing, or a single text or CDATA node.
bool CanHoldText(const pugi::xml_node& n) {
  const pugi::xml_node first = n.first_child();
  if (!first) return true;
  return !first.next_sibling() && (first.type() == pugi::node_pcdata || first.type() == pugi::node_cdata);
}

// The parser's reason, the line and the start of the offending line, for the
// load error of the file named.
TReason DescribeLoadError(const std::wstring& file, const std::string& reason, std::string_view text,
                          std::size_t offset) {
  offset = std::min(offset, text.size());
  std::size_t line = 1;
  std::size_t lineStart = 0;
  for (std::size_t i = 0; i < offset; ++i) {
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) {
      ++line;
      lineStart = i + 1;
    }
  }
  std::size_t lineEnd = text.find_first_of("\r\n", lineStart);
  if (lineEnd == std::string_view::npos) lineEnd = text.size();
  std::wstring source = FromUtf8(text.substr(lineStart, lineEnd - lineStart));
  if (source.size() > 40) source.resize(40);
  return TReason(N_(L"%s: %s\r\nLine: %s\r\n%s"),
                 {Shown(file), Shown(Widen(reason)), Shown(std::to_wstring(line)), Shown(source)});
}

TReason CannotBeRead(const std::wstring& file) { return TReason(N_(L"The file cannot be read: %s"), {Shown(file)}); }

}  // namespace

EXMLConfigError::EXMLConfigError(Kind kind, TReason reason)
    : std::runtime_error(ToUtf8(reason.English())), kind_(kind), reason_(std::move(reason)),
      message_(reason_.English()) {}

bool IsBlank(std::wstring_view text) {
  return std::all_of(text.begin(), text.end(), [](wchar_t c) { return c <= L' '; });
}

bool IsValidXmlName(std::string_view name) {
  if (name.empty() || !IsValidUtf8(name)) return false;
  const std::wstring w = FromUtf8(name);
  bool first = true;
  for (std::size_t i = 0; i < w.size(); ++i) {
    char32_t c = static_cast<char32_t>(w[i]);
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
      if (current.size() - i >= from.size() &&
          EqualsAsciiNoCase(std::wstring_view(current).substr(i, from.size()), from)) {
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
  } else if (!FReadOnly && RecoverFromTemporary()) {
    CheckRoot();
  } else if (!FReadOnly) {
    pugi::xml_node decl = FDoc->document.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    decl.append_attribute("standalone") = "yes";
    FDoc->document.append_child(kRootName);
    FState = DocState::Open;
    SaveToFile(FFileName, L"");
  }
}

TXMLConfig::~TXMLConfig() = default;

void TXMLConfig::CheckRoot() {
  if (FState == DocState::Open && std::string_view(FDoc->document.document_element().name()) != kRootName) {
    FForeignRoot = true;
    FReadOnly = true;
    FLastError = TReason(N_(L"\"%s\" is opened read-only: its root element is \"%s\", not \"%s\""),
                         {Shown(FFileName), Shown(Widen(FDoc->document.document_element().name())),
                          Shown(Widen(kRootName))});
  }
}

void TXMLConfig::LoadWhole() {
  std::optional<TFileContent> content = ReadFileWithIdentity(FFileName);
  if (!content) throw EXMLConfigError(EXMLConfigError::Kind::Load, CannotBeRead(FFileName));
  Remember(content->identity, &content->bytes);
  LoadFromBytes(std::move(content->bytes), FFileName);
}

bool TXMLConfig::Reload(TReason& why) {
  FDoc = std::make_unique<TDocument>();
  FState = DocState::Empty;
  try {
    if (!LoadLeavingOutLongTexts()) LoadWhole();
  } catch (const EXMLConfigError& e) {
    FState = DocState::Closed;
    why = e.reason();
    return false;
  }
  CheckRoot();
  if (FReadOnly) {
    why = FLastError;
    return false;
  }
  return true;
}

void TXMLConfig::RollBack() {
  // Under the lock the file was checked to hold what memory held before the
  // change, and it was not replaced: reading it in again takes the change back.
  TReason why;
  if (!Reload(why)) FState = DocState::Closed;
}

bool TXMLConfig::RecoverFromTemporary() {
  // A save killed at the wrong moment on a file system without an atomic
  // rename, or a file deleted by hand while a save ran, can leave the user's
  // launcher only in a temporary of ours. The newest one that reads in whole
  // is put back under the file's name rather than starting an empty launcher.
  // Under the save lock: a writer that holds it may be about to rename its
  // own temporary into place.
  TSaveLock lock = LockForSaving(FFileName, kLockWaitMs, nullptr);
  if (!lock) return false;
  if (FileExists(FFileName)) return false;
  for (const std::wstring& temp : LeftoverTemporaries(FFileName)) {
    std::optional<std::string> bytes = ReadFileBytes(temp);
    if (!bytes) continue;
    try {
      LoadFromBytes(std::move(*bytes), temp);
    } catch (const EXMLConfigError&) {
      continue;
    }
    if (FState != DocState::Open) continue;
    if (!MoveFileTo(temp, FFileName)) {
      // Keep what was read; the next save writes it under the file's name.
      FFailed = true;
      return true;
    }
    FFailed = false;
    return true;
  }
  FDoc->document.reset();
  FDoc->buffer.clear();
  FState = DocState::Empty;
  return false;
}

void TXMLConfig::LoadFromBytes(std::string bytes, const std::wstring& sourceName) {
  xmltext::Decoded decoded = xmltext::DecodeFile(std::move(bytes));
  if (!decoded.ok) {
    throw EXMLConfigError(EXMLConfigError::Kind::Load,
                          DescribeLoadError(sourceName, decoded.error, decoded.utf8, decoded.errorAt));
  }
  FDoc->encoding = decoded.encoding;
  try {
    // In-place parsing changes the buffer: errors are described on the file
    // as it is on disk.
    TDocument::Parse(*FDoc, std::move(decoded.utf8), sourceName, [&] {
      return xmltext::DecodeFile(ReadFileBytes(sourceName).value_or(std::string())).utf8;
    });
  } catch (const EXMLConfigError&) {
    FState = DocState::Closed;
    throw;
  }
  FState = DocState::Open;
}

namespace {

// A launcher of a few dozen entries with icons is this large; below it,
// reading the file whole costs less than a second look at it would.
constexpr std::uint64_t kDeferFromFileSize = 256 * 1024;
// Shorter runs of digits stay in the document: a small icon still fills one.
constexpr std::size_t kDeferFromDigits = 512;
// Read through one small buffer: memory touched for the first time is what a
// start pays for, far more than the copying.
constexpr std::size_t kReadPiece = 64 * 1024;
// Texts read from the file at once: a screenful of rows, which are drawn in order.
constexpr std::size_t kBlockTexts = TXMLConfig::kTextsReadTogether;
constexpr std::size_t kBlockBytes = 1024 * 1024;

// The next element or other node after n in document order.
pugi::xml_node NextInDocument(pugi::xml_node n) {
  if (pugi::xml_node child = n.first_child()) return child;
  while (n) {
    if (pugi::xml_node next = n.next_sibling()) return next;
    n = n.parent();
  }
  return {};
}

}  // namespace

bool TXMLConfig::LoadLeavingOutLongTexts() {
  TFileReader file(FFileName);
  if (!file.IsOpen() || file.Identity().size < kDeferFromFileSize) return false;
  xmltext::THexTextStripper strip(kDeferFromDigits);
  std::string piece(kReadPiece, '\0');
  bool first = true;
  // The file's first bytes are kept until they hold the first block of
  // left-out texts: the first rows drawn need those icons, and keeping them
  // here spares reading the file a second time before the first paint.
  std::string head;
  // Room for all it may keep, so that it grows without being moved: each
  // move would touch as much new memory again.
  head.reserve(kBlockBytes + kReadPiece);
  bool keepHead = true;
  for (;;) {
    const std::optional<std::size_t> got = file.Read(piece.data(), piece.size());
    if (!got) return false;
    if (*got == 0) break;
    const std::string_view bytes(piece.data(), *got);
    // Only UTF-8 without a byte-order mark is read so: every other encoding
    // is converted as a whole.
    if (first && (bytes.size() < 2 || bytes[0] != '<' || bytes[1] == '\0' ||
                  xmltext::FromDeclaredName(xmltext::DeclaredEncoding(bytes)) != xmltext::Encoding::Utf8)) {
      return false;
    }
    first = false;
    if (!strip.Feed(bytes)) return false;
    if (keepHead) {
      head.append(bytes);
      // Once a text beyond the first block is found, the block lies within
      // what is kept; a file with none near its start is not kept at all.
      const std::size_t found = strip.Deferred().size();
      keepHead = found > FFirstTexts ? false
                 : found == 0        ? head.size() < kBlockBytes
                                     : head.size() < strip.Deferred().front().fileOffset + kBlockBytes;
    }
  }
  if (!strip.Finish()) return false;

  std::vector<xmltext::DeferredText>& spans = strip.Deferred();
  const auto giveUp = [&] {
    FDoc->document.reset();
    FDoc->buffer.clear();
    FDoc->ForgetDeferred();
    FDoc->encoding = xmltext::FileEncoding();
    FState = DocState::Empty;
    return false;
  };
  try {
    LoadFromBytes(std::move(strip.Text()), FFileName);
  } catch (const EXMLConfigError&) {
    // Read whole, the file gives its error with the right place in it.
    return giveUp();
  }
  // Each left-out text belongs to the element whose name follows the "<" at
  // its tag offset, since names stay where they were parsed.
  const char* const base = FDoc->buffer.data();
  std::size_t k = 0;
  for (pugi::xml_node n = FDoc->document.first_child(); n && k < spans.size(); n = NextInDocument(n)) {
    if (n.type() != pugi::node_element) continue;
    const char* name = n.name();
    if (name <= base || name > base + FDoc->buffer.size()) return giveUp();
    const std::size_t at = static_cast<std::size_t>(name - base) - 1;
    if (spans[k].tagOffset < at) return giveUp();
    if (spans[k].tagOffset > at) continue;
    if (n.first_child()) return giveUp();
    FDoc->deferredAt.emplace(n.internal_object(), FDoc->deferred.size());
    FDoc->deferred.push_back({n, spans[k].fileOffset, spans[k].length});
    ++k;
  }
  if (k != spans.size()) return giveUp();
  FDoc->deferredFile = FFileName;
  FDoc->deferredIdentity = file.Identity();
  // No digest of a file read in pieces: while its write time cannot tell,
  // the next save takes it for changed and reads it in again.
  Remember(file.Identity(), nullptr);
  if (!FDoc->deferred.empty()) {
    // The stripper has taken each of these texts for digits only, as a read
    // of the block would check.
    const std::size_t last = FDoc->BlockLast(0, FFirstTexts);
    const std::uint64_t end = FDoc->deferred[last].fileOffset + FDoc->deferred[last].length;
    if (end <= head.size()) {
      // The kept bytes become the block as they are, from the file's start:
      // a copy of the block's part would touch its size in new memory.
      head.resize(static_cast<std::size_t>(end));
      FDoc->block = std::move(head);
      FDoc->blockStart = 0;
      FDoc->blockFirst = 0;
      FDoc->blockCount = last + 1;
    }
  }
  return true;
}

std::optional<std::string_view> TXMLConfig::TDocument::TextOf(pugi::xml_node n) {
  if (!n) return std::nullopt;
  if (!deferred.empty()) {
    if (const auto it = deferredAt.find(n.internal_object()); it != deferredAt.end()) {
      const std::size_t index = it->second;
      if (index < blockFirst || index >= blockFirst + blockCount) {
        // Read this text and the next ones in one go.
        blockCount = 0;
        const std::size_t last = BlockLast(index, kBlockTexts);
        if (!ReadDeferred(index, last, block)) return std::nullopt;
        blockStart = deferred[index].fileOffset;
        blockFirst = index;
        blockCount = last - index + 1;
      }
      const Deferred& d = deferred[index];
      return std::string_view(block.data() + (d.fileOffset - blockStart), d.length);
    }
  }
  if (!IsTextElement(n)) return std::nullopt;
  return std::string_view(n.first_child().value());
}

std::size_t TXMLConfig::TDocument::BlockLast(std::size_t index, std::size_t texts) const {
  std::size_t last = index;
  while (last + 1 < deferred.size() && last + 1 - index < texts &&
         deferred[last + 1].fileOffset + deferred[last + 1].length - deferred[index].fileOffset <= kBlockBytes) {
    ++last;
  }
  return last;
}

bool TXMLConfig::TDocument::ReadDeferred(std::size_t first, std::size_t last, std::string& bytes) const {
  const std::uint64_t start = deferred[first].fileOffset;
  TFileReader file(deferredFile);
  if (!file.IsOpen() || !(file.Identity() == deferredIdentity)) return false;
  bytes.resize(static_cast<std::size_t>(deferred[last].fileOffset + deferred[last].length - start));
  if (!file.ReadAt(start, bytes.data(), bytes.size())) return false;
  // The identity held, so these are the digits read at loading; a file
  // changed within the same instant still gives no non-digit.
  for (std::size_t i = first; i <= last; ++i) {
    const std::string_view text = std::string_view(bytes).substr(deferred[i].fileOffset - start, deferred[i].length);
    if (xmltext::HexDigitRun(text) != text.size()) return false;
  }
  return true;
}

bool TXMLConfig::MakeWhole() {
  if (FDoc->deferred.empty()) return true;
  std::vector<TDocument::Deferred>& texts = FDoc->deferred;
  const std::uint64_t start = texts.front().fileOffset;
  std::string all;
  if (!FDoc->ReadDeferred(0, texts.size() - 1, all)) {
    FState = DocState::Closed;
    FLastError = TReason(
        N_(L"\"%s\" has changed on disk since it was read in, so this change was not saved; it is read in again"),
        {Shown(FFileName)});
    return false;
  }
  for (std::size_t i = 0; i < texts.size(); ++i) {
    pugi::xml_node text = texts[i].node.append_child(pugi::node_pcdata);
    if (!text || !text.set_value(all.data() + (texts[i].fileOffset - start), texts[i].length)) {
      // Out of memory: the document stays as it was, every text still deferred.
      for (std::size_t j = 0; j <= i; ++j) {
        if (pugi::xml_node added = texts[j].node.first_child()) texts[j].node.remove_child(added);
      }
      FLastError = TReason(N_(L"Not enough memory to read in \"%s\" whole"), {Shown(FFileName)});
      return false;
    }
  }
  FDoc->ForgetDeferred();
  return true;
}

void TXMLConfig::TDocument::Parse(TDocument& doc, std::string utf8, const std::wstring& sourceName,
                                  const std::function<std::string()>& original) {
  const std::size_t size = utf8.size();
  doc.document.reset();
  doc.buffer.clear();
  doc.ForgetDeferred();
  const auto fail = [&](const std::string& reason, std::ptrdiff_t offset) {
    doc.document.reset();
    doc.buffer.clear();
    const std::string text = original();
    throw EXMLConfigError(
        EXMLConfigError::Kind::Load,
        DescribeLoadError(sourceName, reason, text, static_cast<std::size_t>(std::max<std::ptrdiff_t>(offset, 0))));
  };
  if (const xmltext::StrictCheck c = xmltext::FindForbiddenCharacter(utf8); !c.ok) fail(c.error, c.offset);
  // Parsed in place: the document keeps its strings in the buffer.
  doc.buffer = std::move(utf8);
  pugi::xml_parse_result r;
  try {
    r = doc.document.load_buffer_inplace(doc.buffer.data(), doc.buffer.size(), kParseOptions, pugi::encoding_utf8);
  } catch (const std::bad_alloc&) {
    r.status = pugi::status_out_of_memory;
  }
  if (!r) fail(r.description(), r.offset);
  // pugixml is lenient where an XML reader must not be: a document has exactly
  // one root element and no text outside it.
  int roots = 0;
  for (pugi::xml_node n = doc.document.first_child(); n; n = n.next_sibling()) {
    if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata)
      fail("Text is not allowed outside the root element", n.offset_debug());
    if (n.type() == pugi::node_element && ++roots > 1) fail("Only one root element is allowed", n.offset_debug());
  }
  if (roots == 0) fail("No root element found", static_cast<std::ptrdiff_t>(size));
  if (const xmltext::StrictCheck c = xmltext::CheckAndResolve(doc.document, doc.buffer); !c.ok) fail(c.error, c.offset);
}

void TXMLConfig::EnsureOpen() {
  if (FState != DocState::Closed) return;
  LoadWhole();
}

namespace {

// How long after its write time a file's time stamp may still be shared by
// a later write: the tick of coarse file systems (two seconds on FAT) with
// room for the clock the system stamps files with.
constexpr std::uint64_t kStampTick = 2 * kFileClockPerSecond;

bool Settled(const FileIdentity& identity, std::uint64_t now) {
  return now > std::max(identity.writeTime, identity.changeTime) + kStampTick;
}

}  // namespace

void TXMLConfig::Remember(const FileIdentity& identity, const std::string* bytes) {
  FKnown.exists = true;
  FKnown.identity = identity;
  FKnown.ambiguous = !Settled(identity, FileClockNow());
  FKnown.haveDigest = FKnown.ambiguous && bytes;
  if (FKnown.haveDigest) FKnown.digest = DigestOf(*bytes);
}

TXMLConfig::FileCheck TXMLConfig::CheckFile() {
  TFileReader file(FFileName);
  if (!file.IsOpen()) {
    // A file removed meanwhile is written again with this store's document
    // (nothing of it is lost).
    const std::optional<FileIdentity> stamp = FileStampOf(FFileName);
    if (!stamp) return FileCheck::Same;
    // One another program holds open sharing nothing can only be told by
    // its size and write time; when they are ours, the save goes on (and
    // waits for the file, as it would without this check).
    return FKnown.exists && stamp->size == FKnown.identity.size && stamp->writeTime == FKnown.identity.writeTime
               ? FileCheck::Same
               : FileCheck::Changed;
  }
  if (!FKnown.exists || !(file.Identity() == FKnown.identity)) return FileCheck::Changed;
  if (!FKnown.ambiguous) return FileCheck::Same;
  if (!FKnown.haveDigest) return FileCheck::Changed;
  // The same identity within the tick of its write time: only the bytes tell.
  const std::optional<TContentDigest> digest = DigestOfFile(file);
  if (!digest || !(*digest == FKnown.digest)) return FileCheck::Changed;
  // Checked after the tick had passed: a later write would have a later time.
  if (Settled(file.Identity(), FileClockNow())) FKnown.ambiguous = false;
  return FileCheck::Same;
}

TStoreResult TXMLConfig::Fail(TReason why) {
  FFailed = true;
  FLastError = why;
  return {false, std::move(why)};
}

TStoreResult TXMLConfig::Succeed() {
  FFailed = false;
  FLastError = TReason();
  return {true, {}};
}

void TXMLConfig::Refuse(TReason why) {
  if (!FRefused) FRefused = std::move(why);
}

bool TXMLConfig::CanChange() {
  if (FRefused) return false;
  if (FReadOnly) {
    Refuse(FLastError.empty() ? TReason(N_(L"\"%s\" is opened read-only"), {Shown(FFileName)}) : FLastError);
    return false;
  }
  if (FUpdateDepth == 0 || FState != DocState::Open) {
    Refuse(TReason(N_(L"Nothing to write to in \"%s\": no document is loaded"), {Shown(FFileName)}));
    return false;
  }
  return true;
}

TStoreResult TXMLConfig::Update(const std::function<void(TXMLConfig&)>& change) {
  if (FUpdateDepth > 0) {
    change(*this);
    if (FRefused) return {false, *FRefused};
    return {true, {}};
  }
  FFailed = true;
  // FLastError says why since the store was made.
  if (FReadOnly) return {false, FLastError};
  EnsureOpen();
  if (FState != DocState::Open)
    return Fail(TReason(N_(L"Nothing to save to \"%s\": no document is loaded"), {Shown(FFileName)}));

  TReason why;
  const TSaveLock lock = LockForSaving(FFileName, kLockWaitMs, &why);
  if (!lock) return Fail(why);
  // Another writer's change since this store's last look goes in first;
  // this change is then made on top of it.
  if (CheckFile() == FileCheck::Changed && !Reload(why)) return Fail(why);
  // Every text goes into the file, also those still in the one read in.
  if (!MakeWhole()) return Fail(FLastError);

  FDirty = false;
  FRefused.reset();
  ++FUpdateDepth;
  try {
    change(*this);
  } catch (...) {
    --FUpdateDepth;
    FRefused.reset();
    if (FDirty) RollBack();
    FDirty = false;
    throw;
  }
  --FUpdateDepth;
  const bool dirty = std::exchange(FDirty, false);
  if (FRefused) {
    TReason refused = std::move(*FRefused);
    FRefused.reset();
    if (dirty) RollBack();
    return Fail(std::move(refused));
  }
  if (!dirty) return Succeed();

  std::string written;
  if (TReason failed = WriteTo(FFileName, FBackupExt, written); !failed.empty()) {
    RollBack();
    return Fail(std::move(failed));
  }
  if (TFileReader file(FFileName); file.IsOpen()) {
    Remember(file.Identity(), &written);
  } else {
    FKnown = TKnownFile();
  }
  // Under the lock no other writer is between creating its temporary and
  // renaming it: every temporary left is a killed writer's.
  RemoveLeftoverTemporaries(lock);
  return Succeed();
}

void TXMLConfig::SaveToFile(const std::wstring& fileName, const std::wstring& backupExt) {
  if (fileName == FFileName) {
    FBackupExt = backupExt;
    (void)Update([](TXMLConfig& self) { self.FDirty = true; });
    FBackupExt.clear();
    return;
  }
  FFailed = true;
  EnsureOpen();
  if (FState != DocState::Open) {
    FLastError = TReason(N_(L"Nothing to save to \"%s\": no document is loaded"), {Shown(fileName)});
    return;
  }
  if (!MakeWhole()) return;
  TReason why;
  const TSaveLock lock = LockForSaving(fileName, kLockWaitMs, &why);
  if (!lock) {
    FLastError = why;
    return;
  }
  std::string written;
  if (TReason failed = WriteTo(fileName, backupExt, written); !failed.empty()) {
    FLastError = std::move(failed);
    return;
  }
  FFailed = false;
  FLastError = TReason();
}

TReason TXMLConfig::WriteTo(const std::wstring& fileName, const std::wstring& backupExt, std::string& bytes) {
  // The file is written in the encoding it was read in. Characters that
  // encoding lacks go into text as references; where no reference can stand
  // (a name, a comment, a processing instruction, CDATA) the file is written
  // in UTF-8 instead, its declaration saying so, so that nothing is lost.
  xmltext::FileEncoding target = FDoc->encoding;
  // UTF-8 is written without a byte-order mark, unless the mark is what made
  // the file UTF-8 against a declaration that names something else.
  if (target.encoding == xmltext::Encoding::Utf8Bom) {
    const pugi::xml_node decl = FDoc->document.first_child();
    const char* declared = decl.type() == pugi::node_declaration ? decl.attribute("encoding").value() : "";
    if (xmltext::FromDeclaredName(declared) == xmltext::Encoding::Utf8) target = xmltext::FileEncoding();
  }
  bool lost = false;
  // The last text read in is a good guess for the size of this one.
  // The file's last size is a good guess for the size of this one (the text
  // read in lacks a large file's icons).
  const std::size_t sizeHint =
      std::max<std::size_t>(FDoc->buffer.size(), static_cast<std::size_t>(FKnown.identity.size)) + 4096;
  std::string laidOut = xmltext::LayOutLines(xmltext::Serialize(FDoc->document, sizeHint, target, &lost));
  bytes.clear();
  const auto asUtf8 = [&] {
    pugi::xml_node decl = FDoc->document.first_child();
    if (decl.type() == pugi::node_declaration) {
      pugi::xml_attribute enc = decl.attribute("encoding");
      if (!enc) enc = decl.insert_attribute_after("encoding", decl.attribute("version"));
      enc.set_value("UTF-8");
    }
    target = xmltext::FileEncoding();
    bytes = xmltext::LayOutLines(xmltext::Serialize(FDoc->document, sizeHint));
  };
  if (target.encoding == xmltext::Encoding::Utf8) {
    // The document holds only what the reader accepts (every name checked
    // when it was read or added, every text escaped by the serializer), so
    // its UTF-8 text is the file as it is.
    bytes = std::move(laidOut);
  } else if (lost || !xmltext::EncodeFile(laidOut, target, bytes)) {
    asUtf8();
  } else {
    // Another encoding's bytes must give back this very text, in that
    // encoding, when they are read in; a charset that does not map back
    // gets UTF-8 instead.
    const xmltext::Decoded again = xmltext::DecodeFile(bytes);
    if (!again.ok || again.encoding.encoding != target.encoding || again.utf8 != laidOut) asUtf8();
  }

  if (!IsBlank(backupExt) && FileExists(fileName)) {
    // The backup is a copy, so the file itself is only ever replaced whole.
    std::wstring backup = fileName.substr(0, fileName.size() - FileNameOf(fileName).size());
    std::wstring name = FileNameOf(fileName);
    const std::size_t dot = name.rfind(L'.');
    backup += (dot == std::wstring::npos ? name : name.substr(0, dot)) + backupExt;
    if (FileExists(backup) && !DeleteFileAt(backup))
      return TReason(N_(L"Cannot delete the old backup \"%s\""), {Shown(backup)});
    const std::optional<std::string> old = ReadFileBytes(fileName);
    if (!old) return TReason(N_(L"Cannot read \"%s\" for its backup"), {Shown(fileName)});
    if (TFileResult r = WriteFileAtomically(backup, *old); !r) return std::move(r.reason);
  }

  if (TFileResult written = WriteFileAtomically(fileName, bytes); !written) return std::move(written.reason);
  FDoc->encoding = target;
  return {};
}

pugi::xml_node TXMLConfig::TDocument::FindChild(pugi::xml_node parent, std::string_view name) {
  if (name.empty()) return {};
  for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
    if (child.type() == pugi::node_element && EqualsAsciiNoCase(child.name(), name)) return child;
  }
  return {};
}

pugi::xml_node TXMLConfig::TDocument::FindSection(TXMLConfig& self, std::string_view path, bool createMissing) {
  self.EnsureOpen();
  if (self.FState != DocState::Open) return {};
  const PathParts p = SplitPath(path);
  if (createMissing) {
    // Refuse an invalid name before anything is added.
    pugi::xml_node node = self.FDoc->document.document_element();
    bool missing = false;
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
      child = node.append_child(std::string(part).c_str());
      child.append_attribute(kTypeAttr) = "section";
    }
    node = child;
  };
  for (std::string_view part : p.parts) {
    step(part);
    if (!node) return {};
  }
  if (!p.last.empty()) step(p.last);
  return node;
}

pugi::xml_node TXMLConfig::TDocument::FindValue(TXMLConfig& self, std::string_view section, std::string_view ident) {
  const pugi::xml_node s = FindSection(self, section, false);
  return s ? FindChild(s, ident) : pugi::xml_node();
}

TXMLNode TXMLConfig::FindSection(const std::wstring& path, bool createMissing) {
  return Wrap(TDocument::FindSection(*this, ToUtf8(path), createMissing));
}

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

std::wstring TXMLConfig::StringFromText(std::wstring_view stored) {
  std::wstring result = ReplacePairs(stored, UnescapePairs);
  if (result == L"&#0;") result.clear();
  return result;
}

bool TXMLConfig::BoolFromText(std::wstring_view stored) const {
  const std::wstring v = AsciiLowerCase(std::wstring(stored));
  const std::wstring f = L"0-no-false-" + AsciiLowerCase(FFalseText);
  return v.empty() || f.find(v) == std::wstring::npos;
}

std::wstring TXMLConfig::ReadString(const std::wstring& section, const std::wstring& ident,
                                    const std::wstring& defaultValue) {
  FFailed = true;
  const std::optional<std::string_view> text =
      FDoc->TextOf(TDocument::FindValue(*this, ToUtf8(section), ToUtf8(ident)));
  if (!text) return defaultValue;
  std::wstring result = StringFromText(FromUtf8(*text));
  FFailed = false;
  return result;
}

std::vector<TSectionValues> TXMLConfig::ReadSectionValues(const std::wstring& section,
                                                          const std::vector<std::wstring>& idents) {
  std::vector<TSectionValues> out;
  FFailed = true;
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
    std::vector<bool> seen(wanted.size(), false);
    for (pugi::xml_node value = first; value; value = value.next_sibling()) {
      if (value.type() != pugi::node_element) continue;
      const std::string_view name = value.name();
      for (std::size_t i = 0; i < wanted.size(); ++i) {
        // The first match wins, as FindValue's would.
        if (seen[i] || !EqualsAsciiNoCase(name, wanted[i])) continue;
        seen[i] = true;
        if (const std::optional<std::string_view> text = FDoc->TextOf(value)) entry.texts[i] = FromUtf8(*text);
      }
    }
    out.push_back(std::move(entry));
  }
  FFailed = false;
  return out;
}

void TXMLConfig::WriteStringUtf8(std::string_view section, std::string_view ident, std::string_view value,
                                 std::string_view valueType) {
  if (!CanChange()) return;

  // Everything that can be refused is checked before the document changes.
  pugi::xml_node target;
  if (!ident.empty()) {
    target = TDocument::FindValue(*this, section, ident);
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
  xmltext::NormalizeText(text);
  while (target.first_child()) target.remove_child(target.first_child());
  if (!text.empty()) target.append_child(pugi::node_pcdata).set_value(text.c_str());
  FDirty = true;
}

TStoreResult TXMLConfig::WriteString(const std::wstring& section, const std::wstring& ident,
                                     const std::wstring& value, const std::wstring& valueType) {
  const std::string s = ToUtf8(section), i = ToUtf8(ident), v = ToUtf8(ReplacePairs(value, EscapePairs)),
                    t = ToUtf8(valueType);
  return Update([&](TXMLConfig& self) { self.WriteStringUtf8(s, i, v, t); });
}

bool TXMLConfig::ReadBool(const std::wstring& section, const std::wstring& ident, bool defaultValue) {
  FFailed = true;
  const std::optional<std::string_view> text =
      FDoc->TextOf(TDocument::FindValue(*this, ToUtf8(section), ToUtf8(ident)));
  if (!text) return defaultValue;
  FFailed = false;
  return BoolFromText(FromUtf8(*text));
}

TStoreResult TXMLConfig::WriteBool(const std::wstring& section, const std::wstring& ident, bool value) {
  return WriteString(section, ident, value ? FTrueText : FFalseText, L"boolean");
}

namespace {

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
    if ((hi | lo) > 0x0F) break;
    out[i] = static_cast<std::uint8_t>(hi << 4 | lo);
  }
  stream.position = p;
  return static_cast<std::int64_t>(stream.bytes.size() - p);
}

}  // namespace

std::int64_t TXMLConfig::ReadBinaryStream(const std::wstring& section, const std::wstring& ident,
                                          TMemoryStream& stream) {
  // Icons are read on every drawn row: plain ASCII digits, which unescaping
  // would leave as they are, are decoded straight from the document.
  FFailed = true;
  const pugi::xml_node n = TDocument::FindValue(*this, ToUtf8(section), ToUtf8(ident));
  if (n && FDoc->deferredAt.count(n.internal_object())) {
    // A left-out text is digits only.
    const std::optional<std::string_view> text = FDoc->TextOf(n);
    if (!text) return 0;
    FFailed = false;
    return DecodeHexInto(*text, stream);
  }
  if (n && IsTextElement(n)) {
    const char* raw = n.first_child().value();
    const xmltext::TextMarks marks = xmltext::ScanText(raw, FDoc->buffer);
    if (!marks.reference && !marks.nonAscii) {
      FFailed = false;
      return marks.size == 0 ? 0 : DecodeHexInto(std::string_view(raw, marks.size), stream);
    }
  }
  const std::wstring text = ReadString(section, ident, L"");
  if (text.empty()) return 0;
  return DecodeHexInto(std::wstring_view(text), stream);
}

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
  return Update([&](TXMLConfig& self) { self.WriteStringUtf8(s, i, hex, "binary"); });
}

void TXMLConfig::ReadSections(const std::wstring& section, std::vector<std::wstring>& list) {
  list.clear();
  FFailed = true;
  const pugi::xml_node s = TDocument::FindSection(*this, ToUtf8(section), false);
  if (!s) return;
  for (pugi::xml_node child = s.first_child(); child; child = child.next_sibling()) {
    const pugi::xml_node first = child.first_child();
    if (child.type() == pugi::node_element && first && first.type() != pugi::node_pcdata)
      list.push_back(FromUtf8(child.name()));
  }
  FFailed = false;
}

TStoreResult TXMLConfig::EraseSection(const std::wstring& path) {
  const std::string p = ToUtf8(path);
  if (FUpdateDepth == 0 && !TDocument::FindSection(*this, p, false)) {
    // Nothing to erase is no save, and reported as not done.
    FFailed = true;
    return {false, FLastError};
  }
  return Update([&](TXMLConfig& self) {
    pugi::xml_node s = TDocument::FindSection(self, p, false);
    // The root stays: a document without it could not be read in again.
    if (!s || s == self.FDoc->document.document_element() || !self.CanChange()) return;
    s.parent().remove_child(s);
    self.FDirty = true;
  });
}

bool TXMLConfig::RenameNode(TXMLNode handle, const std::wstring& newName) {
  const pugi::xml_node node = Raw(handle);
  if (!node || node.type() != pugi::node_element || node == FDoc->document.document_element()) return false;
  const std::string name = ToUtf8(newName);
  if (!IsValidXmlName(name)) return false;
  if (FRenameFaultAfter == 0) return false;
  if (FRenameFaultAfter > 0) --FRenameFaultAfter;
  return pugi::xml_node(node).set_name(name.c_str());
}

bool TXMLConfig::ApplyRenames(const std::vector<TRename>& renames) {
  if (!CanChange()) return false;
  // The old names, first seen first, to put back when one is refused.
  std::vector<std::pair<pugi::xml_node, std::string>> old;
  for (const TRename& r : renames) {
    const pugi::xml_node node = Raw(r.node);
    if (node) old.emplace_back(node, node.name());
    if (!RenameNode(r.node, r.newName)) {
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
    for (pugi::xml_node n = Raw(r.node); n && n.type() == pugi::node_element && n.parent().type() == pugi::node_element;
         n = n.parent()) {
      path.insert(path.begin(), n.name());
    }
    paths.push_back(std::move(path));
  }
  const TStoreResult result = Update([&](TXMLConfig& self) {
    std::vector<TRename> again;
    for (std::size_t k = 0; k < renames.size(); ++k) {
      pugi::xml_node n = paths[k].empty() ? pugi::xml_node() : self.FDoc->document.document_element();
      for (const std::string& name : paths[k]) n = n ? TDocument::FindChild(n, name) : n;
      again.push_back({Wrap(n), renames[k].newName});
    }
    self.ApplyRenames(again);
  });
  return result.ok;
}

}  // namespace dorvane
