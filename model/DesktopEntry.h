#pragma once
// A launcher's desktop entry on a Linux desktop: what a menu, a dock and the
// desktop folder start it from, as the desktop shortcut does on Windows.
#include <string>


namespace dorvane {

// A value of a desktop entry's key with the format's escapes: "\\", "\n",
// "\t" and "\r" for those characters.
std::wstring DesktopEntryValue(const std::wstring& text);

// One argument of an Exec line: as it is when it holds nothing the format
// reserves, else in double quotes with '"', '`', '$' and '\' escaped by a
// backslash. A '%' is written "%%" either way, as field codes start with it.
// The line's value escapes (DesktopEntryValue) still apply on top.
std::wstring DesktopExecArgument(const std::wstring& argument);

// The entry's file name: "dorvane-" and the launcher file's name without its
// extension, characters other than ASCII letters, digits, '-' and '_' as
// '_' ("My Work.dvx" gives "dorvane-My_Work.desktop").
std::wstring DesktopEntryFileName(const std::wstring& launcherPath);

// The entry's text: Name (the launcher file's name without its extension),
// Exec (the program on the launcher, both quoted as needed), the program's
// icon, the launcher's window class (its taskbar identity) as StartupWMClass,
// so a dock keeps it apart from other launchers. launcherPath is absolute.
// iconFile is the launcher's own icon (an absolute path) where it has one;
// empty for the program's icon.
std::string DesktopEntryText(const std::wstring& programPath, const std::wstring& launcherPath,
                             const std::wstring& iconFile = {});

}  // namespace dorvane
