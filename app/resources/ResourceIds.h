#pragma once
// Identifiers of the resources compiled into dorvane.exe, shared by the resource
// script and the code that loads them. Plain macros: the resource compiler reads
// this file too.

// The application icon. The lowest icon identifier is the one the shell shows
// for the executable, so it is 1.
#define DORVANE_IDI_APP 1
