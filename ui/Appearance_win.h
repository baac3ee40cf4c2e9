#pragma once
// The window's colours as the system's settings give them now, as GDI
// values: the palette of the current mode and a brush for each role, made
// when first asked and made anew when the mode or the system colours change.
#include <windows.h>

#include <array>

#include "platform/Handles_win.h"
#include "model/Palette.h"

namespace dorvane {

inline COLORREF ColorRefOf(TColor c) { return RGB(c.r, c.g, c.b); }

// The system's colours that the light and high-contrast palettes are made of, now.
TSystemColors ReadSystemColors();
// The mode the system's settings ask for now.
TColorMode ReadColorMode();

class TAppearance {
 public:
  TAppearance();
  // Reads the settings again; true when the palette changed.
  bool Refresh();

  TColorMode Mode() const noexcept { return palette_.mode; }
  const TPalette& Palette() const noexcept { return palette_; }
  COLORREF Color(TColorRole role) const noexcept { return ColorRefOf(palette_[role]); }
  // Owned here; valid until the next change.
  HBRUSH Brush(TColorRole role);
  // The theme's own drawing is for the light mode only: in dark and high
  // contrast every colour is the palette's.
  bool ThemedDrawing() const noexcept { return palette_.mode == TColorMode::Light; }

  // WM_CTLCOLOREDIT and WM_CTLCOLORSTATIC: the DC's colours set, the brush
  // to paint the rest with returned.
  HBRUSH FieldColors(HDC dc);
  HBRUSH BandColors(HDC dc);

 private:
  TPalette palette_;
  std::array<UniqueGdiObject, kColorRoleCount> brushes_;
};

}  // namespace dorvane
