#pragma once
// Images through the system's own codecs (on Windows the Windows Imaging
// Component), never decoded by hand.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/IcoFile.h"

namespace dorvane {

// The largest image decoded, in pixels (a 64-megapixel photo, 256 MB of
// pixels); a larger one is refused rather than exhausting memory.
inline constexpr std::uint64_t kMaxDecodedPixels = std::uint64_t{1} << 26;

// The first frame of an image file (PNG, and whatever else the codecs read)
// as BGRA with its transparency; nothing when it cannot be read.
std::optional<TBgraImage> DecodeImageFile(const std::wstring& path);
// The image as a PNG file with its alpha channel.
std::optional<std::vector<std::uint8_t>> EncodePng(const TBgraImage& image);
// An image file made into the one-image icon the editor stores (MakeIcoFile);
// empty when it cannot be read.
std::vector<std::uint8_t> IcoFromImageFile(const std::wstring& path);

}  // namespace dorvane
