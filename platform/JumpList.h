#pragma once
// The jump list of a taskbar identity: what right-clicking a pinned launcher
// lists. The launcher's entries become its tasks. Behind an interface, so the
// model decides when the list is rebuilt and a test records what would be
// committed; Wine has no jump lists at all.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace dorvane {

// One task, or a separator between tasks.
struct TJumpTask {
  bool separator = false;
  std::wstring title;
  std::wstring file;  // what a click opens; also where its icon comes from
  std::wstring parameters;
  std::wstring workingDir;
  bool operator==(const TJumpTask&) const = default;
};

class IJumpList {
 public:
  virtual ~IJumpList() = default;
  // Whether a list was committed for appId before, by this run or another.
  virtual bool Built(const std::wstring& appId) = 0;
  // Replaces the tasks of appId's list. False when the system refused it;
  // nothing is shown to the user either way.
  virtual bool Commit(const std::wstring& appId, const std::vector<TJumpTask>& tasks) = 0;
};

// The system's jump list. Built is known from a small marker file per
// identity in a folder of the user's, written after every commit tried: the
// launcher file is never written for it, and a system without jump lists is
// asked once per launcher, not at every start. The folder is asked for when
// first needed (finding it is a shell call, which a plain start never makes);
// "" when there is none, and then nothing is built at a start.
class TSystemJumpList final : public IJumpList {
 public:
  explicit TSystemJumpList(std::function<std::wstring()> markerFolder) : findFolder_(std::move(markerFolder)) {}
  bool Built(const std::wstring& appId) override;
  bool Commit(const std::wstring& appId, const std::vector<TJumpTask>& tasks) override;
  // The marker of appId: the folder, a delimiter, appId; "" without a folder.
  std::wstring MarkerOf(const std::wstring& appId);

 private:
  const std::wstring& Folder();
  std::function<std::wstring()> findFolder_;
  std::optional<std::wstring> folder_;
};

// The system's own step: the tasks handed to the shell's custom destination
// list for appId. False where there is none (Wine, other systems).
bool CommitJumpList(const std::wstring& appId, const std::vector<TJumpTask>& tasks);

}  // namespace dorvane
