/*
 * Builds the name and the UTF-8 text of a desktop entry that starts the program on one launcher
 * file. Text passes through up to two layers of escaping: DesktopExecArgument quotes each argument
 * of the command, then DesktopEntryValue escapes the finished line as it does other values. The
 * order matters, since a reader undoes the value escapes first.
 */
#include "model/DesktopEntry.h"

#include "platform/AppUserModelId.h"
#include "platform/FileSystem.h"
#include "platform/Text.h"

namespace dorvane {

std::wstring DesktopEntryValue(const std::wstring& text) {
  std::wstring out;
  for (const wchar_t c : text) {
    switch (c) {
      case L'\\': out += L"\\\\"; break;
      case L'\n': out += L"\\n"; break;
      case L'\t': out += L"\\t"; break;
      case L'\r': out += L"\\r"; break;
      default: out += c;
    }
  }
  return out;
}

std::wstring DesktopExecArgument(const std::wstring& argument) {
  // What the format reserves in an argument: blanks and the shell's specials.
  static constexpr std::wstring_view kReserved = L" \t\n\"'\\><~|&;$*?#()`";
  // An empty argument needs quotes, or it would vanish from the command line.
  bool quote = argument.empty();
  for (const wchar_t c : argument) quote = quote || kReserved.find(c) != std::wstring_view::npos;
  std::wstring out;
  if (quote) out += L'"';
  for (const wchar_t c : argument) {
    if (quote && (c == L'"' || c == L'`' || c == L'$' || c == L'\\')) out += L'\\';
    out += c;
    if (c == L'%') out += L'%';
  }
  if (quote) out += L'"';
  return out;
}

namespace {
std::wstring BaseName(const std::wstring& launcherPath) {
  std::wstring name = FileNameOf(launcherPath);
  const std::wstring extension = ExtensionPart(name);
  // A name that is nothing but an extension is kept whole, so the entry never gets an empty name
  // from it.
  if (!extension.empty() && extension.size() < name.size()) name.resize(name.size() - extension.size());
  return name;
}
}  // namespace

std::wstring DesktopEntryFileName(const std::wstring& launcherPath) {
  std::wstring name = L"dorvane-";
  for (const wchar_t c : BaseName(launcherPath)) {
    // Spelled out as ASCII ranges, so the result does not depend on the locale; an accented letter
    // becomes '_'.
    const bool kept = (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'-' ||
                      c == L'_';
    name += kept ? c : L'_';
  }
  return name + L".desktop";
}

std::string DesktopEntryText(const std::wstring& programPath, const std::wstring& launcherPath,
                             const std::wstring& iconFile) {
  const std::wstring exec = DesktopExecArgument(programPath) + L" " + DesktopExecArgument(launcherPath);
  std::wstring text = L"[Desktop Entry]\n";
  text += L"Type=Application\n";
  text += L"Name=" + DesktopEntryValue(BaseName(launcherPath)) + L"\n";
  text += L"Comment=" + DesktopEntryValue(launcherPath) + L"\n";
  // The second layer doubles the backslashes of the first: the argument /a/$b is quoted as
  // "/a/\$b" and written as "/a/\\$b".
  text += L"Exec=" + DesktopEntryValue(exec) + L"\n";
  text += L"Icon=" + (iconFile.empty() ? std::wstring(L"dorvane") : DesktopEntryValue(iconFile)) + L"\n";
  text += L"Terminal=false\n";
  text += L"Categories=Utility;\n";
  text += L"StartupNotify=false\n";
  text += L"StartupWMClass=" + AppUserModelIdFor(launcherPath) + L"\n";
  return ToUtf8(text);
}

}  // namespace dorvane
