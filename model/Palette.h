#pragma once
// The window's colours for the user's colour mode: light (the system's own
// colours, as the window has always looked), dark (our own colours, since the
// system offers no dark set of its classic colours) and high contrast (the
// system's high-contrast colours, nothing of our own). No window types here:
// the system's colours come in as plain values, so any front end can use it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace dorvane {

struct TColor {
  std::uint8_t r = 0, g = 0, b = 0;
  friend constexpr bool operator==(TColor, TColor) = default;
};

enum class TColorMode { Light, Dark, HighContrast };

// What each colour is for.
enum class TColorRole : std::size_t {
  Background,     // the item list
  Text,           // a row's title
  Selection,      // the selected row
  SelectedText,   // its title
  Separator,      // the divider rows
  DisabledText,   // anything greyed: disabled glyphs, disabled fields
  Band,           // the form behind the editor's controls
  BandText,       // the labels on it
  Field,          // an edit field
  FieldText,      // its text
  ButtonFace,     // the drawn buttons
  ButtonText,     // their frame and focus cue
  CheckGlyph,     // the save button's tick
  CrossGlyph,     // the cancel button's cross
  Count
};
inline constexpr std::size_t kColorRoleCount = static_cast<std::size_t>(TColorRole::Count);

// The system's colours that the light and the high-contrast palettes are made of.
struct TSystemColors {
  TColor window, windowText;
  TColor highlight, highlightText;
  TColor grayText;
  TColor buttonFace, buttonText;
};

struct TPalette {
  TColorMode mode = TColorMode::Light;
  std::array<TColor, kColorRoleCount> colors{};
  TColor operator[](TColorRole role) const noexcept { return colors[static_cast<std::size_t>(role)]; }
  bool operator==(const TPalette&) const = default;
};

TPalette PaletteFor(TColorMode mode, const TSystemColors& system);

// The mode from what the system says: high contrast wins over everything; an
// apps-use-light-theme value of 0 means dark; no value (older systems) is light.
TColorMode ColorModeFrom(bool highContrastOn, std::optional<std::uint32_t> appsUseLightTheme);

}  // namespace dorvane
