#pragma once
// Files and folders as the program needs them, with wide paths on every platform.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dorvane {

#ifdef _WIN32
inline constexpr wchar_t kPathDelimiter = L'\\';
// A name finds its file whatever the case of its letters.
inline constexpr bool kFileNamesIgnoreCase = true;
#else
inline constexpr wchar_t kPathDelimiter = L'/';
inline constexpr bool kFileNamesIgnoreCase = false;
#endif

// Windows accepts both slashes; the native build only the forward one.
constexpr bool IsPathDelimiter(wchar_t c) {
#ifdef _WIN32
  return c == L'\\' || c == L'/';
#else
  return c == L'/';
#endif
}

// True for an existing file that is not a folder.
bool FileExists(const std::wstring& path);
bool DirectoryExists(const std::wstring& path);

// The whole file, or nothing when it cannot be opened or read.
std::optional<std::string> ReadFileBytes(const std::wstring& path);

// What tells one version of a file from another: a file replaced by another
// (a save elsewhere renames a new file over it) has another id and change
// time, a file rewritten in place another size or write time. The id is the
// file's number on its volume (the index NTFS keeps, the inode elsewhere).
struct FileIdentity {
  std::uint64_t id = 0;
  std::uint64_t size = 0;
  std::uint64_t writeTime = 0;
  std::uint64_t changeTime = 0;
  bool operator==(const FileIdentity&) const = default;
};

// The clock file write times are kept in (nanoseconds since 1970 natively,
// 100-nanosecond steps since 1601 on Windows), now.
std::uint64_t FileClockNow();
#ifdef _WIN32
inline constexpr std::uint64_t kFileClockPerSecond = 10000000;
#else
inline constexpr std::uint64_t kFileClockPerSecond = 1000000000;
#endif

// A digest of a file's bytes that tells two contents apart where the file's
// identity cannot (a file rewritten in place within one tick of its write
// time, keeping its size). Not meant against a deliberate collision.
struct TContentDigest {
  std::uint64_t a = 0;
  std::uint64_t b = 0;
  bool operator==(const TContentDigest&) const = default;
};
TContentDigest DigestOf(std::string_view bytes);
// The same digest taken piece by piece, as a file is read.
class TDigester {
 public:
  void Add(std::string_view bytes);
  TContentDigest Finish() const;

 private:
  // Four lanes, each taking every fourth word: independent chains keep the
  // processor busy where one chain would wait on each multiplication.
  std::uint64_t lanes_[4] = {0x9E3779B97F4A7C15ull, 0xC2B2AE3D27D4EB4Full, 0x165667B19E3779F9ull,
                             0xD6E8FEB86659FD93ull};
  std::uint64_t size_ = 0;
  char pending_[32] = {};
  std::size_t pendingSize_ = 0;
  void Block(const char* p);
};
// The digest of a file's bytes read from the file as it is open, or nothing
// when it cannot be read.
class TFileReader;
std::optional<TContentDigest> DigestOfFile(TFileReader& file);

// A whole file with the identity of the very version its bytes were read from.
struct TFileContent {
  std::string bytes;
  FileIdentity identity;
};
std::optional<TFileContent> ReadFileWithIdentity(const std::wstring& path);

// The size and write time of a file, read from its folder without opening
// it: what can still be told of a file another program holds open sharing
// nothing. The id and change time are those of FileIdentity where the system
// gives them there (natively), else 0.
std::optional<FileIdentity> FileStampOf(const std::wstring& path);

// A file open for reading, shared with every other reader and writer, and
// the identity it had when it was opened.
class TFileReader {
 public:
  explicit TFileReader(const std::wstring& path);
  ~TFileReader();
  TFileReader(const TFileReader&) = delete;
  TFileReader& operator=(const TFileReader&) = delete;

  bool IsOpen() const noexcept { return open_; }
  const FileIdentity& Identity() const noexcept { return identity_; }
  // The next bytes in order, at most size of them: their count, 0 at the end,
  // nothing on a read error.
  std::optional<std::size_t> Read(char* out, std::size_t size);
  // Exactly size bytes from offset on; false when the file ends before or
  // cannot be read.
  [[nodiscard]] bool ReadAt(std::uint64_t offset, char* out, std::size_t size);

 private:
  std::intptr_t handle_ = -1;
  bool open_ = false;
  FileIdentity identity_;
};

// Which file a path names, whatever its spelling (another drive letter for
// the same folder, a short 8.3 name, a share against its local path): the
// volume's serial number and the file's index on it, as
// GetFileInformationByHandle gives them; device and inode natively. Nothing
// when the file cannot be opened.
struct TFileKey {
  std::uint64_t volume = 0;
  std::uint64_t file = 0;
  bool operator==(const TFileKey&) const = default;
};
std::optional<TFileKey> FileKeyOf(const std::wstring& path);

struct DirEntry {
  std::wstring name;
  bool isDirectory = false;
};
// The entries of a folder in the order the file system lists them,
// "." and ".." left out. Empty when the folder cannot be read.
std::vector<DirEntry> ListDirectory(const std::wstring& folder);

[[nodiscard]] bool DeleteFileAt(const std::wstring& path);
// Makes a folder whose parent exists; true also when it exists already.
[[nodiscard]] bool MakeFolder(const std::wstring& path);
// Renames a file, replacing nothing: fails when the destination exists.
[[nodiscard]] bool MoveFileTo(const std::wstring& from, const std::wstring& to);

// The path as the system's file calls take it whatever its length: on
// Windows a path longer than MAX_PATH gets the "\\?\" prefix (made absolute
// first, as that form requires); elsewhere the path itself.
std::wstring ExtendedPath(const std::wstring& path);

// Full path of the running executable.
std::wstring ExecutablePath();
// The folder part of a path with its trailing delimiter ("" when it has none).
std::wstring FolderOf(const std::wstring& path);
// The part after the last delimiter (or drive colon on Windows).
std::wstring FileNameOf(const std::wstring& path);

// Which rules a path text follows. Paths a user types or the shell hands over
// are Windows paths even when they are looked at on another system.
enum class PathStyle { Windows, Posix };
#ifdef _WIN32
inline constexpr PathStyle kNativePathStyle = PathStyle::Windows;
#else
inline constexpr PathStyle kNativePathStyle = PathStyle::Posix;
#endif

// The folder a file is in, as a folder is written on its own: everything up to
// the last delimiter (or, for Windows, drive colon), that delimiter dropped
// unless it follows a drive colon or another delimiter. So "C:\a\b.exe" gives
// "C:\a", "C:\b.exe" gives "C:\" and "\\server\share\x" gives
// "\\server\share"; a bare name gives "".
std::wstring FolderPart(std::wstring_view path, PathStyle style = kNativePathStyle);
// The extension: the text from the last dot, dot included, when that dot
// comes after the last delimiter (and drive colon); "" otherwise.
std::wstring ExtensionPart(std::wstring_view path, PathStyle style = kNativePathStyle);

// The value of an environment variable; nothing when it is not set.
std::optional<std::wstring> GetEnvironment(const std::wstring& name);

}  // namespace dorvane
