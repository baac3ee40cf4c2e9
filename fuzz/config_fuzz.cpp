// Arbitrary bytes as a configuration file: loading either fails cleanly or
// gives a store whose next save writes a file that loads again and saves to
// the very same bytes.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "catalogue/uCatalogue.h"
#include "config/uXMLConfig.h"
#include "platform/AtomicFile.h"
#include "platform/FileSystem.h"
#include "platform/Text.h"

using namespace dorvane;

namespace {

const std::wstring& FuzzPath() {
  static const std::wstring path = [] {
    const auto dir = std::filesystem::temp_directory_path() / ("dorvane-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return (dir / "fuzz.dvx").wstring();
  }();
  return path;
}

void Put(const std::wstring& path, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(ToUtf8(path).c_str(), "wb");
  if (!f) std::abort();
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SetSkipFlushForTesting(true);
  const std::wstring& path = FuzzPath();
  Put(path, data, size);
  try {
    TXMLConfig c(path, false);
    (void)ListEntries(c);
    for (const auto& key : ListEntries(c)) {
      (void)ReadEntry(c, key);
      (void)IsSeparator(c, key);
    }
    if (c.ReadOnly()) return 0;
    c.WriteString(L"Launchers.E1", L"Caption", L"x & <y>", L"text");
  } catch (const EXMLConfigError&) {
    return 0;
  }
  const std::string first = ReadFileBytes(path).value_or("");
  try {
    TXMLConfig again(path, false);
    again.SaveToFile(path, L"");
    if (ReadFileBytes(path).value_or("") != first) {
      std::fprintf(stderr, "a saved file did not save to the same bytes\n");
      std::abort();
    }
  } catch (const EXMLConfigError& e) {
    std::fprintf(stderr, "the store wrote a file it cannot load: %s\n", e.what());
    std::abort();
  }
  return 0;
}
