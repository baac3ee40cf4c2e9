#include "model/Palette.h"

#include <algorithm>
#include <cmath>

namespace dorvane {

namespace {

using R = TColorRole;

void Set(TPalette& p, R role, TColor c) { p.colors[static_cast<std::size_t>(role)] = c; }

// The roles every palette made of system colours shares.
void FromSystem(TPalette& p, const TSystemColors& s) {
  Set(p, R::Background, s.window);
  Set(p, R::Text, s.windowText);
  Set(p, R::Selection, s.highlight);
  Set(p, R::SelectedText, s.highlightText);
  Set(p, R::DisabledText, s.grayText);
  Set(p, R::Band, s.buttonFace);
  Set(p, R::BandText, s.buttonText);
  Set(p, R::Field, s.window);
  Set(p, R::FieldText, s.windowText);
  Set(p, R::ButtonFace, s.buttonFace);
  Set(p, R::ButtonText, s.buttonText);
}

double Linear(std::uint8_t channel) {
  const double c = channel / 255.0;
  return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(TColor c) { return 0.2126 * Linear(c.r) + 0.7152 * Linear(c.g) + 0.0722 * Linear(c.b); }

double Contrast(TColor a, TColor b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The background moved towards black (under light text) or white (under dark
// text) just far enough for the text to read; unchanged when it reads already.
TColor Readable(TColor back, TColor text, double ratio) {
  const bool darken = Luminance(text) > Luminance(back);
  TColor c = back;
  for (int step = 1; step <= 255 && Contrast(c, text) < ratio; ++step) {
    auto move = [&](std::uint8_t v) {
      const int target = darken ? 0 : 255;
      return static_cast<std::uint8_t>(v + (target - v) * step / 255);
    };
    c = TColor{move(back.r), move(back.g), move(back.b)};
  }
  return c;
}

}  // namespace

TPalette PaletteFor(TColorMode mode, const TSystemColors& system) {
  TPalette p;
  p.mode = mode;
  switch (mode) {
    case TColorMode::Light:
      FromSystem(p, system);
      // Windows' own default blue leaves white text a hair under 4.5:1 and
      // older defaults well under: the selection is darkened just enough,
      // which the eye does not tell from the system's.
      Set(p, R::Selection, Readable(system.highlight, system.highlightText, 4.5));
      Set(p, R::Separator, system.grayText);
      // The glyphs the buttons have always had: a green tick, a red cross.
      Set(p, R::CheckGlyph, TColor{0, 160, 0});
      Set(p, R::CrossGlyph, TColor{220, 0, 0});
      break;
    case TColorMode::HighContrast:
      // Nothing of our own: the user chose these colours to be able to see.
      FromSystem(p, system);
      Set(p, R::Separator, system.windowText);
      Set(p, R::CheckGlyph, system.buttonText);
      Set(p, R::CrossGlyph, system.buttonText);
      break;
    case TColorMode::Dark:
      // Near the system's own dark surfaces; the selection is a blue that
      // white text reads on, so the selected row stands out at a glance.
      Set(p, R::Background, TColor{0x20, 0x20, 0x20});
      Set(p, R::Text, TColor{0xFF, 0xFF, 0xFF});
      Set(p, R::Selection, TColor{0x00, 0x63, 0xB1});
      Set(p, R::SelectedText, TColor{0xFF, 0xFF, 0xFF});
      Set(p, R::Separator, TColor{0x76, 0x76, 0x76});
      Set(p, R::DisabledText, TColor{0xA0, 0xA0, 0xA0});
      Set(p, R::Band, TColor{0x2B, 0x2B, 0x2B});
      Set(p, R::BandText, TColor{0xFF, 0xFF, 0xFF});
      Set(p, R::Field, TColor{0x1C, 0x1C, 0x1C});
      Set(p, R::FieldText, TColor{0xFF, 0xFF, 0xFF});
      Set(p, R::ButtonFace, TColor{0x3C, 0x3C, 0x3C});
      Set(p, R::ButtonText, TColor{0xFF, 0xFF, 0xFF});
      // Lighter than the light mode's glyphs, which would sink into the face.
      Set(p, R::CheckGlyph, TColor{0x5F, 0xD3, 0x5F});
      Set(p, R::CrossGlyph, TColor{0xFF, 0x6B, 0x6B});
      break;
  }
  return p;
}

TColorMode ColorModeFrom(bool highContrastOn, std::optional<std::uint32_t> appsUseLightTheme) {
  if (highContrastOn) return TColorMode::HighContrast;
  if (appsUseLightTheme && *appsUseLightTheme == 0) return TColorMode::Dark;
  return TColorMode::Light;
}

}  // namespace dorvane
