// The colours of each mode: every text reads against the colour it is drawn
// on, the system's colours are taken where the mode says so, and the mode
// follows what the system reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "model/Palette.h"

namespace dorvane::test {
namespace {

using R = TColorRole;

// Relative luminance and contrast ratio as the web accessibility guidelines define them.
double Channel(int v) {
  const double c = v / 255.0;
  return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
double RelativeLuminance(TColor c) { return 0.2126 * Channel(c.r) + 0.7152 * Channel(c.g) + 0.0722 * Channel(c.b); }
double ContrastRatio(TColor a, TColor b) {
  const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

constexpr TColor Hex(unsigned v) {
  return TColor{static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
}

// The system colour sets the palettes are made from: Windows 10's and
// Windows 7's defaults, and the two high-contrast themes Windows ships.
// Order: window, window text, highlight, highlight text, grey text, button face, button text.
const TSystemColors kWindows10{Hex(0xFFFFFF), Hex(0x000000), Hex(0x0078D7), Hex(0xFFFFFF),
                               Hex(0x6D6D6D), Hex(0xF0F0F0), Hex(0x000000)};
const TSystemColors kWindows7{Hex(0xFFFFFF), Hex(0x000000), Hex(0x3399FF), Hex(0xFFFFFF),
                              Hex(0x6D6D6D), Hex(0xF0F0F0), Hex(0x000000)};
const TSystemColors kHighContrastBlack{Hex(0x000000), Hex(0xFFFFFF), Hex(0x1AEBFF), Hex(0x000000),
                                       Hex(0x3FF23F), Hex(0x000000), Hex(0xFFFFFF)};
const TSystemColors kHighContrastWhite{Hex(0xFFFFFF), Hex(0x000000), Hex(0x37006E), Hex(0xFFFFFF),
                                       Hex(0x600000), Hex(0xFFFFFF), Hex(0x000000)};

std::string Name(R role) { return std::to_string(static_cast<int>(role)); }

// The measure the palettes are held to, checked against the guidelines'
// published figures before it judges anything.
TEST(Palette, TheContrastMeasureGivesThePublishedRatios) {
  struct Case {
    unsigned fore, back;
    double ratio;  // as published, to two decimals
  };
  const Case cases[] = {
      {0x000000, 0xFFFFFF, 21.00},  // the largest ratio there is
      {0xFFFFFF, 0xFFFFFF, 1.00},   // the smallest
      {0x767676, 0xFFFFFF, 4.54},   // the lightest grey that passes 4.5:1 on white
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(ContrastRatio(Hex(c.fore), Hex(c.back)), c.ratio, 0.005) << std::hex << c.fore << " on " << c.back;
    EXPECT_NEAR(ContrastRatio(Hex(c.back), Hex(c.fore)), c.ratio, 0.005) << "either way round";
  }
  // One step lighter than #767676 no longer passes.
  EXPECT_LT(ContrastRatio(Hex(0x777777), Hex(0xFFFFFF)), 4.5);
}

TEST(Palette, EveryColourOfEveryModeStandsOutFromWhatItIsDrawnOn) {
  // Text needs 4.5:1; lines and glyphs, which are not read letter by letter, 3:1.
  struct Pair {
    R fore, back;
    double ratio;
  };
  const std::vector<Pair> pairs = {
      {R::Text, R::Background, 4.5},          {R::SelectedText, R::Selection, 4.5},
      {R::DisabledText, R::Background, 4.5},  {R::BandText, R::Band, 4.5},
      {R::FieldText, R::Field, 4.5},          {R::ButtonText, R::ButtonFace, 4.5},
      {R::Separator, R::Background, 3.0},     {R::CheckGlyph, R::ButtonFace, 3.0},
      {R::CrossGlyph, R::ButtonFace, 3.0},    {R::DisabledText, R::ButtonFace, 3.0},
  };
  // Every role is in some pair, so none escapes the check.
  for (std::size_t i = 0; i < kColorRoleCount; ++i) {
    const R role = static_cast<R>(i);
    EXPECT_TRUE(std::any_of(pairs.begin(), pairs.end(), [&](const Pair& p) { return p.fore == role || p.back == role; }))
        << "role " << i;
  }
  struct Case {
    TColorMode mode;
    TSystemColors system;
    const char* name;
  };
  const Case cases[] = {
      {TColorMode::Light, kWindows10, "light, Windows 10 colours"},
      {TColorMode::Light, kWindows7, "light, Windows 7 colours"},
      {TColorMode::Dark, kWindows10, "dark"},
      {TColorMode::Dark, kHighContrastWhite, "dark over other system colours"},
      {TColorMode::HighContrast, kHighContrastBlack, "high contrast black"},
      {TColorMode::HighContrast, kHighContrastWhite, "high contrast white"},
  };
  for (const Case& c : cases) {
    const TPalette p = PaletteFor(c.mode, c.system);
    EXPECT_EQ(p.mode, c.mode) << c.name;
    for (const Pair& pair : pairs)
      EXPECT_GE(ContrastRatio(p[pair.fore], p[pair.back]), pair.ratio)
          << c.name << ": role " << Name(pair.fore) << " on role " << Name(pair.back);
  }
}

TEST(Palette, HighContrastUsesTheSystemsColoursUnchanged) {
  for (const TSystemColors& s : {kHighContrastBlack, kHighContrastWhite}) {
    const TPalette p = PaletteFor(TColorMode::HighContrast, s);
    EXPECT_EQ(p[R::Background], s.window);
    EXPECT_EQ(p[R::Text], s.windowText);
    EXPECT_EQ(p[R::Selection], s.highlight);
    EXPECT_EQ(p[R::SelectedText], s.highlightText);
    EXPECT_EQ(p[R::DisabledText], s.grayText);
    EXPECT_EQ(p[R::Field], s.window);
    EXPECT_EQ(p[R::FieldText], s.windowText);
    EXPECT_EQ(p[R::Band], s.buttonFace);
    EXPECT_EQ(p[R::BandText], s.buttonText);
    EXPECT_EQ(p[R::ButtonFace], s.buttonFace);
    // No colour of our own, the glyphs' included: each is one the system named.
    for (std::size_t i = 0; i < kColorRoleCount; ++i) {
      const TColor c = p.colors[i];
      EXPECT_TRUE(c == s.window || c == s.windowText || c == s.highlight || c == s.highlightText ||
                  c == s.grayText || c == s.buttonFace || c == s.buttonText)
          << "role " << i;
    }
  }
}

TEST(Palette, LightKeepsTheSystemsColoursAndDarkensOnlyASelectionThatWouldNotRead) {
  const TPalette p = PaletteFor(TColorMode::Light, kWindows10);
  EXPECT_EQ(p[R::Background], Hex(0xFFFFFF));
  EXPECT_EQ(p[R::Text], Hex(0x000000));
  EXPECT_EQ(p[R::Band], Hex(0xF0F0F0));
  EXPECT_EQ(p[R::SelectedText], Hex(0xFFFFFF));
  // 0078D7 gives white text 4.499:1: one notch darker, still the same blue.
  const TColor selection = p[R::Selection];
  EXPECT_NE(selection, Hex(0x0078D7));
  EXPECT_LE(std::abs(selection.g - 0x78), 3);
  EXPECT_LE(std::abs(selection.b - 0xD7), 3);
  EXPECT_EQ(selection.r, 0);

  // A selection that reads already is the system's own.
  TSystemColors readable = kWindows10;
  readable.highlight = Hex(0x0063B1);
  EXPECT_EQ(PaletteFor(TColorMode::Light, readable)[R::Selection], Hex(0x0063B1));
}

TEST(Palette, DarkIsOurOwnAndDarkWhateverTheSystemsColours) {
  const TPalette a = PaletteFor(TColorMode::Dark, kWindows10);
  const TPalette b = PaletteFor(TColorMode::Dark, kHighContrastWhite);
  EXPECT_EQ(a, b);
  for (R surface : {R::Background, R::Band, R::Field, R::ButtonFace})
    EXPECT_LT(RelativeLuminance(a[surface]), 0.05) << "role " << Name(surface);
  for (R text : {R::Text, R::SelectedText, R::BandText, R::FieldText})
    EXPECT_GT(RelativeLuminance(a[text]), 0.5) << "role " << Name(text);
  // The selected row is told apart from the others at a glance.
  EXPECT_GE(ContrastRatio(a[R::Selection], a[R::Background]), 1.5);
}

TEST(Palette, TheModeFollowsTheSystem) {
  struct Case {
    bool highContrast;
    std::optional<std::uint32_t> appsUseLight;
    TColorMode mode;
  };
  const Case cases[] = {
      {false, std::nullopt, TColorMode::Light},  {false, 1u, TColorMode::Light},
      {false, 0u, TColorMode::Dark},             {false, 2u, TColorMode::Light},
      {true, 0u, TColorMode::HighContrast},      {true, 1u, TColorMode::HighContrast},
      {true, std::nullopt, TColorMode::HighContrast},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ColorModeFrom(c.highContrast, c.appsUseLight), c.mode)
        << "high contrast " << c.highContrast << " value " << (c.appsUseLight ? int(*c.appsUseLight) : -1);
}

}  // namespace
}  // namespace dorvane::test
