#pragma once
// The configuration store: one XML file per launcher, read through dotted
// section paths and typed values. Every change (one write, or several made
// together through Update) is saved whole at once, or not at all: a change
// whose save fails is taken back, so the file on disk and the document in
// memory always agree, and nothing needs saving at exit. Saves of one file
// are serialised by a lock, and a save that finds the file changed by
// another writer since this store read or wrote it reads it again and makes
// its own change on top, so neither writer's change is lost. A large file is
// read without its long binary texts (icons), each read from the file when it
// is asked for, while the file is still the one read in, and all of them
// before anything changes.
#include <cstdint>
#include <functional>
#include <optional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/Reason.h"
#include "platform/Text.h"

namespace dorvane {

// The XML layer's node; callers only ever hold it through TXMLNode.
struct TXMLNodeData;

// A node of the document, as lookups hand it out (empty when not found). A
// handle, not an owner: it stays valid while the node is in the document, and
// only the store changes what it points to.
class TXMLNode {
 public:
  TXMLNode() = default;
  explicit operator bool() const noexcept { return node_ != nullptr; }
  bool operator==(const TXMLNode& other) const noexcept = default;

  bool IsElement() const;
  std::wstring Name() const;
  // The value of the attribute of that name, "" when there is none.
  std::wstring Attribute(std::wstring_view name) const;
  TXMLNode Parent() const;
  // Child nodes of any kind, in document order.
  TXMLNode FirstChild() const;
  TXMLNode NextSibling() const;

 private:
  friend struct TXMLNodeAccess;
  explicit TXMLNode(TXMLNodeData* node) noexcept : node_(node) {}
  TXMLNodeData* node_ = nullptr;
};

// One step of TXMLConfig::RenameNodes.
struct TRename {
  TXMLNode node;
  std::wstring newName;
};

// The errors that leave the store: a file that cannot be read in, and the XML
// layer's refusals (a name that is not a valid XML name, text over a section).
class EXMLConfigError : public EReasonError {
 public:
  enum class Kind { Load, InvalidName, TextOverSection };
  EXMLConfigError(Kind kind, TReason reason);
  Kind kind() const noexcept { return kind_; }
  // Why in English; reason() says it to be translated where it is shown.
  const std::wstring& message() const noexcept { return message_; }

 private:
  Kind kind_;
  std::wstring message_;
};

// The outcome of a change to the store: on failure, why (the path and the
// system's message where the system refused).
struct TStoreResult {
  bool ok = false;
  TReason reason;
  explicit operator bool() const noexcept { return ok; }
};

// Bytes with a read/write position, the store's in-memory stream.
struct TMemoryStream {
  std::vector<std::uint8_t> bytes;
  std::size_t position = 0;
};

// True for a name that the XML 1.0 Name production accepts.
bool IsValidXmlName(std::string_view utf8Name);

// A section as one walk over its parent gives it: its name and the stored
// texts of the values asked for (nothing where a value is missing or holds no
// single text), in the order asked.
struct TSectionValues {
  std::wstring name;
  std::vector<std::optional<std::wstring>> texts;
};

class TXMLConfig {
 public:
  // A large file's long texts (icons) are read when asked for, this many at a
  // time, in the order the file holds them.
  static constexpr std::size_t kTextsReadTogether = 40;

  // Opens FileName, or creates and saves a new configuration there when no file
  // exists (unless readOnly). A file of no bytes holds no entries: it opens
  // as a new configuration, written at the first change. Where no file is
  // and its folder is missing, nothing is written until the first change,
  // which makes the folder too. Where nothing can ever be saved (a folder at
  // the path, a share or drive that is not there) the store opens empty and
  // read-only, LastError saying why, and writes nothing. Throws
  // EXMLConfigError (Load) when an existing file cannot be read in; the file
  // is then left untouched.
  // Of a large file, the first firstTexts long texts (at least one, at most
  // kTextsReadTogether) are kept from reading it in: what the first look at
  // the file wants, which then needs no second reading.
  TXMLConfig(const std::wstring& fileName, bool readOnly, std::size_t firstTexts = kTextsReadTogether);
  ~TXMLConfig();
  TXMLConfig(const TXMLConfig&) = delete;
  TXMLConfig& operator=(const TXMLConfig&) = delete;

  // Saves the whole document to fileName; to the store's own file, under its
  // lock and on top of another writer's change like every change is.
  void SaveToFile(const std::wstring& fileName, const std::wstring& backupExt);
  // Saves the whole document to the store's own file now, as SaveToFile
  // does, and says how that went.
  [[nodiscard]] TStoreResult Save();

  // Makes every write that change makes (WriteString, WriteBool,
  // WriteBinaryStream, EraseSection, RenameNodes) in memory only, then saves
  // once: all of them or none. Under the save lock, a file changed by another
  // writer since this store read or wrote it is read in first and change runs
  // on that, so change must find what it works on by name, not by nodes
  // looked up before. A change that makes no write saves nothing. On failure
  // (a write refused, the save failed, or change threw, which is then thrown
  // on) the document is what the file holds. Inside a change, a nested Update
  // just runs as part of it.
  [[nodiscard]] TStoreResult Update(const std::function<void(TXMLConfig&)>& change);
  // How long a save waits for another writer's save of the same file.
  static constexpr unsigned kLockWaitMs = 10000;

  TXMLNode FindSection(const std::wstring& path, bool createMissing);
  TXMLNode FindChildSection(const std::wstring& name, TXMLNode parent, bool createMissing);
  bool SectionExists(const std::wstring& path);
  TXMLNode FindValue(const std::wstring& section, const std::wstring& ident);
  bool ValueExists(const std::wstring& section, const std::wstring& ident);

  std::wstring ReadString(const std::wstring& section, const std::wstring& ident, const std::wstring& defaultValue);
  // The single writes are each a change of their own (see Update); inside an
  // Update they change memory only. The result says how the change went.
  TStoreResult WriteString(const std::wstring& section, const std::wstring& ident, const std::wstring& value,
                           const std::wstring& valueType = L"");
  bool ReadBool(const std::wstring& section, const std::wstring& ident, bool defaultValue);
  TStoreResult WriteBool(const std::wstring& section, const std::wstring& ident, bool value);
  // Decodes the stored bytes into stream at its position; returns their count.
  std::int64_t ReadBinaryStream(const std::wstring& section, const std::wstring& ident, TMemoryStream& stream);
  // Stores the bytes from the stream's position to its end; the position stays.
  TStoreResult WriteBinaryStream(const std::wstring& section, const std::wstring& ident, const TMemoryStream& stream);

  void ReadSections(const std::wstring& section, std::vector<std::wstring>& list);
  // The sections ReadSections lists, in document order, each with the stored
  // texts of the values idents names: one walk instead of a lookup per value.
  // The texts are as stored; StringFromText and BoolFromText read them as
  // ReadString and ReadBool do.
  std::vector<TSectionValues> ReadSectionValues(const std::wstring& section, const std::vector<std::wstring>& idents);
  static std::wstring StringFromText(std::wstring_view stored);
  bool BoolFromText(std::wstring_view stored) const;
  // Removes a section; one that is not there (or the root) is no change.
  TStoreResult EraseSection(const std::wstring& path);
  // Gives an element a new name in place; the caller saves. False on any error,
  // an invalid name included.
  [[nodiscard]] bool RenameNode(TXMLNode node, const std::wstring& newName);
  // Renames the elements in order (a node may appear more than once) and saves:
  // all or nothing. When a rename is refused or the save fails, every name is
  // as it was before the call, in memory and on disk, and the result is false.
  // Outside an Update the nodes are found again by their paths when the file
  // has to be read in again; a failed save reads it in again, so the nodes
  // given are then no longer valid.
  [[nodiscard]] bool RenameNodes(const std::vector<TRename>& renames);

  static std::wstring ReplacePairs(std::wstring_view text, const std::wstring_view (&pairs)[5][2]);

  // Fields callers read.
  const std::wstring FFileName;
  const wchar_t FPathDelimiter = L'.';
  const std::wstring FTrueText = L"yes";
  const std::wstring FFalseText = L"no";

  bool ReadOnly() const noexcept { return FReadOnly; }
  bool ForeignRoot() const noexcept { return FForeignRoot; }
  // Why no change can be saved as things stand: the store is read-only
  // (opened so, a file whose root is not "Configuration", a place where no
  // save can ever go), or its last save failed and said why (at opening, a
  // new file that could not be made). Empty while the next save may go
  // through, also when a killed save's temporary was recovered but could not
  // be moved into place: the next save writes the file. Reads never change it.
  TReason CannotSaveReason() const;

  // The last save (or the write or erase that saved) failed, and why: the
  // system's message and the path, or why the store cannot write at all.
  // The results of the writes say the same; these are the store's record of
  // it, for tests and tools. Reads leave both alone: a value that is not
  // there is its default, no failure.
  bool Failed() const noexcept { return FFailed; }
  const TReason& LastError() const noexcept { return FLastError; }

  // Makes the next RenameNode calls fail after `succeeding` more successes
  // (a negative count switches the fault off); only tests use it.
  void SetRenameFaultForTesting(int succeeding) noexcept { FRenameFaultAfter = succeeding; }

 private:
  enum class DocState { Empty, Open, Closed };

  struct TDocument;  // the XML layer's document and what it was read from

  void LoadFromBytes(std::string bytes, const std::wstring& sourceName);
  // An empty configuration in memory: the declaration and the root.
  void NewDocument();
  // Reads the file whole into the document; throws the load error.
  void LoadWhole();
  // Reads the file in again, as the constructor does; false with why.
  bool Reload(TReason& why);
  // Puts memory back to what the file holds after a change was not saved.
  void RollBack();
  // Within an Update: whether the document may change; records why not.
  bool CanChange();
  void Refuse(TReason why);
  TStoreResult Fail(TReason why);
  TStoreResult Succeed();
  // Serializes the document and replaces fileName with it (a backup first,
  // when asked); empty on success. written: the digest of the bytes written.
  TReason WriteTo(const std::wstring& fileName, const std::wstring& backupExt, TContentDigest& written);
  bool ApplyRenames(const std::vector<TRename>& renames);

  // What this store last read from or wrote to its file, to tell another
  // writer's change. A write time within the file system's tick of the moment
  // it was taken cannot tell a later rewrite of the same size in that tick;
  // the content's digest is kept for that while it lasts.
  struct TKnownFile {
    bool exists = false;
    FileIdentity identity;
    bool ambiguous = false;
    bool haveDigest = false;
    TContentDigest digest;
  };
  enum class FileCheck { Same, Changed };
  void Remember(const FileIdentity& identity, const std::string* bytes);
  void Remember(const FileIdentity& identity, const TContentDigest& digest);
  FileCheck CheckFile();
  // Reads a large UTF-8 file without its long binary texts, which are read
  // from the file when asked for. False, with nothing loaded, when the file
  // is not one to read so (the caller then reads it whole).
  bool LoadLeavingOutLongTexts();
  // Reads the texts left out at loading into the document, before anything
  // changes it. False when the file no longer holds them (it was replaced or
  // written since); the document is then closed, to be read in again.
  [[nodiscard]] bool MakeWhole();
  // Makes a store whose root is not "Configuration" read-only.
  void CheckRoot();
  // Loads the newest complete temporary of a missing file and moves it into place.
  bool RecoverFromTemporary();
  void EnsureOpen();
  std::string Serialize() const;
  void WriteStringUtf8(std::string_view section, std::string_view ident, std::string_view value,
                       std::string_view valueType);

  std::unique_ptr<TDocument> FDoc;
  std::size_t FFirstTexts = kTextsReadTogether;
  bool FReadOnly = false;
  bool FFailed = true;
  bool FForeignRoot = false;
  bool FMakeFolder = false;            // the file's folder was missing at opening: the first save makes it
  TReason FLastError;
  DocState FState = DocState::Empty;
  int FRenameFaultAfter = -1;
  TKnownFile FKnown;
  int FUpdateDepth = 0;
  bool FDirty = false;                 // memory differs from the file within an Update
  std::optional<TReason> FRefused;     // why a write within an Update was not made
  std::wstring FBackupExt;             // SaveToFile's backup, for the save it asks for
};

// The escaping tables of text values.
extern const std::wstring_view EscapePairs[5][2];
extern const std::wstring_view UnescapePairs[5][2];

}  // namespace dorvane
