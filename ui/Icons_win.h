#pragma once
#include <windows.h>

#include <cstdint>
#include <span>

#include "platform/Handles_win.h"

namespace dorvane {

// An icon made from the bytes of an ICO file at size x size pixels, from the
// image that suits that size best; none when the bytes hold no usable icon.
UniqueIcon LoadIcoBytes(std::span<const std::uint8_t> bytes, int size);

}  // namespace dorvane
