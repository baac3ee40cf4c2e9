// Reading a configuration in: whole, or a large one without its long texts
// (read from the file when asked for), strictly, and recovering a file that a
// killed save left only as a temporary.
#include "config/XmlConfigDocument.h"

#include <algorithm>
#include <new>

#include "config/DeferredText.h"
#include "platform/AtomicFile.h"

namespace dorvane {

using namespace xmlconfig;

TReason xmlconfig::DescribeLoadError(const std::wstring& file, const TReason& reason, std::string_view text,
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
                 {Shown(file), reason, Shown(std::to_wstring(line)), Shown(source)});
}

namespace {
TReason CannotBeRead(const std::wstring& file) { return TReason(N_(L"The file cannot be read: %s"), {Shown(file)}); }

// The XML layer's verdict in our own words, so that it can be translated.
TReason ParseFailure(pugi::xml_parse_status status) {
  switch (status) {
    case pugi::status_file_not_found: return TReason(N_(L"The file was not found"));
    case pugi::status_io_error: return TReason(N_(L"The file could not be read"));
    case pugi::status_out_of_memory: return TReason(N_(L"There is not enough memory to read the file"));
    case pugi::status_unrecognized_tag: return TReason(N_(L"A tag that is not XML"));
    case pugi::status_bad_pi: return TReason(N_(L"A malformed processing instruction or declaration"));
    case pugi::status_bad_comment: return TReason(N_(L"A malformed comment"));
    case pugi::status_bad_cdata: return TReason(N_(L"A malformed CDATA section"));
    case pugi::status_bad_doctype: return TReason(N_(L"A malformed document type declaration"));
    case pugi::status_bad_pcdata: return TReason(N_(L"Malformed text"));
    case pugi::status_bad_start_element: return TReason(N_(L"A malformed start tag"));
    case pugi::status_bad_attribute: return TReason(N_(L"A malformed attribute"));
    case pugi::status_bad_end_element: return TReason(N_(L"A malformed end tag"));
    case pugi::status_end_element_mismatch: return TReason(N_(L"An end tag that does not match its start tag"));
    case pugi::status_no_document_element: return TReason(N_(L"No root element found"));
    default: return TReason(N_(L"The file is not well-formed XML"));
  }
}

}  // namespace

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
  // A file of no bytes (made as an empty document and renamed) holds no
  // entries, so nothing is lost by taking it for a new launcher. Blanks
  // alone are no longer nothing, and stay an error like any other text.
  if (content->bytes.empty()) {
    NewDocument();
    return;
  }
  LoadFromBytes(std::move(content->bytes), FFileName);
}

bool TXMLConfig::Reload(TReason& why) {
  // A file that no longer loads (another program wrote it broken) leaves the
  // document as it was: the window goes on showing it, and nothing is saved
  // over that file.
  std::unique_ptr<TDocument> previous = std::move(FDoc);
  const DocState previousState = FState;
  const TKnownFile previousKnown = FKnown;
  FDoc = std::make_unique<TDocument>();
  FState = DocState::Empty;
  try {
    if (!LoadLeavingOutLongTexts()) LoadWhole();
  } catch (const EXMLConfigError& e) {
    FDoc = std::move(previous);
    FState = previousState;
    FKnown = previousKnown;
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
  // Read a block at a time: the texts are the most of a large file, and the
  // document takes a copy of each, so reading them all at once would need
  // the file's size twice over.
  std::string block;
  std::size_t done = 0;
  const auto undo = [&] {
    for (std::size_t j = 0; j < done; ++j) {
      if (pugi::xml_node added = texts[j].node.first_child()) texts[j].node.remove_child(added);
    }
  };
  for (std::size_t first = 0; first < texts.size();) {
    const std::size_t last = FDoc->BlockLast(first, texts.size());
    if (!FDoc->ReadDeferred(first, last, block)) {
      undo();
      FState = DocState::Closed;
      FLastError = TReason(
          N_(L"\"%s\" has changed on disk since it was read in, so this change was not saved; it is read in again"),
          {Shown(FFileName)});
      return false;
    }
    const std::uint64_t start = texts[first].fileOffset;
    for (std::size_t i = first; i <= last; ++i) {
      pugi::xml_node text = texts[i].node.append_child(pugi::node_pcdata);
      if (!text || !text.set_value(block.data() + (texts[i].fileOffset - start), texts[i].length)) {
        // Out of memory: the document stays as it was, every text still deferred.
        if (text) texts[i].node.remove_child(text);
        undo();
        FLastError = TReason(N_(L"Not enough memory to read in \"%s\" whole"), {Shown(FFileName)});
        return false;
      }
      ++done;
    }
    first = last + 1;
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
  const auto fail = [&](const TReason& reason, std::ptrdiff_t offset) {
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
  if (!r) fail(ParseFailure(r.status), r.offset);
  // pugixml is lenient where an XML reader must not be: a document has exactly
  // one root element and no text outside it.
  int roots = 0;
  for (pugi::xml_node n = doc.document.first_child(); n; n = n.next_sibling()) {
    if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata)
      fail(TReason(N_(L"Text is not allowed outside the root element")), n.offset_debug());
    if (n.type() == pugi::node_element && ++roots > 1) fail(TReason(N_(L"Only one root element is allowed")), n.offset_debug());
  }
  if (roots == 0) fail(TReason(N_(L"No root element found")), static_cast<std::ptrdiff_t>(size));
  if (const xmltext::StrictCheck c = xmltext::CheckAndResolve(doc.document, doc.buffer); !c.ok) fail(c.error, c.offset);
}

void TXMLConfig::EnsureOpen() {
  if (FState != DocState::Closed) return;
  LoadWhole();
}

}  // namespace dorvane
