#pragma once
// An entry of a launcher as plain values: what the catalogue reads from and
// writes to the store, what the model hands the views, and what the shell is
// asked to start. Kept apart from the catalogue so that the views see the
// entry without the store behind it. It lives here, not in model/, because
// the catalogue below the model needs it too and the layers only reach down.
#include <cstdint>
#include <string>
#include <vector>

namespace dorvane {

struct TLauncherEntry {
  std::wstring Caption;
  std::wstring CommandLine;
  std::wstring Parameters;
  std::wstring WorkingDir;
  std::vector<std::uint8_t> Icon;  // the bytes of an ICO file; empty for none
};

struct TLaunchCommand {
  std::wstring CommandLine;
  std::wstring Parameters;
  std::wstring WorkingDir;
};

// Local date and time, as the clock gives it when the editor opens.
struct TLocalTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  static TLocalTime Now();
};

}  // namespace dorvane
