#pragma once
// Texts only this front end shows, as English message IDs for the catalogues.
#include "i18n/Messages.h"

namespace dorvane::gtkmsg {

// Said when an entry could not be started or opened; the system's reason
// follows on the next line.
inline constexpr const wchar_t* LaunchFailed = N_(L"The entry could not be opened.");
// Said when the launcher file cannot be read; its reason follows.
inline constexpr const wchar_t* LauncherUnreadable = N_(L"The launcher file could not be read.");
// Said when F1 found no application to show the help document; the system's
// reason follows.
inline constexpr const wchar_t* HelpFailed = N_(L"The help document could not be opened.");
// Said once a new launcher's desktop entries are written.
inline constexpr const wchar_t* DesktopEntryCreated =
    N_(L"The new launcher is in your applications menu and, where you have a desktop folder, on your desktop.\n"
       "Add it to your panel or dock and start it to set up its entries.");
// Said when a new launcher's desktop entry could not be written; the reason
// follows on the next line.
inline constexpr const wchar_t* DesktopEntryFailed = N_(L"The new launcher's desktop entry could not be written.");

}  // namespace dorvane::gtkmsg
