#pragma once
// Decisions of the entry editor that need no window.
#include <string>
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

// The parameters with a chosen file added at their end: one blank between
// it and what was there unless that ends in a blank already, and the file in
// double quotes when it holds a blank, so the program gets it as one
// argument.
std::wstring AppendFileToParameters(std::wstring_view parameters, std::wstring_view file);

}  // namespace dorvane
