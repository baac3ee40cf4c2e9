// Writes a launcher file through the program's own model, as its editor
// would: one line of standard input per row, fields separated by tabs.
//   entry<TAB>title<TAB>command<TAB>parameters<TAB>folder[<TAB>icon.ico]
//   separator            (under the entry above)
// Or prints a launcher's rows as the model reads them, one a line:
//   entry<TAB>title<TAB>command<TAB>parameters<TAB>folder<TAB>icon bytes<TAB>icon digest
//   separator
//   placeholder          (a launcher without entries)
// The same program is built natively and for Windows, so a file one writes
// can be read by the other.
// Usage: dv_make_launcher OUT.dvx < rows
//        dv_make_launcher --dump FILE.dvx
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "model/LauncherModel.h"
#include "platform/CommandLine.h"
#include "platform/FileSystem.h"
#include "platform/Text.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> out(1);
  for (char c : line) {
    if (c == '\t')
      out.emplace_back();
    else
      out.back() += c;
  }
  return out;
}

// 64-bit FNV-1a of the bytes, in hexadecimal: the same icon reads the same
// on both systems.
std::string Digest(const std::vector<std::uint8_t>& bytes) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (const std::uint8_t b : bytes) h = (h ^ b) * 0x100000001b3ull;
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
  return text;
}

int Dump(const std::wstring& file) {
  using namespace dorvane;
  TLauncherModel model;
  model.Open(file, 0);
  model.Refresh(L"");
  std::string out;
  for (int i = 0; i < model.RowCount(); ++i) {
    const TRow& row = *model.Row(i);
    if (row.kind == TRowKind::Separator) {
      out += "separator\n";
      continue;
    }
    if (row.kind == TRowKind::Placeholder) {
      out += "placeholder\n";
      continue;
    }
    const std::optional<TEditorContent> content = model.BeginEdit(row.key, emEdit, TLocalTime{});
    if (!content) {
      std::cerr << "row " << i << ": not readable\n";
      return 1;
    }
    model.Cancel();
    const TLauncherEntry& e = content->entry;
    out += "entry\t" + ToUtf8(e.Caption) + "\t" + ToUtf8(e.CommandLine) + "\t" + ToUtf8(e.Parameters) + "\t" +
           ToUtf8(e.WorkingDir) + "\t" + std::to_string(e.Icon.size()) + "\t" + Digest(e.Icon) + "\n";
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}

}  // namespace

int main() {
  using namespace dorvane;
#ifdef _WIN32
  // Bytes as they are: no line ends added on the way in or out.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stdin), _O_BINARY);
#endif
  const std::vector<std::wstring> args = ProcessArguments();
  if (args.size() == 2 && args[0] == L"--dump") return Dump(args[1]);
  if (args.size() != 1) {
    std::cerr << "usage: dv_make_launcher OUT.dvx < rows\n       dv_make_launcher --dump FILE.dvx\n";
    return 2;
  }
  TLauncherModel model;
  model.Open(args[0], 40);
  model.Refresh(L"");
  // Each entry a second after the last, so keys (and the list's order)
  // follow the input whatever the clock says.
  TLocalTime when{2024, 1, 1, 12, 0, 0};
  std::string line;
  int lineNo = 0;
  while (std::getline(std::cin, line)) {
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    const std::vector<std::string> f = Fields(line);
    if (f[0] == "separator") {
      model.Refresh(L"");
      if (!model.AddSeparatorAfter(model.RowCount() - 1).done()) {
        std::cerr << "line " << lineNo << ": no separator added\n";
        return 1;
      }
      continue;
    }
    if (f[0] != "entry" || f.size() < 5) {
      std::cerr << "line " << lineNo << ": expected entry or separator\n";
      return 2;
    }
    TLauncherEntry entry;
    entry.Caption = FromUtf8(f[1]);
    entry.CommandLine = FromUtf8(f[2]);
    entry.Parameters = FromUtf8(f[3]);
    entry.WorkingDir = FromUtf8(f[4]);
    if (f.size() > 5 && !f[5].empty()) {
      const std::optional<std::string> bytes = ReadFileBytes(FromUtf8(f[5]));
      if (!bytes) {
        std::cerr << "line " << lineNo << ": cannot read " << f[5] << "\n";
        return 1;
      }
      entry.Icon.assign(bytes->begin(), bytes->end());
    }
    if (++when.second == 60) {
      when.second = 0;
      ++when.minute;
    }
    if (!model.BeginEdit(L"", emNew, when) || !model.Save(entry).done()) {
      std::cerr << "line " << lineNo << ": not saved\n";
      return 1;
    }
  }
  return 0;
}
