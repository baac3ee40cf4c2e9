#pragma once
// A push button with a drawn glyph, bound to an action.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Handles_win.h"
#include "toolkit/Actions_win.h"
#include "toolkit/Component_win.h"

namespace dorvane {

enum class TGlyph { Check, Cross };

// A drawn button's own colours, for a look the system's button colours do
// not give (a dark one).
struct TButtonColors {
  COLORREF face = 0;
  COLORREF frame = 0;          // the border and the focus cue
  COLORREF glyph = 0;
  COLORREF disabledGlyph = 0;
};

// A button that shows an 18 x 18 glyph drawn by code, greyed when disabled,
// and runs its action when clicked.
class TBitBtn : public TControl {
 public:
  TBitBtn(std::wstring name, TDesignBounds bounds, unsigned anchors, TGlyph glyph);
  void CreateIn(HWND parent, int id) override;
  void SetAction(TAction* action);
  TAction* Action() const noexcept { return action_; }
  TGlyph Glyph() const noexcept { return glyph_; }
  void Click();
  // None: the system's button look with the glyph's own colour.
  void SetColors(std::optional<TButtonColors> colors);
  bool Reflect(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
  std::vector<TextProperty> TranslatableTexts() override;

  bool Default = false;
  bool Cancel = false;

 private:
  void Draw(const DRAWITEMSTRUCT& dis);
  TAction* action_ = nullptr;
  TSubscription subscription_;
  TGlyph glyph_;
  std::optional<TButtonColors> colors_;
};

}  // namespace dorvane
