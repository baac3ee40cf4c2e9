/*
 * Picks the way to read an icon from the file name's extension alone, ignoring case: "A.PNG" gives
 * PngImage, "a.exe" gives Shell.
 */
#include "ui/EditorLogic.h"

#include "platform/Text.h"

namespace dorvane {

IconSource IconSourceFor(std::wstring_view fileName, PathStyle style) {
  const std::wstring extension = ExtensionPart(fileName, style);
  if (EqualsAsciiNoCase(extension, L".ico")) return IconSource::IcoFile;
  if (EqualsAsciiNoCase(extension, L".png")) return IconSource::PngImage;
  return IconSource::Shell;
}

}  // namespace dorvane
