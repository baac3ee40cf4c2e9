/*
 * Turns the system's settings into a palette and hands out GDI brushes for its roles. The
 * constructor reads the settings once; Refresh reads them again and drops the cached brushes only
 * when the palette differs, after which Brush makes each one anew on demand.
 */
#include "ui/Appearance_win.h"

#include "toolkit/Appearance_win.h"

namespace dorvane {

namespace {

TColor SystemColor(int index) {
  const COLORREF c = ::GetSysColor(index);
  return TColor{GetRValue(c), GetGValue(c), GetBValue(c)};
}

}  // namespace

TSystemColors ReadSystemColors() {
  // Filled by position, so the order must follow the members of TSystemColors.
  return TSystemColors{SystemColor(COLOR_WINDOW),    SystemColor(COLOR_WINDOWTEXT), SystemColor(COLOR_HIGHLIGHT),
                       SystemColor(COLOR_HIGHLIGHTTEXT), SystemColor(COLOR_GRAYTEXT), SystemColor(COLOR_BTNFACE),
                       SystemColor(COLOR_BTNTEXT)};
}

TColorMode ReadColorMode() { return ColorModeFrom(HighContrastOn(), AppsUseLightTheme()); }

TAppearance::TAppearance() : palette_(PaletteFor(ReadColorMode(), ReadSystemColors())) {}

bool TAppearance::Refresh() {
  TPalette now = PaletteFor(ReadColorMode(), ReadSystemColors());
  if (now == palette_) return false;
  palette_ = now;
  // These brushes hold the old colours. Handles given out earlier end here, so callers must ask
  // Brush again after a true result.
  for (auto& brush : brushes_) brush.reset();
  return true;
}

HBRUSH TAppearance::Brush(TColorRole role) {
  // The role is the index, so its value must be below kColorRoleCount.
  UniqueGdiObject& brush = brushes_[static_cast<std::size_t>(role)];
  if (!brush) brush.reset(::CreateSolidBrush(Color(role)));
  // Should the system refuse a brush, the system's own window brush paints
  // rather than nothing.
  if (!brush) return ::GetSysColorBrush(COLOR_WINDOW);
  return static_cast<HBRUSH>(brush.get());
}

HBRUSH TAppearance::FieldColors(HDC dc) {
  ::SetTextColor(dc, Color(TColorRole::FieldText));
  ::SetBkColor(dc, Color(TColorRole::Field));
  return Brush(TColorRole::Field);
}

HBRUSH TAppearance::BandColors(HDC dc) {
  ::SetTextColor(dc, Color(TColorRole::BandText));
  ::SetBkColor(dc, Color(TColorRole::Band));
  return Brush(TColorRole::Band);
}

}  // namespace dorvane
