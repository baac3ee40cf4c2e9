// One WriteString on launchers of 10, 100 and 1,000 entries with 32x32 icons,
// against the floor for the same document: parse it, serialize it and write the
// bytes (the same durable replace the store does, and a plain write).
// A whole entry added to a launcher of 5,000 entries, against the same floor.
// And opening those launchers as the popup does, against reading their bytes.
// A launcher file is written once and kept between runs (in the system's
// temporary folder), so that a run filtered to one case measures that case's
// memory alone: /usr/bin/time -v dv_store_bench --benchmark_filter=BM_AddEntry/5000
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <pugixml.hpp>

#include "catalogue/uCatalogue.h"
#include "config/uXMLConfig.h"
#include "platform/AtomicFile.h"
#include "platform/FileSystem.h"
#include "platform/Text.h"

namespace dorvane {
namespace {

// A 32x32, 32-bit ICO: header, directory entry, BITMAPINFOHEADER, pixels, mask.
std::string IconHex() {
  std::string bytes;
  const auto u16 = [&](unsigned v) { bytes += char(v & 0xFF); bytes += char(v >> 8); };
  const auto u32 = [&](unsigned v) { u16(v & 0xFFFF); u16(v >> 16); };
  u16(0); u16(1); u16(1);
  bytes += char(32); bytes += char(32); bytes += char(0); bytes += char(0);
  u16(1); u16(32); u32(40 + 32 * 32 * 4 + 32 * 4); u32(22);
  u32(40); u32(32); u32(64); u16(1); u16(32); u32(0); u32(32 * 32 * 4); u32(0); u32(0); u32(0); u32(0);
  for (int i = 0; i < 32 * 32; ++i) u32(0xFF000000u | (i * 2654435761u >> 8));
  bytes.append(32 * 4, '\0');
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (unsigned char c : bytes) {
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
  }
  return hex;
}

// The file a store writes for a launcher of n entries, in its own layout.
std::string Document(int n) {
  const std::string icon = IconHex();
  std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<Configuration>\r\n"
                    "<Options type=\"section\">\r\n<language type=\"text\">en</language>\r\n</Options>\r\n"
                    "<Launchers type=\"section\">\r\n";
  for (int i = 0; i < n; ++i) {
    char key[32];
    std::snprintf(key, sizeof key, "E20240101%06d", i);
    doc += std::string("<") + key + " type=\"section\">\r\n";
    doc += "<CommandLine type=\"text\">C:\\Program Files\\App " + std::to_string(i) + "\\app.exe</CommandLine>\r\n";
    doc += "<Caption type=\"text\">Application number " + std::to_string(i) + "</Caption>\r\n";
    doc += "<Parameters type=\"text\">--open &amp;amp; go</Parameters>\r\n";
    doc += "<WorkingDir type=\"text\">C:\\Users\\u\\Documents</WorkingDir>\r\n";
    doc += "<Icon type=\"binary\">" + icon + "</Icon>\r\n";
    doc += std::string("</") + key + ">\r\n";
  }
  doc += "</Launchers>\r\n</Configuration>\r\n";
  return doc;
}

// Serializes into one string, the cheapest way pugixml writes a document.
struct StringWriter : pugi::xml_writer {
  std::string text;
  void write(const void* data, size_t size) override { text.append(static_cast<const char*>(data), size); }
};

std::string SaveRaw(const pugi::xml_document& doc, std::size_t sizeHint) {
  StringWriter w;
  w.text.reserve(sizeHint);
  doc.save(w, "", pugi::format_raw, pugi::encoding_utf8);
  return std::move(w.text);
}

struct BenchFile {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "dorvane-bench";
  std::wstring path;
  explicit BenchFile(int n, bool fresh = true) {
    std::filesystem::create_directories(dir);
    path = (dir / ("launcher" + std::to_string(n) + ".dvx")).wstring();
    if ((fresh || !FileExists(path)) && !WriteFileAtomically(path, Document(n))) std::abort();
  }
};

void BM_WriteString(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  BenchFile file(n);
  TXMLConfig store(file.path, false);
  bool flip = false;
  for (auto _ : state) {
    store.WriteString(L"Options", L"language", flip ? L"de" : L"en", L"text");
    flip = !flip;
  }
  if (store.Failed()) state.SkipWithError("save failed");
  state.counters["bytes"] = static_cast<double>(ReadFileBytes(file.path)->size());
}

// One whole entry (all its values and a 32x32 icon) added, as the editor
// saves a new one; the file grows by one entry per iteration.
void BM_AddEntry(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  BenchFile file(n, false);
  TXMLConfig store(file.path, false);
  const std::string hex = IconHex();
  TLauncherEntry entry;
  entry.Caption = L"A new entry";
  entry.CommandLine = L"C:\\Program Files\\New\\new.exe";
  entry.Parameters = L"--open";
  entry.WorkingDir = L"C:\\Users\\u";
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    entry.Icon.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  int added = 0;
  for (auto _ : state) {
    wchar_t key[32];
    std::swprintf(key, 32, L"E20990101%06d", added++);
    if (!WriteEntry(store, key, entry)) state.SkipWithError("save failed");
  }
}

// The floor: the XML layer's own parse and serialize of the same document, and
// the bytes written with the same durable replace.
void BM_Floor(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  BenchFile file(n, false);
  const std::string bytes = *ReadFileBytes(file.path);
  for (auto _ : state) {
    pugi::xml_document doc;
    doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_full, pugi::encoding_utf8);
    const std::string text = SaveRaw(doc, bytes.size());
    if (!WriteFileAtomically(file.path, text)) state.SkipWithError("write failed");
    benchmark::DoNotOptimize(text.data());
  }
}

// The same without the flush to disk, for comparison.
void BM_FloorNoFlush(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  BenchFile file(n);
  const std::string bytes = *ReadFileBytes(file.path);
  const std::string target = ToUtf8(file.path);
  for (auto _ : state) {
    pugi::xml_document doc;
    doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_full, pugi::encoding_utf8);
    const std::string text = SaveRaw(doc, bytes.size());
    FILE* f = std::fopen(target.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
}

// Opening a launcher at start-up: a large one is read without its icons.
void BM_Open(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  BenchFile file(n);
  for (auto _ : state) {
    TXMLConfig store(file.path, true);
    benchmark::DoNotOptimize(&store);
  }
}

// The floor for opening: the file's bytes read into memory, nothing more.
void BM_ReadBytes(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  BenchFile file(n);
  for (auto _ : state) {
    auto bytes = ReadFileBytes(file.path);
    benchmark::DoNotOptimize(bytes->data());
  }
}

BENCHMARK(BM_Open)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadBytes)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteString)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Floor)->Arg(10)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddEntry)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorNoFlush)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace dorvane

BENCHMARK_MAIN();
