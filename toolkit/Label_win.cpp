/*
 * A static text whose window grows when its caption needs more room than the design gave it. The
 * caption is kept here as well as in the window, so it can be read and set before the window
 * exists.
 */
#include "toolkit/Label_win.h"

#include <algorithm>

#include "platform/Geometry.h"
#include "toolkit/ControlText_win.h"

namespace dorvane {

TLabel::TLabel(std::wstring name, TDesignBounds bounds, unsigned anchors, std::wstring caption)
    : TControl(std::move(name), bounds, anchors), caption_(std::move(caption)) {}

// SS_NOPREFIX shows an ampersand as itself instead of underlining the next letter.
void TLabel::CreateIn(HWND parent, int id) { CreateNative(parent, L"STATIC", SS_LEFT | SS_NOPREFIX, 0, caption_, id); }

void TLabel::Layout(int dpi, TDesignClient designClient, int clientWidth, int clientHeight) {
  if (!Handle()) return;
  const RECT r = ComputeRect(dpi, designClient, clientWidth, clientHeight);
  const SIZE text = TextSize(Handle(), caption_);
  const int width = std::max<int>(r.right - r.left, text.cx + ScaleDesign(2, dpi));
  // A font taller than designed (another script, another DPI) grows the label
  // evenly up and down, so it stays centred where it was put.
  const int height = std::max<int>(r.bottom - r.top, text.cy);
  // With a designed height of 13 and text 17 high, the label grows by 4 and its top moves up by 2.
  const int top = r.top - (height - (r.bottom - r.top)) / 2;
  ::SetWindowPos(Handle(), nullptr, r.left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// The window keeps its size here; a longer caption gets its width at the next Layout.
void TLabel::SetCaption(const std::wstring& caption) {
  caption_ = caption;
  if (Handle()) ::SetWindowTextW(Handle(), caption_.c_str());
}

std::vector<TextProperty> TLabel::TranslatableTexts() {
  std::vector<TextProperty> texts{
      {L"Caption", [this] { return caption_; }, [this](const std::wstring& t) { SetCaption(t); }}};
  AppendHint(texts, *this);
  return texts;
}

}  // namespace dorvane
