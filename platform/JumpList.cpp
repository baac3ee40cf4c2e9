#include "platform/JumpList.h"

#include "platform/AtomicFile.h"
#include "platform/FileSystem.h"

namespace dorvane {

const std::wstring& TSystemJumpList::Folder() {
  if (!folder_) folder_ = findFolder_ ? findFolder_() : std::wstring();
  return *folder_;
}

std::wstring TSystemJumpList::MarkerOf(const std::wstring& appId) {
  std::wstring marker = Folder();
  if (marker.empty()) return marker;
  if (!IsPathDelimiter(marker.back())) marker += kPathDelimiter;
  return marker + appId;
}

bool TSystemJumpList::Built(const std::wstring& appId) {
  const std::wstring marker = MarkerOf(appId);
  // Nowhere to remember it: never built at a start, only after a change.
  if (marker.empty()) return true;
  return FileExists(marker);
}

bool TSystemJumpList::Commit(const std::wstring& appId, const std::vector<TJumpTask>& tasks) {
  const bool committed = CommitJumpList(appId, tasks);
  // Marked whatever the system answered: a system that refuses is not asked
  // again at the next start, and the next change of the rows tries again.
  if (const std::wstring marker = MarkerOf(appId); !marker.empty()) {
    // The folder and its parent (the program's folder in the user's data).
    (void)MakeFolder(FolderPart(Folder()));
    (void)MakeFolder(Folder());
    (void)WriteFileAtomically(marker, committed ? "1" : "0");
  }
  return committed;
}

}  // namespace dorvane
