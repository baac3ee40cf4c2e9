#pragma once
// A shell link file's icon changed in its bytes, everything else kept as it
// was. The shell's link object writes back only the parts it understands:
// Wine's drops the application id the taskbar groups by, and any writer may
// drop a block a later system added. Changing the two icon fields in place
// keeps the id, the pinned-item data and whatever else the file holds.
#include <optional>
#include <string>
#include <string_view>

namespace dorvane {

// The link file's bytes with its icon location set to iconPath and its icon
// index to index: the location string added or replaced, and a location
// kept with environment variables (which would win over the plain one)
// dropped. Nothing when the bytes are no shell link this can change (cut
// short, a foreign header, strings in the ANSI code page rather than UTF-16).
std::optional<std::string> LinkWithIconLocation(std::string_view link, std::wstring_view iconPath, int index);

}  // namespace dorvane
