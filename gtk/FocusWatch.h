#pragma once
// Whether the keyboard focus really left a window. GTK's "is-active" also
// turns off while another client only grabs the keyboard for a moment (an
// accessibility daemon starting, a global shortcut, a screenshot tool); a
// popup that closed then would vanish under the user's eyes. On X11 the
// focus events say which is which.
#include <gdk/gdk.h>

#include <functional>

namespace dorvane {

class TFocusWatch {
 public:
  TFocusWatch() = default;
  TFocusWatch(const TFocusWatch&) = delete;
  TFocusWatch& operator=(const TFocusWatch&) = delete;
  ~TFocusWatch() { Stop(); }

  // Calls changed(true) when window gets the focus and changed(false) when
  // another window takes it; grabs are passed over. False, and nothing
  // watched, where window is on no X11 display.
  bool Watch(GdkWindow* window, std::function<void(bool focused)> changed);
  void Stop();

 private:
  static GdkFilterReturn Filter(GdkXEvent* xevent, GdkEvent* event, gpointer self);
  GdkWindow* window_ = nullptr;
  std::function<void(bool)> changed_;
  int inputOpcode_ = -1;
};

}  // namespace dorvane
