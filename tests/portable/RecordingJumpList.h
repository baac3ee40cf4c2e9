#pragma once
// A jump list that records what the model and the window ask of it instead
// of reaching the shell; answers and failures are the test's choice.
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/JumpList.h"

namespace dorvane::test {

class RecordingJumpList final : public IJumpList {
 public:
  bool Built(const std::wstring& appId) override {
    asked.push_back(appId);
    return built;
  }
  bool Commit(const std::wstring& appId, const std::vector<TJumpTask>& tasks) override {
    commits.push_back({appId, tasks});
    if (throws) throw std::runtime_error("the shell went away");
    return answer;
  }
  struct Committed {
    std::wstring appId;
    std::vector<TJumpTask> tasks;
  };
  bool built = true;
  bool answer = true;
  bool throws = false;
  std::vector<std::wstring> asked;
  std::vector<Committed> commits;
};

}  // namespace dorvane::test
