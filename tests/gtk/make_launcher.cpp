// Writes a launcher file through the program's own model, as its editor
// would: one line of standard input per row, fields separated by tabs.
//   entry<TAB>title<TAB>command<TAB>parameters<TAB>folder[<TAB>icon.ico]
//   separator            (under the entry above)
// Usage: dv_make_launcher OUT.dvx < rows
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "model/LauncherModel.h"
#include "platform/FileSystem.h"
#include "platform/Text.h"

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

}  // namespace

int main(int argc, char** argv) {
  using namespace dorvane;
  if (argc != 2) {
    std::cerr << "usage: dv_make_launcher OUT.dvx < rows\n";
    return 2;
  }
  TLauncherModel model;
  model.Open(FromUtf8(argv[1]), 40);
  model.Refresh(L"");
  // Each entry a second after the last, so keys (and the list's order)
  // follow the input whatever the clock says.
  TLocalTime when{2024, 1, 1, 12, 0, 0};
  std::string line;
  int lineNo = 0;
  while (std::getline(std::cin, line)) {
    ++lineNo;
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
