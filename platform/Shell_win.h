#pragma once
// The shell services that hand over Windows handles.
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Handles_win.h"
#include "platform/IcoFile.h"
#include "platform/Shell.h"

namespace dorvane {

// The shell's icon of a file at the shell's large size, with the link
// overlay when asked; none when the shell gives none.
UniqueIcon ShellIconOf(const std::wstring& path, bool linkOverlay);

// The first file of a drop, at any length, and the drop released (DragFinish)
// on every path; "" when the drop holds no file. Further files are ignored.
std::wstring TakeFirstDroppedFile(HDROP drop);

// An icon's pixels at its own size with alpha. An icon drawn before alpha
// existed (no alpha in any pixel) gets it from its mask.
std::optional<TBgraImage> IconPixels(HICON icon);
// An icon made into the one-image ICO the editor stores; empty on failure.
std::vector<std::uint8_t> IcoFromIcon(HICON icon);

}  // namespace dorvane
