/*
 * Reads the process's arguments from /proc; the list is empty when that file cannot be read.
 */
#include <fstream>
#include <iterator>

#include "platform/CommandLine.h"
#include "platform/Text.h"

namespace dorvane {

std::vector<std::wstring> ProcessArguments() {
  std::vector<std::wstring> out;
  std::ifstream f("/proc/self/cmdline", std::ios::binary);
  const std::string all((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  std::size_t start = 0;
  bool first = true;
  for (std::size_t i = 0; i < all.size(); ++i) {
    // A NUL ends each argument, so "app\0-x\0" gives just "-x", and two NULs in a row give an
    // empty argument.
    if (all[i] != '\0') continue;
    if (!first) out.push_back(FromUtf8(std::string_view(all).substr(start, i - start)));
    first = false;
    start = i + 1;
  }
  return out;
}

}  // namespace dorvane
