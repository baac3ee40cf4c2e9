// Asks the program's own functions what an unpacked release offers: the
// languages listed from the locale folder beside the given program, and the
// help document each of them opens. scripts/package-run-check.sh compares the
// answers with the zip's contents.
// Usage: dv_help_probe PROGRAM.exe   (prints "code<TAB>document" per language)
#include <cstdio>

#include "i18n/Translation.h"
#include "platform/CommandLine.h"
#include "platform/FileSystem.h"
#include "platform/Text.h"
#include "model/CommandsLogic.h"

int main() {
  using namespace dorvane;
  const std::vector<std::wstring> args = ProcessArguments();
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: dv_help_probe PROGRAM.exe\n");
    return 2;
  }
  const std::wstring& program = args[0];
  InitTranslation(FolderOf(program) + L"locale", L"en");
  std::vector<std::wstring> languages;
  ListLanguages(L"default", languages);
  int status = languages.empty() ? 1 : 0;
  for (const std::wstring& code : languages) {
    const std::wstring document = ChooseHelpDocument(LocaleFolder(), code, program, FileExists);
    std::printf("%s\t%s\n", ToUtf8(code).c_str(), ToUtf8(document).c_str());
    if (!FileExists(document)) status = 1;
  }
  return status;
}
