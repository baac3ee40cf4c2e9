/*
 * Keeps one icon as ICO bytes and paints it into a static control. Every way of loading ends in
 * LoadFromBytes or Clear, and both go through Changed, which drops the cached system icon and asks
 * for a repaint. Painting arrives from the form through Reflect, and Draw rebuilds the cached icon
 * when it is missing or the box has a new size.
 */
#include "toolkit/Image_win.h"

#include <algorithm>

#include "platform/FileSystem.h"
#include "platform/IcoFile.h"
#include "platform/Shell_win.h"
#include "toolkit/ControlText_win.h"

namespace dorvane {

TImage::TImage(std::wstring name, TDesignBounds bounds, unsigned anchors) : TControl(std::move(name), bounds, anchors) {}

// SS_OWNERDRAW makes the control ask its parent to paint it, and SS_NOTIFY makes it report clicks;
// Reflect depends on both.
void TImage::CreateIn(HWND parent, int id) { CreateNative(parent, L"STATIC", SS_OWNERDRAW | SS_NOTIFY, 0, L"", id); }

void TImage::Changed() {
  drawn_.reset();
  drawnBox_ = {};
  drawnImageWidth_ = 0;
  if (Handle()) ::InvalidateRect(Handle(), nullptr, TRUE);
}

void TImage::Clear() {
  bytes_.clear();
  Changed();
}

bool TImage::LoadFromBytes(std::vector<std::uint8_t> bytes) {
  // Bytes without a usable image are emptied before they are stored, so a failed load also removes
  // the previous icon.
  if (!PickIcoEntry(ParseIco(bytes), 1)) bytes.clear();
  bytes_ = std::move(bytes);
  Changed();
  return !bytes_.empty();
}

bool TImage::LoadFromFile(const std::wstring& path) {
  const auto bytes = ReadFileBytes(path);
  if (!bytes) {
    Clear();
    return false;
  }
  return LoadFromBytes(std::vector<std::uint8_t>(bytes->begin(), bytes->end()));
}

// A null icon becomes an empty byte list, which clears the box and returns false.
bool TImage::SetIconHandle(UniqueIcon icon) {
  return LoadFromBytes(icon ? IcoFromIcon(icon.get()) : std::vector<std::uint8_t>{});
}

void TImage::SetIcon(UniqueIcon icon, std::vector<std::uint8_t> bytes) {
  if (!bytes.empty())
    LoadFromBytes(std::move(bytes));
  else
    SetIconHandle(std::move(icon));
}

void TImage::SetBackgroundColor(std::optional<COLORREF> color) {
  background_ = color;
  if (Handle()) ::InvalidateRect(Handle(), nullptr, TRUE);
}

void TImage::Draw(HDC dc, const RECT& box) {
  if (background_) {
    ::SetDCBrushColor(dc, *background_);
    ::FillRect(dc, &box, static_cast<HBRUSH>(::GetStockObject(DC_BRUSH)));
  } else {
    ::FillRect(dc, &box, ::GetSysColorBrush(COLOR_BTNFACE));
  }
  const int bw = box.right - box.left, bh = box.bottom - box.top;
  if (bytes_.empty() || bw <= 0 || bh <= 0) return;
  const auto ico = ParseIco(bytes_);
  const auto image = PickIcoEntry(ico, std::min(bw, bh));
  if (!image) return;
  // Scaled to fit, proportions kept, centred.
  int w = bw, h = ::MulDiv(image->height, bw, image->width);
  // An image 16 wide and 32 high in a 32 by 32 box first gets w 32 and h 64. That is too high, so
  // h becomes 32 and w 16, with 8 pixels left free on each side.
  if (h > bh) {
    h = bh;
    w = std::max(1, ::MulDiv(image->width, bh, image->height));
  }
  // A very flat image can round to height 0, which CreateIconFromResourceEx would not take as a
  // size to scale to.
  h = std::max(1, h);
  // The box size is enough as a key, because new bytes drop the cached icon through Changed.
  if (!drawn_ || drawnBox_.cx != bw || drawnBox_.cy != bh) {
    // The system scales the image while it makes the icon, which draws
    // better than stretching a finished one.
    auto* data = const_cast<PBYTE>(bytes_.data() + image->offset);
    drawn_.reset(::CreateIconFromResourceEx(data, static_cast<DWORD>(image->size), TRUE, 0x00030000, w, h,
                                            LR_DEFAULTCOLOR));
    drawnBox_ = {bw, bh};
  }
  if (!drawn_) return;
  ::DrawIconEx(dc, box.left + (bw - w) / 2, box.top + (bh - h) / 2, drawn_.get(), w, h, 0, nullptr, DI_NORMAL);
  drawnImageWidth_ = image->width;
}

bool TImage::Reflect(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
  if (msg == WM_COMMAND && HIWORD(wp) == STN_CLICKED) {
    if (OnClick) OnClick();
    result = 0;
    return true;
  }
  if (msg == WM_DRAWITEM) {
    const auto& dis = *reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
    Draw(dis.hDC, dis.rcItem);
    result = TRUE;
    return true;
  }
  return false;
}

std::vector<TextProperty> TImage::TranslatableTexts() {
  std::vector<TextProperty> texts;
  AppendHint(texts, *this);
  return texts;
}

}  // namespace dorvane
