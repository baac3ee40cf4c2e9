/*
 * Wraps a native push button. The caption lives in the object, so it can be changed or translated
 * before the window exists, and a click comes in through Reflect and goes out through OnClick.
 */
#include "toolkit/SpeedButton_win.h"

#include "toolkit/ControlText_win.h"

namespace dorvane {

TSpeedButton::TSpeedButton(std::wstring name, TDesignBounds bounds, unsigned anchors, std::wstring caption)
    : TControl(std::move(name), bounds, anchors), caption_(std::move(caption)) {}

void TSpeedButton::CreateIn(HWND parent, int id) {
  CreateNative(parent, L"BUTTON", BS_PUSHBUTTON, 0, caption_, id);
}

void TSpeedButton::SetCaption(const std::wstring& caption) {
  caption_ = caption;
  if (Handle()) ::SetWindowTextW(Handle(), caption_.c_str());
}

// A click counts as handled even when OnClick is empty; for other messages result is left
// untouched.
bool TSpeedButton::Reflect(UINT msg, WPARAM wp, LPARAM, LRESULT& result) {
  if (msg == WM_COMMAND && HIWORD(wp) == BN_CLICKED) {
    if (OnClick) OnClick();
    result = 0;
    return true;
  }
  return false;
}

std::vector<TextProperty> TSpeedButton::TranslatableTexts() {
  std::vector<TextProperty> texts{
      {L"Caption", [this] { return caption_; }, [this](const std::wstring& t) { SetCaption(t); }}};
  AppendHint(texts, *this);
  return texts;
}

}  // namespace dorvane
