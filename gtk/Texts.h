#pragma once
// Texts only this front end shows, as English message IDs for the catalogues.
#include "i18n/Messages.h"

namespace dorvane::gtkmsg {

// Said when the launcher file cannot be read; its reason follows.
inline constexpr const wchar_t* LauncherUnreadable = N_(L"The launcher file could not be read.");
}  // namespace dorvane::gtkmsg
