#pragma once
// What the controls share: measuring a caption, and the hint as a
// translatable text.
#include <windows.h>

#include <string>
#include <vector>

#include "toolkit/Component_win.h"

namespace dorvane {

// The size of text in the font a window shows, or nothing.
SIZE TextSize(HWND hwnd, const std::wstring& text);
// Its width alone, or 0.
int TextWidth(HWND hwnd, const std::wstring& text);

// A control's hint among its translatable texts, when it has one.
void AppendHint(std::vector<TextProperty>& texts, TControl& control);

}  // namespace dorvane
