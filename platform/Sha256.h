#pragma once
// SHA-256 of a run of bytes, the same on every system: file names derived
// from a file's content must come out alike whoever computes them, and
// match what `sha256sum` prints for those bytes.
#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace dorvane {

std::array<std::uint8_t, 32> Sha256(std::span<const std::uint8_t> bytes);

// The digest as lower-case hexadecimal digits, as `sha256sum` prints it.
std::wstring Sha256Hex(std::span<const std::uint8_t> bytes);

}  // namespace dorvane
