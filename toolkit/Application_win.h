#pragma once
// The message loop: action shortcuts and keyboard navigation come first, then
// the message goes to its window.
#include <windows.h>

namespace dorvane {

class TForm;

// Runs until mainForm's window has gone; returns the exit code.
int RunMessageLoop(TForm& mainForm);
// Handles every message waiting now, then returns.
void ProcessMessages();

}  // namespace dorvane
