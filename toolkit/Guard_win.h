#pragma once
// Nothing thrown in the program's own code may unwind through the system's:
// every window procedure and every handler the message loop calls runs behind
// this barrier. What it catches is reported (debug output, and the reporter the
// program sets: a message dialog) and the message is finished as the system
// would, so the program goes on.
#include <windows.h>

#include <exception>
#include <functional>
#include <string>

namespace dorvane {

// Told of every exception the barrier stops; its text, translated by the caller.
using TErrorReporter = std::function<void(const std::wstring& what)>;
void SetErrorReporter(TErrorReporter reporter);

// Reports the exception in flight (call it inside a catch block only).
void ReportCurrentException() noexcept;

// Runs f; when it throws, reports and returns fallback() instead.
template <class F, class Fallback>
auto Guarded(F&& f, Fallback&& fallback) noexcept -> decltype(f()) {
  try {
    return f();
  } catch (...) {
    ReportCurrentException();
  }
  try {
    return fallback();
  } catch (...) {
    return decltype(f()){};
  }
}

}  // namespace dorvane
