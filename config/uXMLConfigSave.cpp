// Changing the store and saving it: one change is one save, under the file's
// save lock, made on top of another writer's change, and taken back when it
// cannot be saved.
#include "config/XmlConfigDocument.h"

#include <algorithm>
#include <utility>

#include "platform/AtomicFile.h"

namespace dorvane {

using namespace xmlconfig;

void TXMLConfig::RollBack() {
  // Under the lock the file was checked to hold what memory held before the
  // change, and it was not replaced: reading it in again takes the change back.
  TReason why;
  // Should even that fail, the document is read in at its next use.
  if (!Reload(why)) FState = DocState::Closed;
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

void TXMLConfig::Remember(const FileIdentity& identity, const TContentDigest& digest) {
  FKnown.exists = true;
  FKnown.identity = identity;
  FKnown.ambiguous = !Settled(identity, FileClockNow());
  FKnown.haveDigest = FKnown.ambiguous;
  FKnown.digest = digest;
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

  // The lock file goes beside the file, so the folder comes first.
  if (FMakeFolder) {
    if (TFileResult made = MakeFolderOf(FFileName); !made) return Fail(std::move(made.reason));
    FMakeFolder = false;
  }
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

  TContentDigest written;
  if (TReason failed = WriteTo(FFileName, FBackupExt, written); !failed.empty()) {
    RollBack();
    return Fail(std::move(failed));
  }
  if (TFileReader file(FFileName); file.IsOpen()) {
    Remember(file.Identity(), written);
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
  TContentDigest written;
  if (TReason failed = WriteTo(fileName, backupExt, written); !failed.empty()) {
    FLastError = std::move(failed);
    return;
  }
  FFailed = false;
  FLastError = TReason();
}

TReason TXMLConfig::WriteTo(const std::wstring& fileName, const std::wstring& backupExt, TContentDigest& digest) {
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
  TDigester digester;
  if (target.encoding == xmltext::Encoding::Utf8) {
    // The document holds only what the reader accepts (every name checked
    // when it was read or added, every text escaped by the serializer), so
    // its UTF-8 text is the file as it is: written as it is made, never
    // whole in memory beside the document.
    const TFileResult written = WriteFileAtomicallyFrom(fileName, [&](const TByteSink& write) {
      return xmltext::SerializeTo(FDoc->document, [&](std::string_view piece) {
        digester.Add(piece);
        return write(piece);
      });
    });
    if (!written) return written.reason;
    FDoc->encoding = target;
    digest = digester.Finish();
    return {};
  }

  bool lost = false;
  // The file's last size is a good guess for the size of this one (the text
  // read in lacks a large file's icons).
  const std::size_t sizeHint =
      std::max<std::size_t>(FDoc->buffer.size(), static_cast<std::size_t>(FKnown.identity.size)) + 4096;
  std::string laidOut = xmltext::Serialize(FDoc->document, sizeHint, target, &lost);
  std::string bytes;
  const auto asUtf8 = [&] {
    pugi::xml_node decl = FDoc->document.first_child();
    if (decl.type() == pugi::node_declaration) {
      pugi::xml_attribute enc = decl.attribute("encoding");
      if (!enc) enc = decl.insert_attribute_after("encoding", decl.attribute("version"));
      enc.set_value("UTF-8");
    }
    target = xmltext::FileEncoding();
    bytes = xmltext::Serialize(FDoc->document, sizeHint);
  };
  if (lost || !xmltext::EncodeFile(laidOut, target, bytes)) {
    asUtf8();
  } else {
    // Another encoding's bytes must give back this very text, in that
    // encoding, when they are read in; a charset that does not map back
    // gets UTF-8 instead.
    const xmltext::Decoded again = xmltext::DecodeFile(bytes);
    if (!again.ok || again.encoding.encoding != target.encoding || again.utf8 != laidOut) asUtf8();
  }

  if (TFileResult written = WriteFileAtomically(fileName, bytes); !written) return std::move(written.reason);
  FDoc->encoding = target;
  digest = DigestOf(bytes);
  return {};
}

}  // namespace dorvane
