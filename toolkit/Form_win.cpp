/*
 * Runs a top-level window and the controls in it, from creation to destruction. CreateHandle makes
 * the native window, then the font, then the controls, and lays them out last, because each step
 * uses the DPI or the handles of the ones before. WndProc ties window and object together at the
 * window's first message and parts them at its last; in between, HandleMessage passes
 * notifications back to the controls they came from. Keys take another way: the message loop
 * offers them to PreTranslate before they are dispatched. The lists of controls and of creation
 * kinds share one index, which also gives a control's id.
 */
#include "toolkit/Form_win.h"

#include <commctrl.h>

#include <algorithm>

#include "platform/Geometry.h"
#include "toolkit/Application_win.h"
#include "toolkit/Controls_win.h"
#include "toolkit/Guard_win.h"

namespace dorvane {

namespace {

constexpr const wchar_t* kFormClass = L"DorvaneForm";
// A control's id is this plus its place in the form's list.
constexpr int kFirstControlId = 100;

// The class is registered once and keeps the first proc passed. A failed registration leaves the
// atom at 0, so the next call tries again.
ATOM RegisterFormClass(WNDPROC proc) {
  static ATOM atom = 0;
  if (atom) return atom;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = proc;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kFormClass;
  atom = ::RegisterClassExW(&wc);
  return atom;
}

}  // namespace

TForm::TForm(std::wstring name, std::wstring caption, TDesignClient designClient)
    : TComponent(std::move(name)), caption_(std::move(caption)), designClient_(designClient) {}

TForm::~TForm() {
  if (hwnd_) {
    // Unbound first, so that destroying the window here does not lead back into HandleMessage of a
    // half-destroyed form. Clearing quitOnDestroy_ keeps this path from ending the message loop.
    UnbindHandle(hwnd_.get(), this);
    quitOnDestroy_ = false;
    hwnd_.reset();
  }
}

// GA_ROOT climbs from a control to its top-level window, so a control's handle finds its form too.
// A root window that is not a TForm gives null.
TForm* TForm::FromHandle(HWND hwnd) {
  if (!hwnd) return nullptr;
  return dynamic_cast<TForm*>(TWindowObject::FromHandle(::GetAncestor(hwnd, GA_ROOT)));
}

// Only the address is kept, so the control must live as long as the form uses it. Both vectors
// grow together: an entry missing from one would shift the creation kinds and the ids.
void TForm::AddControl(TControl& control, TCreation creation) {
  controls_.push_back(&control);
  creation_.push_back(creation);
  components_.push_back(&control);
}

void TForm::AddComponent(ITranslatable& component) { components_.push_back(&component); }

UINT TForm::SystemDpi() {
  const UINT dpi = ::GetDpiForSystem();
  return dpi > 0 ? dpi : 96;
}

// AdjustWindowRectExForDpi grows the rectangle outwards from the client area, so left and top can
// turn negative and the size has to be taken as a difference. FALSE means a window without a menu.
SIZE TForm::WindowSizeFor(const TFormStyle& style, int clientWidth, int clientHeight, UINT dpi) {
  RECT r{0, 0, clientWidth, clientHeight};
  ::AdjustWindowRectExForDpi(&r, style.style, FALSE, style.exStyle, dpi);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

int TForm::DesignClientWidth(UINT dpi) const { return ScaleDesign(designClient_.width, static_cast<int>(dpi)); }

bool TForm::CreateHandle(const TFormStyle& style, const RECT* startBounds) {
  if (!RegisterFormClass(WndProc)) return false;
  // The window's DPI is known only once it exists. It is made for the
  // system's DPI, which nearly always is the window's too, so that resizing a
  // window (a round trip to the window system) is rarely needed.
  const UINT systemDpi = SystemDpi();
  const auto designSize = [&](UINT dpi) {
    return WindowSizeFor(style, DesignClientWidth(dpi), ScaleDesign(designClient_.height, static_cast<int>(dpi)), dpi);
  };
  const SIZE design = designSize(systemDpi);
  const RECT first = startBounds ? *startBounds : RECT{0, 0, design.cx, design.cy};
  // The last argument reaches WndProc with WM_NCCREATE, which fills hwnd_ before this call
  // returns. Messages sent during creation can therefore already run HandleMessage, with no
  // control window made yet.
  HWND h = ::CreateWindowExW(style.exStyle, kFormClass, caption_.c_str(), style.style, first.left, first.top,
                             first.right - first.left, first.bottom - first.top, nullptr, nullptr,
                             ::GetModuleHandleW(nullptr), this);
  if (!h) return false;
  dpi_ = static_cast<int>(::GetDpiForWindow(h));
  if (dpi_ <= 0) dpi_ = 96;
  // This pass finds the controls without windows; CreateControls gives each one the font again
  // once its window exists.
  RebuildFont();
  CreateControls(TCreation::WithForm);
  // Bounds worked out for the system's DPI do not fit a window of another;
  // it takes the designed size at its own, to be placed again by its owner.
  startBoundsKept_ = startBounds && static_cast<UINT>(dpi_) == systemDpi;
  if (!startBoundsKept_) {
    const SIZE want = designSize(static_cast<UINT>(dpi_));
    RECT now{};
    ::GetWindowRect(h, &now);
    // Only the size is corrected here; SWP_NOMOVE leaves the window where it was made.
    if (now.right - now.left != want.cx || now.bottom - now.top != want.cy)
      ::SetWindowPos(h, nullptr, 0, 0, want.cx, want.cy, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
  }
  LayoutControls();
  return true;
}

// Makes the windows of one creation kind and skips controls that already have one. The hints are
// checked first because the tooltip window must exist before controls can be attached to it.
void TForm::CreateControls(TCreation creation) {
  HWND h = hwnd_.get();
  bool hints = false;
  for (std::size_t i = 0; i < controls_.size(); ++i)
    hints = hints || (creation_[i] == creation && !controls_[i]->Hint().empty());
  // The tooltip window waits for the first control that has a hint to show.
  if (hints && !tooltip_) {
    InitCommonControlsOnce();
    tooltip_.reset(::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                     CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, h, nullptr,
                                     ::GetModuleHandleW(nullptr), nullptr));
    // When the tooltip is first made for the on-demand controls, those made earlier were attached
    // to none, so they are attached now.
    for (std::size_t i = 0; i < controls_.size(); ++i)
      if (creation_[i] != creation && controls_[i]->Handle()) controls_[i]->AttachTooltip(tooltip_.get());
  }
  for (std::size_t i = 0; i < controls_.size(); ++i) {
    if (creation_[i] != creation || controls_[i]->Handle()) continue;
    TControl* c = controls_[i];
    // The id carries the list index: the third control, at index 2, gets 102, and ControlById
    // turns 102 back into 2.
    c->CreateIn(h, kFirstControlId + static_cast<int>(i));
    c->SetFont(Font());
    c->AttachTooltip(tooltip_.get());
  }
}

void TForm::CreateOnDemandControls() {
  if (!hwnd_ || onDemandCreated_) return;
  // Set before the controls are made, so a second call does nothing. A call before the window
  // exists returns without setting it, and a later call still works.
  onDemandCreated_ = true;
  InitCommonControlsOnce();
  CreateControls(TCreation::OnDemand);
  LayoutControls();
}

TControl* TForm::ControlById(UINT id) const {
  // For an id below 100 this unsigned subtraction wraps to a huge number; the test below rejects
  // it. With five controls, 100 to 104 give 0 to 4, and 105 gives null.
  const std::size_t at = static_cast<std::size_t>(id) - kFirstControlId;
  if (id < static_cast<UINT>(kFirstControlId) || at >= controls_.size()) return nullptr;
  return controls_[at];
}

// The new font is built in a local and handed to the controls before it replaces font_. That
// assignment frees the old font, which the controls would otherwise still be drawing with.
void TForm::RebuildFont() {
  NONCLIENTMETRICSW ncm{};
  ncm.cbSize = sizeof(ncm);
  UniqueGdiObject font;
  if (::SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0, static_cast<UINT>(dpi_)))
    font.reset(::CreateFontIndirectW(&ncm.lfMenuFont));
  if (!font) {
    LOGFONTW lf{};
    // Eight points in pixels; the minus sign asks for character height rather than cell height. At
    // 96 DPI, 8 * 96 / 72 rounds to 11, and at 144 DPI it is 16.
    lf.lfHeight = -::MulDiv(8, dpi_, 72);
    wcscpy_s(lf.lfFaceName, L"Tahoma");
    font.reset(::CreateFontIndirectW(&lf));
  }
  for (TControl* c : controls_) c->SetFont(static_cast<HFONT>(font.get()));
  if (hwnd_) ::SendMessageW(hwnd_.get(), WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), FALSE);
  font_ = std::move(font);
}

void TForm::LayoutControls() {
  if (!hwnd_) return;
  const int w = ClientWidth(), h = ClientHeight();
  for (TControl* c : controls_) c->Layout(dpi_, designClient_, w, h);
}

void TForm::SetCaption(const std::wstring& caption) {
  caption_ = caption;
  if (hwnd_) ::SetWindowTextW(hwnd_.get(), caption_.c_str());
}

int TForm::ClientWidth() const {
  RECT r{};
  ::GetClientRect(hwnd_.get(), &r);
  return r.right - r.left;
}

int TForm::ClientHeight() const {
  RECT r{};
  ::GetClientRect(hwnd_.get(), &r);
  return r.bottom - r.top;
}

RECT TForm::BoundsRect() const {
  RECT r{};
  ::GetWindowRect(hwnd_.get(), &r);
  return r;
}

void TForm::SetBoundsRect(const RECT& r) {
  // A window already there is not moved: a move is a round trip to the window system.
  const RECT now = BoundsRect();
  if (::EqualRect(&r, &now)) return;
  ::SetWindowPos(hwnd_.get(), nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

// The frame's height is what the window has beyond its client area. With a window 339 high and a
// client area of 300, the frame takes 39, so a client height of 400 needs 439.
int TForm::WindowHeightFor(int clientHeight) const {
  const RECT window = BoundsRect();
  return clientHeight + (window.bottom - window.top) - ClientHeight();
}

void TForm::SetClientHeight(int height) {
  const RECT window = BoundsRect();
  ::SetWindowPos(hwnd_.get(), nullptr, 0, 0, window.right - window.left, WindowHeightFor(height),
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
}

void TForm::Show() {
  if (!hwnd_) return;
  if (!shown_) DoShowing();
  ::ShowWindow(hwnd_.get(), SW_SHOW);
  ::SetForegroundWindow(hwnd_.get());
  if (!shown_) {
    // Set before DoShow runs, so a Show called from there does not start the first showing again.
    shown_ = true;
    DoShow();
  }
}

// The message is sent, not posted, so it has been handled when this returns. During a close
// already under way the call does nothing.
void TForm::Close() {
  if (hwnd_ && !closing_) ::SendMessageW(hwnd_.get(), WM_CLOSE, 0, 0);
}

std::vector<TextProperty> TForm::TranslatableTexts() {
  return {{L"Caption", [this] { return caption_; }, [this](const std::wstring& t) { SetCaption(t); }}};
}

std::vector<ITranslatable*> TForm::OwnedComponents() { return components_; }

bool TForm::PreTranslate(MSG& msg) noexcept {
  if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return false;
  // Shortcuts run handlers straight from the message loop, outside any window
  // procedure: the same barrier stands here.
  return Guarded([&] { return TranslateKey(msg); }, [] { return true; });
}

// The order decides who gets a key: Escape first cancels a running list drag, then the form's
// shortcuts are tried, and only then does Tab move the focus. An action bound to Tab therefore
// wins over navigation.
bool TForm::TranslateKey(MSG& msg) {
  if (TListBox* drag = TListBox::ActiveDrag(); drag && msg.wParam == VK_ESCAPE) {
    drag->CancelDrag();
    return true;
  }
  TForm* form = FromHandle(msg.hwnd);
  if (!form) return false;
  const TShiftState shift = CurrentShiftState();
  if (form->ShortcutActions &&
      form->ShortcutActions->ExecuteShortCut(ShortCutOf(msg.wParam, shift.ctrl, shift.shift, shift.alt)))
    return true;
  // Ctrl+Tab and Alt+Tab are left alone, while Shift+Tab goes backwards. The key is used up even
  // when there is no control to go to.
  if (msg.message == WM_KEYDOWN && msg.wParam == VK_TAB && !shift.ctrl && !shift.alt) {
    if (HWND next = ::GetNextDlgTabItem(form->Handle(), ::GetFocus(), shift.shift)) ::SetFocus(next);
    return true;
  }
  return false;
}

LRESULT CALLBACK TForm::WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) noexcept {
  // Messages that arrive before this one find no bound object and get the system's default
  // handling below.
  if (msg == WM_NCCREATE) {
    auto* self = static_cast<TForm*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
    self->BindHandle(hwnd);
    self->hwnd_.reset(hwnd);
  }
  auto* self = dynamic_cast<TForm*>(TWindowObject::FromHandle(hwnd));
  if (!self) return ::DefWindowProcW(hwnd, msg, wp, lp);
  if (msg == WM_NCDESTROY) {
    UnbindHandle(hwnd);
    // The system is already destroying the window, so the handle is given up without destroying it
    // a second time.
    self->hwnd_.release();
    if (self->quitOnDestroy_) ::PostQuitMessage(0);
    return ::DefWindowProcW(hwnd, msg, wp, lp);
  }
  return Guarded([&] { return self->HandleMessage(msg, wp, lp); },
                 [&] { return ::DefWindowProcW(hwnd, msg, wp, lp); });
}

LRESULT TForm::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  HWND h = hwnd_.get();
  switch (msg) {
    case WM_COMMAND:
      if (lp) {
        if (TControl* c = TControl::FromHandle(reinterpret_cast<HWND>(lp))) {
          LRESULT r = 0;
          if (c->Reflect(msg, wp, lp, r)) return r;
        }
      }
      break;
    case WM_DRAWITEM:
      // By id rather than by window: a list box asks for every row it draws.
      if (TControl* c = OwnerDrawControl(reinterpret_cast<const DRAWITEMSTRUCT*>(lp))) {
        LRESULT r = 0;
        if (c->Reflect(msg, wp, lp, r)) return r;
      }
      break;
    case WM_MEASUREITEM:
      // A list box asks for every row it adds.
      if (TControl* c = OwnerDrawControl(reinterpret_cast<const MEASUREITEMSTRUCT*>(lp))) {
        LRESULT r = 0;
        if (c->Reflect(msg, wp, lp, r)) return r;
      }
      break;
    case WM_ACTIVATE:
      // Windows itself only gives the keyboard back to the form, not to the
      // control the user was in: after a dialog the arrow keys would go nowhere.
      if (LOWORD(wp) == WA_INACTIVE) {
        // Only a focus inside this form is remembered; otherwise the reference is cleared, and the
        // next activation takes the default path.
        HWND focus = ::GetFocus();
        focusBeforeDeactivation_ = TWindowRef(focus && ::IsChild(h, focus) ? focus : nullptr);
      } else if (HWND back = focusBeforeDeactivation_.get();
                 back && ::IsChild(h, back) && (::GetWindowLongW(back, GWL_STYLE) & WS_VISIBLE) &&
                 ::IsWindowEnabled(back) && !HIWORD(wp)) {
        ::SetFocus(back);
        // Ends here because the default handling would move the focus on to the form itself.
        return 0;
      }
      break;
    case WM_ACTIVATEAPP:
      if (!wp && ApplicationEvents && ApplicationEvents->OnDeactivate) {
        // Called through a copy, since the handler may clear or replace OnDeactivate, which would
        // destroy the function while it runs.
        auto handler = ApplicationEvents->OnDeactivate;
        handler();
      }
      return 0;
    case WM_NEXTDLGCTL:
      if (HWND next = ::GetNextDlgTabItem(h, ::GetFocus(), wp != 0)) ::SetFocus(next);
      return 0;
    case WM_SIZE:
      DoResize();
      break;
    case WM_DPICHANGED: {
      // DPI and font come before the move: SetWindowPos sends WM_SIZE when the size changes, and
      // that layout already needs the new values. The layout at the end also covers an unchanged
      // size and whatever DoDpiChanged altered.
      dpi_ = HIWORD(wp);
      RebuildFont();
      const RECT* suggested = reinterpret_cast<const RECT*>(lp);
      ::SetWindowPos(h, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
      DoDpiChanged();
      LayoutControls();
      return 0;
    }
    case WM_CLOSE: {
      if (closing_) return 0;
      closing_ = true;
      // The default handling destroys the window, so WM_DESTROY and WM_NCDESTROY run inside this
      // call. The form object must outlive it, because closing_ is written afterwards.
      const LRESULT r = ::DefWindowProcW(h, msg, wp, lp);
      closing_ = false;
      return r;
    }
    case WM_DESTROY:
      // The window and its child controls still exist here; hwnd_ is given up only at
      // WM_NCDESTROY.
      DoDestroy();
      break;
  }
  return ::DefWindowProcW(h, msg, wp, lp);
}

}  // namespace dorvane
