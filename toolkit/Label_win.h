#pragma once
// A static text.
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

class TLabel : public TControl {
 public:
  TLabel(std::wstring name, TDesignBounds bounds, unsigned anchors, std::wstring caption);
  void CreateIn(HWND parent, int id) override;
  // A label is as wide as its text, never narrower than designed.
  void Layout(int dpi, TDesignClient designClient, int clientWidth, int clientHeight) override;
  const std::wstring& Caption() const noexcept { return caption_; }
  void SetCaption(const std::wstring& caption);
  std::vector<TextProperty> TranslatableTexts() override;

 private:
  std::wstring caption_;
};

}  // namespace dorvane
