#pragma once
// The application user model ID of a shell link (.lnk), written into the
// file's property store block as the shell keeps it. The installer's shortcut
// needs the ID of the launcher it starts, and that ID depends on the user's
// own folder, so it can only be added once the shortcut exists on the user's
// machine. It is written by hand rather than through the shell link object's
// property store: that store is not kept by every implementation of the link
// object (Wine's drops it), while every reader of .lnk files reads the block.
#include <optional>
#include <string>
#include <string_view>

namespace dorvane {

// The bytes of the link with its application user model ID set to id: an
// existing ID is replaced, other properties are kept. nullopt when the bytes
// are not a shell link this code understands (truncated, wrong header, sizes
// that overrun the file), so that a broken file is never made worse.
std::optional<std::string> WithAppUserModelId(std::string_view link, std::u16string_view id);

}  // namespace dorvane
