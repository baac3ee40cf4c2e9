#pragma once
// The taskbar groups windows and pinned shortcuts by an application user model
// ID. Every shortcut to the same program would share one taskbar button; each
// launcher gets an ID of its own, derived from its configuration file, so that
// launchers pinned side by side stay separate buttons. The shortcut that starts
// a launcher and the running process must carry the same ID, so both take it
// from this one function.
#include <string>
#include <string_view>

namespace dorvane {

// The path as Windows compares file names: "\\?\" prefixes dropped, both slash
// kinds as '\', runs of separators folded (a leading UNC "\\" kept), "." and
// ".." segments resolved, trailing dots and blanks of the file name stripped
// (Windows strips them when it opens the file), and upper-cased with a fixed
// table (ASCII, Latin-1, Latin Extended-A, Greek, Cyrillic, Armenian, full-width
// Latin) so the result does not change with the system's Unicode tables.
// Expects a full path; a relative one is normalised as text only.
std::wstring NormalizePathForId(std::wstring_view path);

// "Dorvane.Launcher." followed by 16 upper-case hexadecimal digits: the 64-bit
// FNV-1a hash of the normalised path's UTF-16 code units (little-endian bytes).
// Dot-separated, no blanks, always 33 characters: well within the system's
// limit of 128. Never changes for a given file, so pinned shortcuts stay valid
// across versions of the program.
std::wstring AppUserModelIdFor(const std::wstring& configPath);

}  // namespace dorvane
