#include "model/EditorLogic.h"

#include <algorithm>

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

std::wstring AppendFileToParameters(std::wstring_view parameters, std::wstring_view file) {
  const auto isBlank = [](wchar_t c) { return c == L' ' || c == L'\t'; };
  std::wstring result(parameters);
  if (!result.empty() && !isBlank(result.back())) result += L' ';
  const bool quoted = file.size() >= 2 && file.front() == L'"' && file.back() == L'"';
  if (!quoted && std::any_of(file.begin(), file.end(), isBlank)) {
    result += L'"';
    result += file;
    result += L'"';
  } else {
    result += file;
  }
  return result;
}

}  // namespace dorvane
