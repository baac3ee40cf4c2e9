#include "model/EditorLogic.h"

#include "platform/Text.h"

namespace dorvane {

IconSource IconSourceFor(std::wstring_view fileName, PathStyle style) {
  const std::wstring extension = ExtensionPart(fileName, style);
  // Compared exactly, as the file filter spells them; another spelling gets
  // the shell's icon for the file, which for an icon file is its own picture.
  if (extension == L".ico") return IconSource::IcoFile;
  if (extension == L".png") return IconSource::PngImage;
  return IconSource::Shell;
}

}  // namespace dorvane
