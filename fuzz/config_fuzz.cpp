// Arbitrary bytes as a configuration file: loading either fails cleanly or
// gives a store whose next save writes a file that loads again and saves to
// the very same bytes. The first byte picks an 8-bit declaration to put in
// front (or none) and a name, ASCII or not, for the value the store then
// writes, with characters inside and outside every charset.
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
  static const char* const kDeclared[] = {nullptr,      "windows-1252", "ISO-8859-15", "windows-1251",
                                          "Shift_JIS",  "ISO-8859-1",   "KOI8-R",      "EUC-JP"};
  static const wchar_t* const kNames[] = {L"Caption", L"Gr\u00f6\u00dfe", L"\u0418\u043c\u044f", L"\u540d\u524d",
                                          L"\u00c9t\u00e9"};
  const unsigned mode = size ? data[0] : 0;
  if (size) {
    ++data;
    --size;
  }
  std::string bytes;
  if (const char* declared = kDeclared[mode % 8])
    bytes = std::string("<?xml version=\"1.0\" encoding=\"") + declared + "\"?>";
  bytes.append(reinterpret_cast<const char*>(data), size);
  const std::wstring name = kNames[(mode / 8) % 5];

  const std::wstring& path = FuzzPath();
  Put(path, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  try {
    TXMLConfig c(path, false);
    (void)ListEntries(c);
    for (const auto& key : ListEntries(c)) {
      (void)ReadEntry(c, key);
      (void)IsSeparator(c, key);
    }
    if (c.ReadOnly()) return 0;
    // The store no longer reads its own bytes in before writing them: that
    // they load again is what the reading-in below proves, by construction
    // of the serializer rather than by a check in every save.
    (void)c.WriteString(L"Launchers.E1", name, L"x & <y> \u00e9\u20ac\u0416\u65e5\U0001F600", L"text");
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
