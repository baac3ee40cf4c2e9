#pragma once
// An edit field with its label.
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

// An edit field with its label above it.
class TLabeledEdit : public TControl {
 public:
  TLabeledEdit(std::wstring name, TDesignBounds bounds, unsigned anchors, std::wstring labelCaption, int labelWidth);
  void CreateIn(HWND parent, int id) override;
  void Layout(int dpi, TDesignClient designClient, int clientWidth, int clientHeight) override;
  void SetFont(HFONT font) override;
  void SetVisible(bool visible) override;

  std::wstring Text() const;
  void SetText(const std::wstring& text);
  // The caret after the last character, where typing goes on.
  void SetCaretToEnd();
  const std::wstring& LabelCaption() const noexcept { return labelCaption_; }
  void SetLabelCaption(const std::wstring& caption);
  HWND LabelHandle() const noexcept { return label_.get(); }
  std::vector<TextProperty> TranslatableTexts() override;
  // The field lost the keyboard.
  std::function<void()> OnExit;
  bool Reflect(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

 private:
  std::wstring labelCaption_;
  int labelWidth_;
  // A child of the form, destroyed with it by the system.
  TWindowRef label_;
};

}  // namespace dorvane
