#pragma once
// Owning references to GLib's objects and memory, so no path through the
// front end leaks one: a GObject is unreferenced, a g_malloc'ed block freed,
// a GError freed, each exactly once.
#include <glib-object.h>

#include <utility>

namespace dorvane {

template <class T>
class TRef {
 public:
  TRef() = default;
  // Takes over a reference the caller owns (a "transfer full" return).
  explicit TRef(T* owned) noexcept : p_(owned) {}
  TRef(const TRef&) = delete;
  TRef& operator=(const TRef&) = delete;
  TRef(TRef&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  TRef& operator=(TRef&& other) noexcept {
    if (this != &other) reset(std::exchange(other.p_, nullptr));
    return *this;
  }
  ~TRef() { reset(); }
  // A new reference to an object someone else owns.
  static TRef Share(T* borrowed) {
    if (borrowed) g_object_ref(borrowed);
    return TRef(borrowed);
  }
  void reset(T* owned = nullptr) noexcept {
    if (p_) g_object_unref(p_);
    p_ = owned;
  }
  T* get() const noexcept { return p_; }
  T* release() noexcept { return std::exchange(p_, nullptr); }
  explicit operator bool() const noexcept { return p_ != nullptr; }

 private:
  T* p_ = nullptr;
};

// A string GLib allocated.
class TGString {
 public:
  TGString() = default;
  explicit TGString(gchar* owned) noexcept : p_(owned) {}
  TGString(const TGString&) = delete;
  TGString& operator=(const TGString&) = delete;
  ~TGString() { g_free(p_); }
  const gchar* get() const noexcept { return p_; }
  explicit operator bool() const noexcept { return p_ != nullptr; }

 private:
  gchar* p_ = nullptr;
};

// A GError slot for calls that report one.
class TGError {
 public:
  TGError() = default;
  TGError(const TGError&) = delete;
  TGError& operator=(const TGError&) = delete;
  ~TGError() {
    if (e_) g_error_free(e_);
  }
  GError** out() noexcept {
    if (e_) g_clear_error(&e_);
    return &e_;
  }
  explicit operator bool() const noexcept { return e_ != nullptr; }
  const char* message() const noexcept { return e_ ? e_->message : ""; }

 private:
  GError* e_ = nullptr;
};

}  // namespace dorvane
