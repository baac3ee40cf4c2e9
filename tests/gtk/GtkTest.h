#pragma once
// What the front end's in-process tests share: waiting for a state on the
// main loop, and the private desktop the test run uses.
#include <chrono>
#include <functional>
#include <string>

namespace dorvane::gtktest {

// Runs the main loop until done() holds; false when it still does not after
// a generous bound (for a loaded machine). Never a fixed pause.
bool WaitFor(const std::function<bool()>& done, std::chrono::seconds bound = std::chrono::seconds(60));

// The run's own desktop folder (XDG_DATA_HOME and XDG_CONFIG_HOME inside it),
// whose default application for folders, plain text and https is a recorder:
// each opening writes what it was given to OpenedFile().
const std::string& DesktopFolder();
std::string OpenedFile();

// A file's bytes, or "<missing>" when it cannot be read.
std::string ReadFile(const std::string& path);

}  // namespace dorvane::gtktest
