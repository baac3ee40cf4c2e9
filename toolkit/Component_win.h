#pragma once
// The common ground of the toolkit: named components that expose their texts
// to the translation layer, and native child controls that the form lays out
// by designed bounds and anchors and reflects its notifications back to.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "i18n/Component.h"
#include "platform/Handles_win.h"

namespace dorvane {

class TComponent : public ITranslatable {
 public:
  explicit TComponent(std::wstring name) : name_(std::move(name)) {}
  std::wstring ComponentName() const override { return name_; }
  std::vector<TextProperty> TranslatableTexts() override { return {}; }
  std::vector<ITranslatable*> OwnedComponents() override { return {}; }
  const std::wstring& Name() const { return name_; }

 private:
  std::wstring name_;
};

enum TAnchor : unsigned { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };

// Position and size as designed at 96 DPI, in the form's designed client area.
struct TDesignBounds {
  int left = 0, top = 0, width = 0, height = 0;
};

struct TDesignClient {
  int width = 0, height = 0;
};

// One way from a window handle to the toolkit object behind it, for forms and
// controls alike: a table in the process that only this toolkit fills, so a
// window of the system's or of a dialog is never taken for one of ours.
class TWindowObject {
 public:
  virtual ~TWindowObject() = default;
  static TWindowObject* FromHandle(HWND hwnd) noexcept;

 protected:
  void BindHandle(HWND hwnd) noexcept;
  // only: unbind the handle only from that object (a destructor's call, when
  // the handle may already belong to a newer window).
  static void UnbindHandle(HWND hwnd, const TWindowObject* only = nullptr) noexcept;
};

// A window the system destroys on its own (a child with its parent, a
// tooltip with its owner): referred to, never destroyed, and seen as gone
// once it is.
class TWindowRef {
 public:
  TWindowRef() noexcept = default;
  explicit TWindowRef(HWND hwnd) noexcept : hwnd_(hwnd) {}
  HWND get() const noexcept { return hwnd_ && ::IsWindow(hwnd_) ? hwnd_ : nullptr; }
  explicit operator bool() const noexcept { return get() != nullptr; }
  void reset(HWND hwnd = nullptr) noexcept { hwnd_ = hwnd; }

 private:
  HWND hwnd_ = nullptr;
};

class TControl : public TComponent, public TWindowObject {
 public:
  TControl(std::wstring name, TDesignBounds bounds, unsigned anchors);
  ~TControl() override;
  TControl(const TControl&) = delete;
  TControl& operator=(const TControl&) = delete;

  HWND Handle() const noexcept { return hwnd_.get(); }
  // Creates the native window as a child of parent with the given control id.
  virtual void CreateIn(HWND parent, int id) = 0;

  // Messages the parent received on this control's behalf; true when handled.
  virtual bool Reflect(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result);
  // Messages sent to the control itself, before its class sees them.
  virtual bool OwnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result);

  // Places the control by its anchors in a client area of the given size.
  virtual void Layout(int dpi, TDesignClient designClient, int clientWidth, int clientHeight);
  virtual void SetFont(HFONT font);
  virtual void SetVisible(bool visible);
  void SetEnabled(bool enabled);
  bool Enabled() const;
  // Shown as far as the control itself goes, whether or not its form is.
  bool Visible() const;

  const std::wstring& Hint() const noexcept { return hint_; }
  void SetHint(const std::wstring& hint);
  // The form's tooltip window that shows hints.
  void AttachTooltip(HWND tooltip);

  // Keeps the control at least gap designed pixels right of another one laid
  // out before it: a label whose translation is longer than designed pushes
  // the control beside it along rather than run into it.
  void KeepRightOf(const TControl& left, int gap) noexcept {
    rightOf_ = &left;
    rightOfGap_ = gap;
  }

  const TDesignBounds& DesignBounds() const noexcept { return bounds_; }
  unsigned Anchors() const noexcept { return anchors_; }

  static TControl* FromHandle(HWND hwnd);

 protected:
  // Made at its designed bounds, or at where it will be laid out when that is
  // known already.
  HWND CreateNative(HWND parent, const wchar_t* cls, DWORD style, DWORD exStyle, const std::wstring& text, int id,
                    const RECT* at = nullptr);
  // Pixel rectangle from designed bounds and anchors.
  RECT ComputeRect(int dpi, TDesignClient designClient, int clientWidth, int clientHeight) const;
  void SyncTooltip();
  // The native class's own handling of a message.
  LRESULT CallDefault(UINT msg, WPARAM wp, LPARAM lp);

 private:
  static LRESULT CALLBACK ControlProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) noexcept;

  UniqueWindow hwnd_;
  WNDPROC classProc_ = nullptr;
  TDesignBounds bounds_;
  unsigned anchors_;
  std::wstring hint_;
  TWindowRef tooltip_;
  bool toolAdded_ = false;
  const TControl* rightOf_ = nullptr;
  int rightOfGap_ = 0;
};

// The window text of a native window.
std::wstring WindowText(HWND hwnd);

}  // namespace dorvane
