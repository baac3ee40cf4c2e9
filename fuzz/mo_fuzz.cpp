// Message catalogues come from a folder any user can write to: whatever the
// bytes, reading one must neither crash nor read outside the file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "i18n/MoFile.h"
#include "platform/Text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  const auto catalogue = dorvane::MoCatalogue::Parse(bytes);
  if (!catalogue) return 0;
  // Look up keys taken from the input itself, so entries that exist are found,
  // and turn every result into the program's own text form.
  volatile std::size_t sink = 0;
  for (std::size_t at = 0; at < bytes.size(); at += 1 + bytes.size() / 16) {
    const std::string_view key = std::string_view(bytes).substr(at, 24);
    if (const auto t = catalogue->Find(key.substr(0, key.find('\0')))) sink = sink + dorvane::FromUtf8(*t).size();
    if (const auto t = catalogue->Find("Yes", key.substr(0, key.find('\0')))) sink = sink + t->size();
  }
  sink = sink + dorvane::FromUtf8(catalogue->Header()).size();
  return 0;
}
