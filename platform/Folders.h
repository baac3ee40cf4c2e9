#pragma once
#include <string>

namespace dorvane {

// The user's local application-data folder as the system reports it, untrimmed;
// "" when the system cannot tell. On Windows the shell's CSIDL_LOCAL_APPDATA
// (never created here); natively the XDG data folder.
std::wstring ShellLocalAppDataFolder();

}  // namespace dorvane
