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

// From now on, windows this thread creates use the themed common controls
// (version 6) that the executable names in its manifest resource 2. The
// process manifest leaves them out, so that windows made before this call,
// the list, load no common controls. Loads nothing itself; once per thread;
// without that resource it does nothing.
void UseThemedCommonControls();
// Registers the common control classes (of the version in use), once.
void InitCommonControlsOnce();

}  // namespace dorvane
