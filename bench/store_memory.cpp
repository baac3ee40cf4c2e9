// Opens a launcher and adds one entry, as the editor does, and nothing more:
// for measuring the peak memory that takes, against the file's size:
//   /usr/bin/time -v dv_store_memory FILE.dvx
// (dv_store_bench writes launchers of 5,000 entries to try it on, in the
// system's temporary folder: dorvane-bench/launcher5000.dvx.)
#include <cstdio>
#include <string>

#include "catalogue/uCatalogue.h"
#include "config/uXMLConfig.h"
#include "platform/Text.h"

int main(int argc, char** argv) {
  using namespace dorvane;
  if (argc != 2) {
    std::fprintf(stderr, "usage: dv_store_memory FILE.dvx\n");
    return 2;
  }
  TXMLConfig store(FromUtf8(argv[1]), false);
  TLauncherEntry entry;
  entry.Caption = L"A new entry";
  entry.CommandLine = L"C:\\Program Files\\New\\new.exe";
  entry.Icon.assign(4286, 0x5A);  // a 32x32 icon's size
  if (!WriteEntry(store, L"E20990101000000", entry)) {
    std::fprintf(stderr, "dv_store_memory: the save failed\n");
    return 1;
  }
  return 0;
}
