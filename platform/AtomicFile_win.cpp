#include <windows.h>

#include <algorithm>

#include "platform/AtomicFile.h"
#include "platform/FileSystem.h"
#include "platform/Handles_win.h"

namespace dorvane {
namespace {

// Attributes a replaced file keeps; the temporary is created with them, so the
// rename carries them over without a moment where the target lacks them.
constexpr DWORD kKeptAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

bool Transient(DWORD error) {
  // Another program (a virus scanner, an indexer, a second launcher) has the
  // target open for a moment.
  return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED || error == ERROR_LOCK_VIOLATION;
}

}  // namespace

bool WriteFileAtomically(const std::wstring& path, std::string_view bytes) {
  const WriteFault fault = detail::CurrentWriteFault();
  const DWORD attrs = ::GetFileAttributesW(path.c_str());
  const bool exists = attrs != INVALID_FILE_ATTRIBUTES;
  if (exists && (attrs & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY))) return false;
  if (fault == WriteFault::Create) return false;

  const DWORD tempAttrs = exists && (attrs & kKeptAttributes) ? (attrs & kKeptAttributes) : FILE_ATTRIBUTE_NORMAL;
  std::wstring temp;
  UniqueFile f;
  for (int attempt = 0; attempt < 16 && !f; ++attempt) {
    temp = detail::NewTemporaryName(path);
    f.reset(::CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, tempAttrs, nullptr));
    if (!f && ::GetLastError() != ERROR_FILE_EXISTS && ::GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  if (!f) return false;

  bool ok = fault != WriteFault::Write;
  std::size_t done = 0;
  while (ok && done < bytes.size()) {
    DWORD wrote = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
    ok = ::WriteFile(f.get(), bytes.data() + done, chunk, &wrote, nullptr) && wrote == chunk;
    done += wrote;
  }
  ok = ok && fault != WriteFault::Flush && (detail::SkipFlush() || ::FlushFileBuffers(f.get()));
  f.reset();

  // One rename over the old file: there is no moment without a complete file.
  // ReplaceFileW is not used: it moves the old file away first, and a process
  // killed between its steps leaves no file under the name at all.
  if (ok && fault != WriteFault::Replace) {
    DWORD wait = 25;
    for (int attempt = 0;; ++attempt) {
      ok = ::MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
      if (ok || attempt == 4 || !Transient(::GetLastError())) break;
      ::Sleep(wait);
      wait *= 2;
    }
  } else {
    ok = false;
  }
  if (!ok) {
    ::DeleteFileW(temp.c_str());
    return false;
  }
  detail::RemoveLeftoverTemporaries(path);
  return true;
}

std::vector<std::wstring> LeftoverTemporaries(const std::wstring& path) {
  const std::wstring folder = FolderOf(path);
  const std::wstring name = FileNameOf(path);
  std::vector<std::pair<ULONGLONG, std::wstring>> found;
  WIN32_FIND_DATAW fd{};
  std::wstring pattern;
  pattern.reserve(path.size() + detail::kTempInfix.size() + 1);
  pattern.append(path).append(detail::kTempInfix).push_back(L'*');
  HANDLE h = ::FindFirstFileW(pattern.c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return {};
  UniqueFindHandle guard(h);
  do {
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    if (!IsTemporaryNameOf(name, fd.cFileName)) continue;
    const ULONGLONG written = (static_cast<ULONGLONG>(fd.ftLastWriteTime.dwHighDateTime) << 32) |
                              fd.ftLastWriteTime.dwLowDateTime;
    found.emplace_back(written, folder + fd.cFileName);
  } while (::FindNextFileW(h, &fd));
  std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<std::wstring> out;
  for (auto& f : found) out.push_back(std::move(f.second));
  return out;
}

}  // namespace dorvane
