#pragma once
// Images through the system's own codecs (on Windows the Windows Imaging
// Component), never decoded by hand.
#include <cstdint>
#include <optional>
#include <span>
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

// The image an icon shows at its largest, decoded by the system: the image
// of the ICO bytes PickIcoEntry chooses for 256 pixels, at its own size.
// Nothing when the bytes hold no image the system can read.
std::optional<TBgraImage> DecodeIcoImage(std::span<const std::uint8_t> ico);
// A square image made larger, to side x side, by the system's high-quality
// scaler (colours weighted by their alpha); nothing where there is none.
std::optional<TBgraImage> ScaleUpToSide(const TBgraImage& image, int side);
// A square image at side x side pixels: smaller by the area averaging of
// ScaleDownToFit, larger by ScaleUpToSide. Nothing when it cannot be made.
std::optional<TBgraImage> ScaleToSide(const TBgraImage& image, int side);

// The sides of a launcher's icon file: a sharp image for the taskbar and the
// desktop at every usual DPI, and for Explorer's large views.
inline constexpr int kLauncherIconSides[] = {16, 24, 32, 48, 256};
// A launcher's icon file made from its stored icon: its image at every side
// of kLauncherIconSides, written as the editor writes icons. Empty when the
// stored icon cannot be decoded or scaled.
std::vector<std::uint8_t> LauncherIconFile(std::span<const std::uint8_t> storedIcon);

}  // namespace dorvane
