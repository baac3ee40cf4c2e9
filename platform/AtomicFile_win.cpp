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

std::wstring SystemErrorMessage(unsigned long code) {
  wchar_t* text = nullptr;
  const DWORD n = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
      0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring message = n && text ? std::wstring(text, n) : L"Error " + std::to_wstring(code);
  if (text) ::LocalFree(text);
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' '))
    message.pop_back();
  return message;
}

namespace {
TFileResult Failure(const std::wstring& path, DWORD code) {
  return {false, L"Cannot save \"" + path + L"\": " + SystemErrorMessage(code)};
}
}  // namespace

TFileResult WriteFileAtomically(const std::wstring& path, std::string_view bytes) {
  const WriteFault fault = detail::CurrentWriteFault();
  // Deep folders: every call below takes the long form of the path.
  const std::wstring target = ExtendedPath(path);
  const DWORD attrs = ::GetFileAttributesW(target.c_str());
  const bool exists = attrs != INVALID_FILE_ATTRIBUTES;
  if (exists && (attrs & FILE_ATTRIBUTE_DIRECTORY))
    return {false, L"Cannot save \"" + path + L"\": " + SystemErrorMessage(ERROR_ACCESS_DENIED) + L" It is a folder."};
  if (exists && (attrs & FILE_ATTRIBUTE_READONLY)) return Failure(path, ERROR_ACCESS_DENIED);
  if (fault == WriteFault::Create) return Failure(path, ERROR_ACCESS_DENIED);

  const DWORD tempAttrs = exists && (attrs & kKeptAttributes) ? (attrs & kKeptAttributes) : FILE_ATTRIBUTE_NORMAL;
  std::wstring temp;
  UniqueFile f;
  for (int attempt = 0; attempt < 16 && !f; ++attempt) {
    temp = detail::NewTemporaryName(target);
    f.reset(::CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, tempAttrs, nullptr));
    if (!f && ::GetLastError() != ERROR_FILE_EXISTS && ::GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  if (!f) return Failure(path, ::GetLastError());

  DWORD error = 0;
  const auto step = [&](bool ok, DWORD simulated) {
    if (!ok && error == 0) error = simulated ? simulated : ::GetLastError();
    return ok;
  };
  bool ok = step(fault != WriteFault::Write, ERROR_DISK_FULL);
  std::size_t done = 0;
  while (ok && done < bytes.size()) {
    DWORD wrote = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
    ok = step(::WriteFile(f.get(), bytes.data() + done, chunk, &wrote, nullptr) != 0, 0) &&
         step(wrote == chunk, ERROR_DISK_FULL);
    done += wrote;
  }
  ok = ok && step(fault != WriteFault::Flush, ERROR_WRITE_FAULT) &&
       step(detail::SkipFlush() || ::FlushFileBuffers(f.get()), 0);
  f.reset();

  // One rename over the old file: there is no moment without a complete file.
  // ReplaceFileW is not used: it moves the old file away first, and a process
  // killed between its steps leaves no file under the name at all.
  if (ok && step(fault != WriteFault::Replace, ERROR_ACCESS_DENIED)) {
    DWORD wait = 25;
    for (int attempt = 0;; ++attempt) {
      ok = ::MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
      if (ok) break;
      const DWORD last = ::GetLastError();
      if (attempt == 4 || !Transient(last)) {
        error = last;
        break;
      }
      ::Sleep(wait);
      wait *= 2;
    }
  } else {
    ok = false;
  }
  if (!ok) {
    ::DeleteFileW(temp.c_str());
    return Failure(path, error);
  }
  detail::RemoveLeftoverTemporaries(path);
  return {true, {}};
}

std::vector<std::wstring> LeftoverTemporaries(const std::wstring& path) {
  const std::wstring folder = FolderOf(path);
  const std::wstring name = FileNameOf(path);
  std::vector<std::pair<ULONGLONG, std::wstring>> found;
  WIN32_FIND_DATAW fd{};
  std::wstring pattern;
  pattern.reserve(path.size() + detail::kTempInfix.size() + 8);
  pattern.append(ExtendedPath(path)).append(detail::kTempInfix).push_back(L'*');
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
