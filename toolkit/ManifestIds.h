#pragma once
// The executable's manifest of the themed common controls, which the program
// activates itself (see UseThemedCommonControls). Not resource 2, which Wine's
// loader reads at every start although Windows leaves it to the program. A
// plain macro: the resource compiler reads this file too.
#define DORVANE_CONTROLS_MANIFEST 100
