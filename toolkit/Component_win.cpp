#include "toolkit/Component_win.h"

#include <commctrl.h>

#include <unordered_map>

#include "platform/Geometry.h"
#include "toolkit/Guard_win.h"

namespace dorvane {

namespace {

// Every message to a form or a control starts with this lookup, so it stays in
// the process: a window property is a round trip to the window server on some
// systems, paid for each row measured and drawn. Windows are made, used and
// destroyed on the user-interface thread only, and each is unbound when it is
// destroyed, so a handle the system reuses never finds a dead object. The
// table itself is never destroyed: a window the system ends while the process
// exits still finds it.
std::unordered_map<HWND, TWindowObject*>& Objects() {
  static auto* objects = new std::unordered_map<HWND, TWindowObject*>();
  return *objects;
}
}  // namespace

TWindowObject* TWindowObject::FromHandle(HWND hwnd) noexcept {
  if (!hwnd) return nullptr;
  const auto& objects = Objects();
  const auto it = objects.find(hwnd);
  return it == objects.end() ? nullptr : it->second;
}

void TWindowObject::BindHandle(HWND hwnd) noexcept {
  try {
    Objects()[hwnd] = this;
  } catch (...) {
    // Out of memory: the window works on as one the toolkit does not know.
  }
}

void TWindowObject::UnbindHandle(HWND hwnd, const TWindowObject* only) noexcept {
  auto& objects = Objects();
  const auto it = objects.find(hwnd);
  if (it != objects.end() && (!only || it->second == only)) objects.erase(it);
}

TControl::TControl(std::wstring name, TDesignBounds bounds, unsigned anchors)
    : TComponent(std::move(name)), bounds_(bounds), anchors_(anchors) {}

TControl::~TControl() {
  if (hwnd_) {
    // The window may outlive its control: from now on its class handles it alone.
    if (reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(hwnd_.get(), GWLP_WNDPROC)) == ControlProc)
      ::SetWindowLongPtrW(hwnd_.get(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(classProc_));
    UnbindHandle(hwnd_.get(), this);
  }
}

HWND TControl::CreateNative(HWND parent, const wchar_t* cls, DWORD style, DWORD exStyle, const std::wstring& text,
                            int id, const RECT* at) {
  const RECT r = at ? *at : RECT{bounds_.left, bounds_.top, bounds_.left + bounds_.width, bounds_.top + bounds_.height};
  HWND h = ::CreateWindowExW(exStyle, cls, text.c_str(), style | WS_CHILD, r.left, r.top, r.right - r.left,
                             r.bottom - r.top, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                             ::GetModuleHandleW(nullptr), nullptr);
  hwnd_.reset(h);
  if (h) {
    BindHandle(h);
    // Subclassed by hand rather than through the common controls library, so
    // that a start-up showing only the list needs none of it.
    classProc_ = reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ControlProc)));
  }
  return h;
}

TControl* TControl::FromHandle(HWND hwnd) { return dynamic_cast<TControl*>(TWindowObject::FromHandle(hwnd)); }

LRESULT CALLBACK TControl::ControlProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) noexcept {
  auto* self = FromHandle(hwnd);
  if (!self || self->hwnd_.get() != hwnd) {
    // A control gone before its window: the class's own procedure.
    return ::CallWindowProcW(reinterpret_cast<WNDPROC>(::GetClassLongPtrW(hwnd, GCLP_WNDPROC)), hwnd, msg, wp, lp);
  }
  const WNDPROC classProc = self->classProc_;
  if (msg == WM_NCDESTROY) {
    UnbindHandle(hwnd);
    // The parent destroys its children; the handle must not be destroyed twice.
    self->hwnd_.release();
    return ::CallWindowProcW(classProc, hwnd, msg, wp, lp);
  }
  return Guarded(
      [&] {
        LRESULT result = 0;
        if (self->OwnMessage(msg, wp, lp, result)) return result;
        return ::CallWindowProcW(classProc, hwnd, msg, wp, lp);
      },
      [&] { return ::CallWindowProcW(classProc, hwnd, msg, wp, lp); });
}

LRESULT TControl::CallDefault(UINT msg, WPARAM wp, LPARAM lp) {
  HWND h = hwnd_.get();
  return ::CallWindowProcW(classProc_ ? classProc_ : reinterpret_cast<WNDPROC>(::GetClassLongPtrW(h, GCLP_WNDPROC)), h,
                           msg, wp, lp);
}

bool TControl::Reflect(UINT, WPARAM, LPARAM, LRESULT&) { return false; }
bool TControl::OwnMessage(UINT, WPARAM, LPARAM, LRESULT&) { return false; }

RECT TControl::ComputeRect(int dpi, TDesignClient designClient, int clientWidth, int clientHeight) const {
  const int left = ScaleDesign(bounds_.left, dpi);
  const int width = ScaleDesign(bounds_.width, dpi);
  const int height = ScaleDesign(bounds_.height, dpi);
  const int rightGap = ScaleDesign(designClient.width - bounds_.left - bounds_.width, dpi);
  const int bottomGap = ScaleDesign(designClient.height - bounds_.top - bounds_.height, dpi);
  RECT r{};
  if ((anchors_ & akLeft) && (anchors_ & akRight)) {
    r.left = left;
    r.right = clientWidth - rightGap;
  } else if (anchors_ & akRight) {
    r.right = clientWidth - rightGap;
    r.left = r.right - width;
  } else {
    r.left = left;
    r.right = left + width;
  }
  if (anchors_ & akBottom) {
    r.bottom = clientHeight - bottomGap;
    r.top = r.bottom - height;
  } else {
    r.top = ScaleDesign(bounds_.top, dpi);
    r.bottom = r.top + height;
  }
  return r;
}

void TControl::Layout(int dpi, TDesignClient designClient, int clientWidth, int clientHeight) {
  if (!hwnd_) return;
  RECT r = ComputeRect(dpi, designClient, clientWidth, clientHeight);
  if (HWND left = rightOf_ ? rightOf_->Handle() : nullptr) {
    RECT other{};
    ::GetWindowRect(left, &other);
    ::MapWindowPoints(nullptr, ::GetParent(hwnd_.get()), reinterpret_cast<POINT*>(&other), 2);
    const int shift = other.right + ScaleDesign(rightOfGap_, dpi) - r.left;
    if (shift > 0) ::OffsetRect(&r, shift, 0);
  }
  ::SetWindowPos(hwnd_.get(), nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void TControl::SetFont(HFONT font) {
  if (hwnd_) ::SendMessageW(hwnd_.get(), WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

void TControl::SetVisible(bool visible) {
  if (hwnd_) ::ShowWindow(hwnd_.get(), visible ? SW_SHOWNA : SW_HIDE);
}

bool TControl::Visible() const {
  return hwnd_ && (::GetWindowLongPtrW(hwnd_.get(), GWL_STYLE) & WS_VISIBLE) != 0;
}

void TControl::SetEnabled(bool enabled) {
  if (hwnd_) ::EnableWindow(hwnd_.get(), enabled);
}

bool TControl::Enabled() const { return hwnd_ && ::IsWindowEnabled(hwnd_.get()); }

void TControl::SetHint(const std::wstring& hint) {
  hint_ = hint;
  SyncTooltip();
}

void TControl::AttachTooltip(HWND tooltip) {
  tooltip_.reset(tooltip);
  SyncTooltip();
}

void TControl::SyncTooltip() {
  HWND tooltip = tooltip_.get();
  if (!tooltip || !hwnd_ || hint_.empty()) return;
  TTTOOLINFOW info{};
  info.cbSize = sizeof(info);
  info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  info.hwnd = ::GetParent(hwnd_.get());
  info.uId = reinterpret_cast<UINT_PTR>(hwnd_.get());
  info.lpszText = const_cast<wchar_t*>(hint_.c_str());
  ::SendMessageW(tooltip, toolAdded_ ? TTM_UPDATETIPTEXTW : TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
  toolAdded_ = true;
}

std::wstring WindowText(HWND hwnd) {
  const int n = ::GetWindowTextLengthW(hwnd);
  std::wstring text(static_cast<std::size_t>(n) + 1, L'\0');
  const int got = ::GetWindowTextW(hwnd, text.data(), n + 1);
  text.resize(static_cast<std::size_t>(got > 0 ? got : 0));
  return text;
}

}  // namespace dorvane
