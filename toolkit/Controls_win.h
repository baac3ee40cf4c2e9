#pragma once
// The controls the launcher window is made of, one file each.
#include "toolkit/BitBtn_win.h"
#include "toolkit/Image_win.h"
#include "toolkit/Label_win.h"
#include "toolkit/LabeledEdit_win.h"
#include "toolkit/ListBox_win.h"
#include "toolkit/SpeedButton_win.h"
