/*
 * CreateIn makes the native button from the stored caption, Reflect turns its click notification
 * into a call of OnClick, and TranslatableTexts offers the caption for reading and replacing.
 */
#pragma once
// A small push button with a caption.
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

class TSpeedButton : public TControl {
 public:
  TSpeedButton(std::wstring name, TDesignBounds bounds, unsigned anchors, std::wstring caption);
  void CreateIn(HWND parent, int id) override;
  const std::wstring& Caption() const noexcept { return caption_; }
  void SetCaption(const std::wstring& caption);
  std::function<void()> OnClick;
  bool Reflect(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
  std::vector<TextProperty> TranslatableTexts() override;

 private:
  // What Caption returns; the window's own text is never read back.
  std::wstring caption_;
};

}  // namespace dorvane
