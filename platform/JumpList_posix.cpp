#include "platform/JumpList.h"

namespace dorvane {

// No taskbar jump lists here.
bool CommitJumpList(const std::wstring&, const std::vector<TJumpTask>&) { return false; }

}  // namespace dorvane
