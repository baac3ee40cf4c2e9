#pragma once
// The form: a top-level window that owns its controls, lays them out by their
// designed bounds at the window's DPI, reflects control notifications back to
// them and turns application deactivation into an event.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/Handles_win.h"
#include "toolkit/Actions_win.h"
#include "toolkit/Component_win.h"

namespace dorvane {

// The application-level events a form reports.
class TApplicationEvents : public TComponent {
 public:
  explicit TApplicationEvents(std::wstring name) : TComponent(std::move(name)) {}
  // Raised when another application becomes active; cleared to detach.
  std::function<void()> OnDeactivate;
};

// When a control's native window is made: with the form's, or when the form
// is first asked for it (controls that a start-up never shows).
enum class TCreation { WithForm, OnDemand };

struct TFormStyle {
  DWORD style = WS_POPUP | WS_THICKFRAME;
  DWORD exStyle = WS_EX_TOPMOST | WS_EX_TOOLWINDOW;
};

class TForm : public TComponent, public TWindowObject {
 public:
  TForm(std::wstring name, std::wstring caption, TDesignClient designClient);
  ~TForm() override;
  TForm(const TForm&) = delete;
  TForm& operator=(const TForm&) = delete;

  HWND Handle() const noexcept { return hwnd_.get(); }
  bool HandleAllocated() const noexcept { return static_cast<bool>(hwnd_); }
  int Dpi() const noexcept { return dpi_; }
  HFONT Font() const noexcept { return static_cast<HFONT>(font_.get()); }
  HWND Tooltip() const noexcept { return tooltip_.get(); }

  const std::wstring& Caption() const noexcept { return caption_; }
  void SetCaption(const std::wstring& caption);

  int ClientWidth() const;
  int ClientHeight() const;
  // Changes the client height and keeps the window's top edge.
  void SetClientHeight(int height);
  // The window height that gives this client height, with the current frame.
  int WindowHeightFor(int clientHeight) const;
  RECT BoundsRect() const;
  void SetBoundsRect(const RECT& r);

  // Shows the window and brings it to the foreground.
  void Show();
  // The control that takes the keyboard when the window is next activated.
  // Set before the first showing, it gets it straight from that activation:
  // the form itself never holds the keyboard in between, which would cost a
  // second change of focus.
  void SetActiveControl(const TControl& control) noexcept { focusBeforeDeactivation_.reset(control.Handle()); }
  // Closes the window as the user would.
  void Close();

  // The form ends the message loop when its window goes: the main form does.
  void SetQuitOnDestroy(bool quit) noexcept { quitOnDestroy_ = quit; }
  // The actions whose shortcuts the message loop offers first.
  TActionList* ShortcutActions = nullptr;
  TApplicationEvents* ApplicationEvents = nullptr;

  // Shortcuts and keyboard navigation before a message is dispatched; true
  // when the message was used up.
  [[nodiscard]] static bool PreTranslate(MSG& msg) noexcept;
  static TForm* FromHandle(HWND hwnd);

  std::vector<TextProperty> TranslatableTexts() override;
  std::vector<ITranslatable*> OwnedComponents() override;

 protected:
  // Creates the native window, hidden, with the style given (replacing what
  // a borderless topmost form would get), then its controls in the order added.
  // The window is made at startBounds, worked out for the system's DPI, when
  // given and the window has that DPI; else at the designed size.
  [[nodiscard]] bool CreateHandle(const TFormStyle& style, const RECT* startBounds = nullptr);
  // Whether the window kept the start bounds it was made with.
  bool StartBoundsKept() const noexcept { return startBoundsKept_; }
  // The system's DPI, which a window not yet made most likely gets.
  static UINT SystemDpi();
  // The window size that gives a client area of this size, with the style, at dpi.
  static SIZE WindowSizeFor(const TFormStyle& style, int clientWidth, int clientHeight, UINT dpi);
  // The designed client width at dpi.
  int DesignClientWidth(UINT dpi) const;
  // A control or another component owned by the form, in tab order. A control
  // created on demand must be added after every control created with the form,
  // so that creating it later keeps the tab order.
  void AddControl(TControl& control, TCreation creation = TCreation::WithForm);
  // Creates the controls added for creation on demand, hidden, laid out for the
  // current size; once.
  void CreateOnDemandControls();
  void AddComponent(ITranslatable& component);
  // Places every control for the current client size and DPI.
  void LayoutControls();

  virtual LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp);
  // Before the first showing, while the window is still hidden: what is set
  // up here is drawn once, with the first paint.
  virtual void DoShowing() {}
  virtual void DoShow() {}
  virtual void DoDestroy() {}
  // The DPI changed; sizes are to be scaled anew.
  virtual void DoDpiChanged() {}
  virtual void DoResize() { LayoutControls(); }

  const std::vector<TControl*>& Controls() const noexcept { return controls_; }

 private:
  static LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) noexcept;
  static bool TranslateKey(MSG& msg);
  void RebuildFont();
  void CreateControls(TCreation creation);
  // The control that a notification's control id names.
  TControl* ControlById(UINT id) const;
  // The control an owner-draw request is for; none for menus.
  template <class Request>
  TControl* OwnerDrawControl(const Request* r) const {
    return r->CtlType == ODT_MENU ? nullptr : ControlById(r->CtlID);
  }

  UniqueWindow hwnd_;
  // Owned by the form's window, which the system destroys it with.
  TWindowRef tooltip_;
  UniqueGdiObject font_;
  std::wstring caption_;
  TDesignClient designClient_;
  int dpi_ = 96;
  bool quitOnDestroy_ = false;
  bool shown_ = false;
  bool startBoundsKept_ = false;
  // Set while a close destroys the window: hiding it on the way out takes
  // the activation away, and a form that closes when it loses the activation
  // would otherwise close again from inside its own destruction.
  bool closing_ = false;
  // The control that had the keyboard when another window of the program (a
  // message, a file prompt) took the activation; it gets it back on return.
  TWindowRef focusBeforeDeactivation_;
  std::vector<TControl*> controls_;
  std::vector<TCreation> creation_;  // per control
  bool onDemandCreated_ = false;
  std::vector<ITranslatable*> components_;
};

}  // namespace dorvane
