#pragma once
// Move-only owners for Win32 handles and COM pointers: every handle the program
// opens is closed on every path out of the code that opened it.
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include <utility>

namespace dorvane {

template <class Traits>
class UniqueHandle {
 public:
  using handle_type = typename Traits::handle_type;
  UniqueHandle() noexcept = default;
  explicit UniqueHandle(handle_type h) noexcept : h_(h) {}
  UniqueHandle(UniqueHandle&& o) noexcept : h_(o.release()) {}
  UniqueHandle& operator=(UniqueHandle&& o) noexcept {
    if (this != &o) reset(o.release());
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  ~UniqueHandle() { reset(); }

  handle_type get() const noexcept { return h_; }
  explicit operator bool() const noexcept { return h_ != Traits::invalid(); }
  handle_type release() noexcept { return std::exchange(h_, Traits::invalid()); }
  void reset(handle_type h = Traits::invalid()) noexcept {
    if (h_ != Traits::invalid()) Traits::close(h_);
    h_ = h;
  }

 private:
  handle_type h_ = Traits::invalid();
};

struct FileHandleTraits {
  using handle_type = HANDLE;
  static HANDLE invalid() noexcept { return INVALID_HANDLE_VALUE; }
  static void close(HANDLE h) noexcept { ::CloseHandle(h); }
};
struct KernelHandleTraits {
  using handle_type = HANDLE;
  static HANDLE invalid() noexcept { return nullptr; }
  static void close(HANDLE h) noexcept { ::CloseHandle(h); }
};
struct FindHandleTraits {
  using handle_type = HANDLE;
  static HANDLE invalid() noexcept { return INVALID_HANDLE_VALUE; }
  static void close(HANDLE h) noexcept { ::FindClose(h); }
};
struct IconTraits {
  using handle_type = HICON;
  static HICON invalid() noexcept { return nullptr; }
  static void close(HICON h) noexcept { ::DestroyIcon(h); }
};
struct MenuTraits {
  using handle_type = HMENU;
  static HMENU invalid() noexcept { return nullptr; }
  static void close(HMENU h) noexcept { ::DestroyMenu(h); }
};
struct GdiObjectTraits {
  using handle_type = HGDIOBJ;
  static HGDIOBJ invalid() noexcept { return nullptr; }
  static void close(HGDIOBJ h) noexcept { ::DeleteObject(h); }
};
struct WindowTraits {
  using handle_type = HWND;
  static HWND invalid() noexcept { return nullptr; }
  static void close(HWND h) noexcept { ::DestroyWindow(h); }
};
struct MemoryDcTraits {
  using handle_type = HDC;
  static HDC invalid() noexcept { return nullptr; }
  static void close(HDC h) noexcept { ::DeleteDC(h); }
};
struct DropTraits {
  using handle_type = HDROP;
  static HDROP invalid() noexcept { return nullptr; }
  static void close(HDROP h) noexcept { ::DragFinish(h); }
};
using UniqueFile = UniqueHandle<FileHandleTraits>;
using UniqueKernelHandle = UniqueHandle<KernelHandleTraits>;
using UniqueFindHandle = UniqueHandle<FindHandleTraits>;
using UniqueIcon = UniqueHandle<IconTraits>;
using UniqueMenu = UniqueHandle<MenuTraits>;
using UniqueGdiObject = UniqueHandle<GdiObjectTraits>;
using UniqueWindow = UniqueHandle<WindowTraits>;
using UniqueMemoryDc = UniqueHandle<MemoryDcTraits>;
using UniqueDrop = UniqueHandle<DropTraits>;

// A 32-bit, uncompressed DIB section width pixels wide and |height| high:
// top-down when height is negative, bottom-up otherwise, as BITMAPINFOHEADER
// has it. bits receives its pixels; dc may be null.
inline UniqueGdiObject MakeDibSection32(HDC dc, int width, int height, void** bits) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  *bits = nullptr;
  return UniqueGdiObject(::CreateDIBSection(dc, &info, DIB_RGB_COLORS, bits, nullptr, 0));
}

// A window DC, released with the window it came from.
class WindowDc {
 public:
  explicit WindowDc(HWND hwnd) noexcept : hwnd_(hwnd), dc_(::GetDC(hwnd)) {}
  ~WindowDc() {
    if (dc_) ::ReleaseDC(hwnd_, dc_);
  }
  WindowDc(const WindowDc&) = delete;
  WindowDc& operator=(const WindowDc&) = delete;
  HDC get() const noexcept { return dc_; }

 private:
  HWND hwnd_;
  HDC dc_;
};

// A COM interface pointer that releases on every path.
template <class T>
class ComPtr {
 public:
  ComPtr() noexcept = default;
  ComPtr(ComPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  ComPtr& operator=(ComPtr&& o) noexcept {
    if (this != &o) {
      reset();
      p_ = std::exchange(o.p_, nullptr);
    }
    return *this;
  }
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  ~ComPtr() { reset(); }

  T* get() const noexcept { return p_; }
  T* operator->() const noexcept { return p_; }
  explicit operator bool() const noexcept { return p_ != nullptr; }
  T** put() noexcept {
    reset();
    return &p_;
  }
  void** put_void() noexcept { return reinterpret_cast<void**>(put()); }
  void reset() noexcept {
    if (p_) std::exchange(p_, nullptr)->Release();
  }

  template <class U>
  ComPtr<U> as(REFIID iid) const noexcept {
    ComPtr<U> out;
    if (p_) p_->QueryInterface(iid, out.put_void());
    return out;
  }

 private:
  T* p_ = nullptr;
};

// Memory the shell hands over to be freed with CoTaskMemFree (paths, PIDLs).
template <class T>
class CoTaskMemPtr {
 public:
  CoTaskMemPtr() noexcept = default;
  CoTaskMemPtr(CoTaskMemPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  CoTaskMemPtr& operator=(CoTaskMemPtr&& o) noexcept {
    if (this != &o) {
      reset();
      p_ = std::exchange(o.p_, nullptr);
    }
    return *this;
  }
  CoTaskMemPtr(const CoTaskMemPtr&) = delete;
  CoTaskMemPtr& operator=(const CoTaskMemPtr&) = delete;
  ~CoTaskMemPtr() { reset(); }
  T* get() const noexcept { return p_; }
  T** put() noexcept {
    reset();
    return &p_;
  }
  explicit operator bool() const noexcept { return p_ != nullptr; }
  void reset() noexcept {
    if (p_) ::CoTaskMemFree(std::exchange(p_, nullptr));
  }

 private:
  T* p_ = nullptr;
};

// COM for the calls of one scope: joins the thread's apartment when it has
// one (the window's thread) and starts a single-threaded one otherwise, and
// leaves only what it started.
class ComScope {
 public:
  ComScope() noexcept : hr_(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}
  ~ComScope() {
    if (SUCCEEDED(hr_)) ::CoUninitialize();
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;

 private:
  HRESULT hr_;
};

}  // namespace dorvane
