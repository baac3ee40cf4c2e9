#include "platform/Imaging.h"

namespace dorvane {

// No system codec is bound here yet; callers treat this as an unreadable image.
std::optional<TBgraImage> DecodeImageFile(const std::wstring&) { return std::nullopt; }

std::optional<std::vector<std::uint8_t>> EncodePng(const TBgraImage&) { return std::nullopt; }

std::optional<TBgraImage> DecodeIcoImage(std::span<const std::uint8_t>) { return std::nullopt; }

std::optional<TBgraImage> ScaleUpToSide(const TBgraImage&, int) { return std::nullopt; }

}  // namespace dorvane
