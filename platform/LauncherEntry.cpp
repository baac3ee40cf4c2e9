/*
 * Splits the current time into local calendar fields.
 */
#include "platform/LauncherEntry.h"

#include <ctime>

namespace dorvane {

TLocalTime TLocalTime::Now() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
#ifdef _WIN32
  localtime_s(&tm, &t);
#else
  localtime_r(&t, &tm);
#endif
  // tm counts years from 1900 and months from 0.
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

}  // namespace dorvane
