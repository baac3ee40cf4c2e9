#include "gtk/FocusWatch.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <gdk/gdkx.h>

namespace dorvane {

namespace {

// The input extension's events: GDK reads focus changes through it where
// the server has it, and as core events where not.
int InputExtension(Display* display) {
  int opcode = -1, event = 0, error = 0;
  if (!XQueryExtension(display, "XInputExtension", &opcode, &event, &error)) return -1;
  return opcode;
}

enum class TFocusEvent { Unchanged, Gained, Lost };

// A change of the keyboard focus itself: a grab starting or ending moves no
// focus, nor does the focus moving between the window's own parts, or
// following the pointer.
TFocusEvent Classify(bool in, int mode, int detail) {
  if (mode == NotifyGrab || mode == NotifyUngrab) return TFocusEvent::Unchanged;
  if (detail == NotifyInferior || detail == NotifyPointer || detail == NotifyPointerRoot || detail == NotifyDetailNone)
    return TFocusEvent::Unchanged;
  return in ? TFocusEvent::Gained : TFocusEvent::Lost;
}

}  // namespace

bool TFocusWatch::Watch(GdkWindow* window, std::function<void(bool)> changed) {
  Stop();
  if (!window || !GDK_IS_X11_DISPLAY(gdk_window_get_display(window))) return false;
  window_ = GDK_WINDOW(g_object_ref(window));
  changed_ = std::move(changed);
  inputOpcode_ = InputExtension(GDK_DISPLAY_XDISPLAY(gdk_window_get_display(window)));
  gdk_window_add_filter(window_, Filter, this);
  return true;
}

void TFocusWatch::Stop() {
  if (!window_) return;
  gdk_window_remove_filter(window_, Filter, this);
  g_object_unref(window_);
  window_ = nullptr;
  changed_ = nullptr;
}

GdkFilterReturn TFocusWatch::Filter(GdkXEvent* xevent, GdkEvent*, gpointer self) {
  auto* watch = static_cast<TFocusWatch*>(self);
  const auto* e = static_cast<const XEvent*>(xevent);
  TFocusEvent change = TFocusEvent::Unchanged;
  if (e->type == FocusIn || e->type == FocusOut) {
    change = Classify(e->type == FocusIn, e->xfocus.mode, e->xfocus.detail);
  } else if (e->type == GenericEvent && e->xcookie.extension == watch->inputOpcode_ && e->xcookie.data &&
             (e->xcookie.evtype == XI_FocusIn || e->xcookie.evtype == XI_FocusOut)) {
    // The extension's modes and details have the core events' values.
    const auto* f = static_cast<const XIFocusInEvent*>(e->xcookie.data);
    change = Classify(e->xcookie.evtype == XI_FocusIn, f->mode, f->detail);
  }
  if (change != TFocusEvent::Unchanged && watch->changed_) watch->changed_(change == TFocusEvent::Gained);
  return GDK_FILTER_CONTINUE;
}

}  // namespace dorvane
