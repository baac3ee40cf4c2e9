/*
 * Does file work through Win32, passing paths through ExtendedPath first so that long ones get
 * past the MAX_PATH limit. Handles opened inside a free function belong to a guard object that
 * closes them on every return, while TFileReader keeps its own handle until it is destroyed. Its
 * constructor records the file's identity and sets open_ last, and both of its reads check that
 * flag. File times and the clock are 64-bit counts of 100-nanosecond ticks, joined from two halves
 * where the system gives them so.
 */
#include <windows.h>
#include <winternl.h>

#include "platform/FileSystem.h"
#include "platform/Handles_win.h"

namespace dorvane {

std::wstring ExtendedPath(const std::wstring& path) {
  // Short paths stay as they are: their meaning (relative, forward slashes)
  // is what the user typed. Below the limit less the room a temporary's
  // suffix needs, nothing changes.
  if (path.size() < MAX_PATH - 24 || path.rfind(L"\\\\?\\", 0) == 0) return path;
  const DWORD n = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (n == 0) return path;
  std::wstring full(n, L'\0');
  const DWORD got = ::GetFullPathNameW(path.c_str(), n, full.data(), nullptr);
  // On success the length comes back without the terminator and so is below n. Otherwise the path
  // is returned as it came, and the caller's own call reports the failure.
  if (got == 0 || got >= n) return path;
  full.resize(got);
  // A network path has its own form: \\server\share\a becomes \\?\UNC\server\share\a, with
  // substr(2) dropping the two leading backslashes.
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

bool FileExists(const std::wstring& path) {
  const DWORD a = ::GetFileAttributesW(ExtendedPath(path).c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool DirectoryExists(const std::wstring& path) {
  const DWORD a = ::GetFileAttributesW(ExtendedPath(path).c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

std::optional<std::string> ReadFileBytes(const std::wstring& path) {
  UniqueFile f(::CreateFileW(ExtendedPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!f) return std::nullopt;
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(f.get(), &size) || size.QuadPart < 0) return std::nullopt;
  std::string bytes;
  bytes.resize(static_cast<std::size_t>(size.QuadPart));
  std::size_t done = 0;
  while (done < bytes.size()) {
    DWORD got = 0;
    // ReadFile counts in 32 bits, so large files are read in pieces of at most 1 GiB: 2.5 GiB
    // takes at least three calls.
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
    if (!::ReadFile(f.get(), bytes.data() + done, want, &got, nullptr)) return std::nullopt;
    // The file became shorter after its size was taken. The resize below then cuts off the part of
    // the buffer that was not filled.
    if (got == 0) break;
    done += got;
  }
  bytes.resize(done);
  return bytes;
}

std::uint64_t FileClockNow() {
  FILETIME now{};
  ::GetSystemTimeAsFileTime(&now);
  // The halves are joined as in FileStampOf, so the result can be compared with a writeTime.
  return (static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
}

std::optional<FileIdentity> FileStampOf(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!::GetFileAttributesExW(ExtendedPath(path).c_str(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return std::nullopt;
  }
  // This query opens no handle and reports neither a file index nor a change time, so id and
  // changeTime keep the values FileIdentity starts with.
  FileIdentity id;
  id.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  id.writeTime = (static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                 data.ftLastWriteTime.dwLowDateTime;
  return id;
}

std::optional<TFileKey> FileKeyOf(const std::wstring& path) {
  // No access asked: only the file's information is read, so a file that
  // another program holds open, or that the user may not read, still counts.
  // Backup semantics lets a folder be opened too.
  UniqueFile h(::CreateFileW(ExtendedPath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!h) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(h.get(), &info)) return std::nullopt;
  // A file index is unique only within its volume, so the volume's serial number goes with it.
  return TFileKey{info.dwVolumeSerialNumber,
                  (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

TFileReader::TFileReader(const std::wstring& path) {
  HANDLE h = ::CreateFileW(ExtendedPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return;
  // Stored before the queries, so that the destructor closes the handle even when one of them
  // fails and open_ stays unset.
  handle_ = reinterpret_cast<std::intptr_t>(h);
  // Not GetFileInformationByHandle: the volume's serial number it also asks
  // for costs more than the rest together (half a millisecond under Wine),
  // and the identity is taken again at every read of a left-out text.
  FILE_BASIC_INFO basic{};
  FILE_STANDARD_INFO standard{};
  if (!::GetFileInformationByHandleEx(h, FileBasicInfo, &basic, sizeof(basic)) ||
      !::GetFileInformationByHandleEx(h, FileStandardInfo, &standard, sizeof(standard)) || standard.Directory) {
    return;
  }
  IO_STATUS_BLOCK status{};
  FILE_INTERNAL_INFORMATION internal{};
  // The result is an NTSTATUS, where negative values are errors. It is not a BOOL, and
  // GetLastError does not go with it.
  if (::NtQueryInformationFile(h, &status, &internal, sizeof(internal), FileInternalInformation) < 0) return;
  identity_.id = static_cast<std::uint64_t>(internal.IndexNumber.QuadPart);
  identity_.size = static_cast<std::uint64_t>(standard.EndOfFile.QuadPart);
  identity_.writeTime = static_cast<std::uint64_t>(basic.LastWriteTime.QuadPart);
  identity_.changeTime = static_cast<std::uint64_t>(basic.ChangeTime.QuadPart);
  open_ = true;
}

TFileReader::~TFileReader() {
  // INVALID_HANDLE_VALUE is -1 as an integer, so -1 marks a reader that holds no handle.
  if (handle_ != -1) ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

// Reads at most 1 GiB a call and may return less than size, so a caller that wants more must loop.
// 0 means the end of the file.
std::optional<std::size_t> TFileReader::Read(char* out, std::size_t size) {
  if (!open_) return std::nullopt;
  DWORD got = 0;
  const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
  if (!::ReadFile(reinterpret_cast<HANDLE>(handle_), out, want, &got, nullptr)) return std::nullopt;
  return got;
}

bool TFileReader::ReadAt(std::uint64_t offset, char* out, std::size_t size) {
  if (!open_) return false;
  while (size > 0) {
    // The offset travels in the OVERLAPPED structure as two 32-bit halves. The handle was opened
    // without FILE_FLAG_OVERLAPPED, so the call still finishes before it returns.
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
    // Reading at or past the end fails or gives no bytes, and both count as failure: true means
    // that all size bytes arrived.
    if (!::ReadFile(reinterpret_cast<HANDLE>(handle_), out, want, &got, &at) || got == 0) return false;
    out += got;
    offset += got;
    size -= got;
  }
  return true;
}

std::vector<DirEntry> ListDirectory(const std::wstring& folder) {
  std::vector<DirEntry> out;
  std::wstring pattern = ExtendedPath(folder);
  if (!pattern.empty() && !IsPathDelimiter(pattern.back())) pattern += L'\\';
  pattern += L'*';
  WIN32_FIND_DATAW fd{};
  HANDLE h = ::FindFirstFileW(pattern.c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return out;
  // Search handles must be closed with FindClose, not CloseHandle, hence their own guard type.
  UniqueFindHandle guard(h);
  do {
    const std::wstring name = fd.cFileName;
    if (name == L"." || name == L"..") continue;
    out.push_back({name, (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
  } while (::FindNextFileW(h, &fd));
  return out;
}

bool DeleteFileAt(const std::wstring& path) { return ::DeleteFileW(ExtendedPath(path).c_str()) != 0; }

bool MakeFolder(const std::wstring& path) {
  // A name that is already taken counts as success. Missing parent folders are not created, so
  // that case returns false.
  return ::CreateDirectoryW(ExtendedPath(path).c_str(), nullptr) != 0 || ::GetLastError() == ERROR_ALREADY_EXISTS;
}

bool MoveFileTo(const std::wstring& from, const std::wstring& to) {
  // With no flags set, an existing target makes the move fail, and so does moving a file to
  // another volume, because copying is not allowed.
  return ::MoveFileExW(ExtendedPath(from).c_str(), ExtendedPath(to).c_str(), 0) != 0;
}

std::wstring ExecutablePath() {
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return {};
    // A path that does not fit is cut and the returned length equals the buffer's size, so only a
    // smaller value proves it whole. Otherwise the buffer doubles, 260 to 520 to 1040, and the
    // call is repeated.
    if (n < buf.size()) {
      buf.resize(n);
      return buf;
    }
    buf.resize(buf.size() * 2);
  }
}

std::optional<std::wstring> GetEnvironment(const std::wstring& name) {
  const DWORD n = ::GetEnvironmentVariableW(name.c_str(), nullptr, 0);
  if (n == 0) {
    // Tells a variable that is not set from other cases of a zero result, which count as an empty
    // value.
    if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
    return std::wstring();
  }
  std::wstring v(n, L'\0');
  const DWORD got = ::GetEnvironmentVariableW(name.c_str(), v.data(), n);
  // The first call counted the terminator and the second does not: a value of three characters
  // gives n 4 and got 3.
  v.resize(got);
  return v;
}

}  // namespace dorvane
