#include "toolkit/Guard_win.h"

#include <stdexcept>

#include "i18n/Translation.h"
#include "platform/Reason.h"
#include "platform/Text.h"

namespace dorvane {
namespace {
TErrorReporter g_reporter;
bool g_reporting = false;
}  // namespace

void SetErrorReporter(TErrorReporter reporter) { g_reporter = std::move(reporter); }

void ReportCurrentException() noexcept {
  std::wstring what = L"unknown error";
  try {
    throw;
  } catch (const EReasonError& e) {
    // Ours: said in the user's language, like every other message.
    what = e.reason().Format(TranslateText);
  } catch (const std::exception& e) {
    what = FromUtf8(e.what());
  } catch (...) {
  }
  ::OutputDebugStringW((L"Dorvane: " + what + L"\n").c_str());
  // A report that itself fails, or fails again while its dialog is up, is
  // left at the debug output.
  if (!g_reporter || g_reporting) return;
  g_reporting = true;
  try {
    g_reporter(what);
  } catch (...) {
  }
  g_reporting = false;
}

}  // namespace dorvane
