#include <windows.h>

#include "platform/AtomicFile.h"
#include "platform/FileSystem.h"
#include "platform/Handles_win.h"

namespace dorvane {

bool WriteFileAtomically(const std::wstring& path, std::string_view bytes) {
  const WriteFault fault = detail::CurrentWriteFault();
  const DWORD attrs = ::GetFileAttributesW(path.c_str());
  const bool exists = attrs != INVALID_FILE_ATTRIBUTES;
  if (exists && (attrs & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY))) return false;

  std::wstring folder = FolderOf(path);
  if (folder.empty()) folder = L".";
  wchar_t temp[MAX_PATH + 16] = {};
  if (fault == WriteFault::Create || ::GetTempFileNameW(folder.c_str(), L"dvx", 0, temp) == 0) return false;

  bool ok;
  {
    UniqueFile f(::CreateFileW(temp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    ok = static_cast<bool>(f) && fault != WriteFault::Write;
    std::size_t done = 0;
    while (ok && done < bytes.size()) {
      DWORD wrote = 0;
      const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
      ok = ::WriteFile(f.get(), bytes.data() + done, chunk, &wrote, nullptr) && wrote == chunk;
      done += wrote;
    }
    ok = ok && fault != WriteFault::Flush && (detail::SkipFlush() || ::FlushFileBuffers(f.get()));
  }
  if (ok && fault != WriteFault::Replace) {
    // ReplaceFileW keeps the target's attributes and security; a new file is
    // simply moved into place.
    ok = exists ? ::ReplaceFileW(path.c_str(), temp, nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != 0
                : false;
    if (!ok) ok = ::MoveFileExW(temp, path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  } else {
    ok = false;
  }
  if (!ok) ::DeleteFileW(temp);
  return ok;
}

}  // namespace dorvane
