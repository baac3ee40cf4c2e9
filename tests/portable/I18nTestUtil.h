#pragma once
// Catalogues that msgfmt made at build time, and locale folders assembled from
// them in a private temporary folder, so each test decides its own layout.
#include <filesystem>
#include <optional>
#include <string>

#include "TestUtil.h"
#include "i18n/Translation.h"
#include "platform/FileSystem.h"
#include "platform/Text.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cstdlib>
#endif

namespace dorvane::test {

inline std::string TestCatalogue(const std::wstring& name) {
  const std::wstring path = FromUtf8(DV_TESTDATA) + kPathDelimiter + L"mo" + kPathDelimiter + name;
  auto bytes = ReadFileBytes(path);
  if (!bytes) throw std::runtime_error("missing test catalogue " + ToUtf8(path));
  return *bytes;
}

class LocaleTree {
 public:
  std::wstring Folder() const { return (dir_.path() / "locale").wstring(); }

  // Writes bytes as the catalogue of domain in the language sub-folder.
  void Put(const std::wstring& language, const std::string& bytes, const std::wstring& domain = L"default") const {
    const auto folder = dir_.path() / "locale" / language / "LC_MESSAGES";
    std::filesystem::create_directories(folder);
    WriteAll((folder / (domain + L".mo")).wstring(), bytes);
  }
  void PutFolder(const std::wstring& relative) const {
    std::filesystem::create_directories(dir_.path() / "locale" / relative);
  }
  void PutFile(const std::wstring& relative, const std::string& bytes) const {
    std::filesystem::create_directories((dir_.path() / "locale" / relative).parent_path());
    WriteAll((dir_.path() / "locale" / relative).wstring(), bytes);
  }

 private:
  TempDir dir_;
};

// Leaves the translation layer pointing at no catalogues once a test is done,
// so no test sees another's language or a deleted folder.
class TranslationReset {
 public:
  ~TranslationReset() { InitTranslation(L"", L"en"); }
};

// Sets (or, given nothing, removes) an environment variable for one scope.
// Windows goes through SetEnvironmentVariableW: the C runtime's putenv would
// remove a variable set to "", and the program reads the process environment.
class ScopedEnv {
 public:
  ScopedEnv(const std::wstring& name, const std::optional<std::wstring>& value)
      : name_(name), old_(GetEnvironment(name)) {
    Set(value);
  }
  ~ScopedEnv() { Set(old_); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  void Set(const std::optional<std::wstring>& value) {
#ifdef _WIN32
    ::SetEnvironmentVariableW(name_.c_str(), value ? value->c_str() : nullptr);
#else
    if (value)
      ::setenv(ToUtf8(name_).c_str(), ToUtf8(*value).c_str(), 1);
    else
      ::unsetenv(ToUtf8(name_).c_str());
#endif
  }
  std::wstring name_;
  std::optional<std::wstring> old_;
};

}  // namespace dorvane::test
