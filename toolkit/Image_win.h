#pragma once
// The icon box.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Handles_win.h"
#include "toolkit/Actions_win.h"
#include "toolkit/Component_win.h"

namespace dorvane {

// Holds at most one icon as the bytes of an ICO file, and draws it centred,
// scaled to fit with its proportions kept, from the image of the file that
// suits the box's size in pixels (so at the current DPI). Saving takes the
// bytes unchanged: an .ico file or a stored icon keeps every image it had.
class TImage : public TControl {
 public:
  TImage(std::wstring name, TDesignBounds bounds, unsigned anchors);
  void CreateIn(HWND parent, int id) override;
  void Clear();
  // False, and the box emptied, when no image of the bytes can be drawn.
  bool LoadFromBytes(std::vector<std::uint8_t> bytes);
  // An .ico file, read whole.
  bool LoadFromFile(const std::wstring& path);
  // A native icon (a shell icon), kept as a one-image 32-bit ICO with alpha
  // made from its pixels; the handle is released.
  bool SetIconHandle(UniqueIcon icon);
  // The bytes when there are any, else the handle.
  void SetIcon(UniqueIcon icon, std::vector<std::uint8_t> bytes);
  bool Empty() const noexcept { return bytes_.empty(); }
  // The colour around the image; none for the system's button face.
  void SetBackgroundColor(std::optional<COLORREF> color);
  const std::vector<std::uint8_t>& Bytes() const noexcept { return bytes_; }
  // The width of the image of the bytes the last paint drew; 0 when none was.
  int DrawnImageWidth() const noexcept { return drawnImageWidth_; }
  std::function<void()> OnClick;
  bool Reflect(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
  std::vector<TextProperty> TranslatableTexts() override;

 private:
  void Draw(HDC dc, const RECT& box);
  void Changed();

  std::vector<std::uint8_t> bytes_;
  std::optional<COLORREF> background_;
  // The picked image made into a system icon at its drawn size, kept while
  // the box keeps its size.
  UniqueIcon drawn_;
  SIZE drawnBox_{};
  int drawnImageWidth_ = 0;
};

}  // namespace dorvane
