#include "toolkit/LabeledEdit_win.h"

#include <algorithm>

#include "platform/Geometry.h"
#include "toolkit/ControlText_win.h"

namespace dorvane {

TLabeledEdit::TLabeledEdit(std::wstring name, TDesignBounds bounds, unsigned anchors, std::wstring labelCaption,
                           int labelWidth)
    : TControl(std::move(name), bounds, anchors), labelCaption_(std::move(labelCaption)), labelWidth_(labelWidth) {}

void TLabeledEdit::CreateIn(HWND parent, int id) {
  label_.reset(::CreateWindowExW(0, L"STATIC", labelCaption_.c_str(), WS_CHILD | SS_LEFT | SS_NOPREFIX, 0, 0, 0, 0,
                                 parent, nullptr, ::GetModuleHandleW(nullptr), nullptr));
  CreateNative(parent, L"EDIT", WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, L"", id);
}

void TLabeledEdit::Layout(int dpi, TDesignClient designClient, int clientWidth, int clientHeight) {
  TControl::Layout(dpi, designClient, clientWidth, clientHeight);
  if (!Handle() || !label_) return;
  const RECT r = ComputeRect(dpi, designClient, clientWidth, clientHeight);
  // The label sits above the field: its height plus a 3-pixel gap. A font
  // taller than designed makes it taller, upwards.
  const SIZE text = TextSize(label_.get(), labelCaption_);
  const int labelHeight = std::max<int>(ScaleDesign(13, dpi), text.cy), gap = ScaleDesign(3, dpi);
  // The designed width fits the designed font; a wider system font or a longer
  // translation must not cut the label, so it grows as far as the window's
  // margin, as wide as the one on its left: nothing else stands beside it,
  // the field's button is below.
  const int room = clientWidth - 2 * r.left;
  const int width = std::max(ScaleDesign(labelWidth_, dpi),
                             std::min<int>(text.cx + ScaleDesign(2, dpi), std::max<int>(room, r.right - r.left)));
  ::SetWindowPos(label_.get(), nullptr, r.left, r.top - labelHeight - gap, width, labelHeight,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void TLabeledEdit::SetFont(HFONT font) {
  TControl::SetFont(font);
  if (label_) ::SendMessageW(label_.get(), WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

void TLabeledEdit::SetVisible(bool visible) {
  TControl::SetVisible(visible);
  if (label_) ::ShowWindow(label_.get(), visible ? SW_SHOWNA : SW_HIDE);
}

std::wstring TLabeledEdit::Text() const { return Handle() ? WindowText(Handle()) : std::wstring(); }

void TLabeledEdit::SetText(const std::wstring& text) {
  if (Handle()) ::SetWindowTextW(Handle(), text.c_str());
}

void TLabeledEdit::SetCaretToEnd() {
  if (!Handle()) return;
  const int length = ::GetWindowTextLengthW(Handle());
  ::SendMessageW(Handle(), EM_SETSEL, static_cast<WPARAM>(length), static_cast<LPARAM>(length));
}

void TLabeledEdit::SetLabelCaption(const std::wstring& caption) {
  labelCaption_ = caption;
  if (label_) ::SetWindowTextW(label_.get(), caption.c_str());
}

std::vector<TextProperty> TLabeledEdit::TranslatableTexts() {
  std::vector<TextProperty> texts{{L"LabelCaption", [this] { return labelCaption_; },
                                   [this](const std::wstring& t) { SetLabelCaption(t); }}};
  AppendHint(texts, *this);
  return texts;
}

bool TLabeledEdit::Reflect(UINT msg, WPARAM wp, LPARAM, LRESULT& result) {
  if (msg != WM_COMMAND || HIWORD(wp) != EN_KILLFOCUS || !OnExit) return false;
  OnExit();
  result = 0;
  return true;
}

}  // namespace dorvane
