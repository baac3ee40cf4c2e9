#pragma once
// Decisions of the entry editor that need no window.
#include <string_view>

#include "platform/FileSystem.h"

namespace dorvane {

// Where the icon prompt takes the icon of a chosen file from.
enum class IconSource {
  IcoFile,   // the file's own bytes, every image kept
  PngImage,  // the decoded image, made into a one-image icon
  Shell,     // the shell's icon for the file (programs, shortcuts, documents)
};
// By the file's extension, compared exactly: ".ico" and ".png" in small
// letters; every other spelling goes to the shell.
IconSource IconSourceFor(std::wstring_view fileName, PathStyle style = kNativePathStyle);

}  // namespace dorvane
