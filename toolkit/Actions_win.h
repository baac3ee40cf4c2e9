#pragma once
// User commands: an action has a category, caption, shortcut and tag; menu
// items and buttons bound to it follow its caption and enabled state, so
// disabling an action disables every control bound to it.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/Component_win.h"

namespace dorvane {

// A shortcut as a key code plus modifier bits.
using TShortCut = std::uint16_t;
inline constexpr TShortCut scShift = 0x2000;
inline constexpr TShortCut scCtrl = 0x4000;
inline constexpr TShortCut scAlt = 0x8000;
// The shortcut a key press makes with the current modifier state.
TShortCut ShortCutOf(WPARAM virtualKey, bool ctrl, bool shift, bool alt);
// The key's name a menu shows beside an item, as Windows menus show their
// accelerators: a function key's, which no language renames ("F1"); nothing
// for other shortcuts.
std::wstring ShortCutText(TShortCut shortcut);

class TAction;

// A subscription to an action's changes. It ends when the token goes, and it
// is void when the action goes first: neither side outlives the other's use.
class TSubscription {
 public:
  TSubscription() noexcept = default;
  TSubscription(TSubscription&&) noexcept = default;
  TSubscription& operator=(TSubscription&& other) noexcept;
  TSubscription(const TSubscription&) = delete;
  TSubscription& operator=(const TSubscription&) = delete;
  ~TSubscription();
  void Reset() noexcept;
  // True while the action it was made by lives.
  bool Active() const noexcept { return id_ != 0 && !registry_.expired(); }

 private:
  friend class TAction;
  struct Registry;
  TSubscription(std::weak_ptr<Registry> registry, std::uint64_t id) noexcept
      : registry_(std::move(registry)), id_(id) {}
  std::weak_ptr<Registry> registry_;
  std::uint64_t id_ = 0;
};

class TAction : public TComponent {
 public:
  TAction(std::wstring name, std::wstring category, std::wstring caption, TShortCut shortcut, int tag);

  const std::wstring& Category() const noexcept { return category_; }
  const std::wstring& Caption() const noexcept { return caption_; }
  TShortCut ShortCut() const noexcept { return shortcut_; }
  int Tag() const noexcept { return tag_; }
  bool Enabled() const noexcept { return enabled_; }

  void SetCaption(const std::wstring& caption);
  void SetEnabled(bool enabled);
  // Runs the handler when the action is enabled; true when it ran.
  [[nodiscard]] bool Execute();

  std::function<void()> OnExecute;
  // Bound controls register here to follow caption and enabled changes; the
  // callback runs once at once. Keep the token as long as the subscriber lives.
  [[nodiscard]] TSubscription Subscribe(std::function<void(const TAction&)> onChange);
  std::size_t SubscriberCount() const noexcept;

  std::vector<TextProperty> TranslatableTexts() override;

 private:
  void Changed();

  std::wstring category_;
  std::wstring caption_;
  TShortCut shortcut_;
  int tag_;
  bool enabled_ = true;
  std::shared_ptr<TSubscription::Registry> observers_;
};

class TActionList : public TComponent {
 public:
  explicit TActionList(std::wstring name) : TComponent(std::move(name)) {}
  TAction& Add(std::wstring name, std::wstring category, std::wstring caption, TShortCut shortcut, int tag);
  // The actions in list order.
  const std::vector<TAction*>& Actions() const noexcept { return order_; }
  TAction* Find(const std::wstring& name) const;
  // Runs the enabled action bound to this shortcut; true when one ran.
  [[nodiscard]] bool ExecuteShortCut(TShortCut shortcut);

  std::vector<ITranslatable*> OwnedComponents() override;

 private:
  std::vector<std::unique_ptr<TAction>> actions_;
  std::vector<TAction*> order_;
};

}  // namespace dorvane
