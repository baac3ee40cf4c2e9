/*
 * Lets controls follow an action's caption and enabled state, and runs actions by shortcut. Each
 * action owns a list of observers, and a subscription token holds only a weak reference to it, so
 * either may go first. A real change calls the observers one by one.
 */
#include "toolkit/Actions_win.h"

namespace dorvane {

struct TSubscription::Registry {
  // Starts at 1 because 0 marks a token without a subscription. Ids aren't reused, so an old one
  // can't match a newer observer.
  std::uint64_t next = 1;
  std::vector<std::pair<std::uint64_t, std::function<void(const TAction&)>>> observers;
};

TSubscription& TSubscription::operator=(TSubscription&& other) noexcept {
  // Without this check, moving a token onto itself would end its own subscription.
  if (this != &other) {
    Reset();
    registry_ = std::move(other.registry_);
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

TSubscription::~TSubscription() { Reset(); }

void TSubscription::Reset() noexcept {
  // The lock fails once the action is gone, and then there is nothing to remove.
  if (auto registry = registry_.lock()) {
    auto& list = registry->observers;
    for (auto it = list.begin(); it != list.end(); ++it) {
      if (it->first == id_) {
        list.erase(it);
        break;
      }
    }
  }
  registry_.reset();
  id_ = 0;
}

TShortCut ShortCutOf(WPARAM virtualKey, bool ctrl, bool shift, bool alt) {
  TShortCut s = static_cast<TShortCut>(virtualKey & 0xFF);
  if (ctrl) s |= scCtrl;
  if (shift) s |= scShift;
  if (alt) s |= scAlt;
  return s;
}

std::wstring ShortCutText(TShortCut shortcut) {
  const TShortCut key = shortcut & 0xFF;
  if ((shortcut & (scShift | scCtrl | scAlt)) != 0 || key < VK_F1 || key > VK_F24) return {};
  // F5 is four past VK_F1, so it gives 4 + 1 = "F5".
  return L"F" + std::to_wstring(key - VK_F1 + 1);
}

TAction::TAction(std::wstring name, std::wstring category, std::wstring caption, TShortCut shortcut, int tag)
    : TComponent(std::move(name)),
      category_(std::move(category)),
      caption_(std::move(caption)),
      shortcut_(shortcut),
      tag_(tag),
      observers_(std::make_shared<TSubscription::Registry>()) {}

void TAction::SetCaption(const std::wstring& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  Changed();
}

void TAction::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Changed();
}

bool TAction::Execute() {
  if (!enabled_ || !OnExecute) return false;
  OnExecute();
  return true;
}

TSubscription TAction::Subscribe(std::function<void(const TAction&)> onChange) {
  const std::uint64_t id = observers_->next++;
  observers_->observers.emplace_back(id, std::move(onChange));
  // Gives the new observer the current state before the token is returned.
  observers_->observers.back().second(*this);
  return TSubscription(observers_, id);
}

std::size_t TAction::SubscriberCount() const noexcept { return observers_->observers.size(); }

void TAction::Changed() {
  // An observer may end subscriptions (its own or others') while it runs:
  // each is looked up by id, so an ended one is never called.
  std::vector<std::uint64_t> ids;
  // Observers added during the run aren't in this list; Subscribe has already called them.
  for (const auto& o : observers_->observers) ids.push_back(o.first);
  const auto keep = observers_;
  for (const std::uint64_t id : ids) {
    for (auto& o : keep->observers) {
      if (o.first != id) continue;
      // A copy, because an observer that ends its own subscription erases the stored function
      // while it runs.
      auto observer = o.second;
      observer(*this);
      // The call may have changed the list, so the loop over it can't go on.
      break;
    }
  }
}

std::vector<TextProperty> TAction::TranslatableTexts() {
  return {{L"Caption", [this] { return caption_; }, [this](const std::wstring& t) { SetCaption(t); }}};
}

TAction& TActionList::Add(std::wstring name, std::wstring category, std::wstring caption, TShortCut shortcut,
                          int tag) {
  // Actions are held by pointer, so references to them stay valid as the list grows.
  actions_.push_back(
      std::make_unique<TAction>(std::move(name), std::move(category), std::move(caption), shortcut, tag));
  order_.push_back(actions_.back().get());
  return *actions_.back();
}

TAction* TActionList::Find(const std::wstring& name) const {
  for (auto* a : order_)
    if (a->Name() == name) return a;
  return nullptr;
}

bool TActionList::ExecuteShortCut(TShortCut shortcut) {
  // Zero means no shortcut and would otherwise match the actions that have none.
  if (shortcut == 0) return false;
  for (auto* a : order_) {
    // A disabled action is passed over, so a later enabled one with the same shortcut gets the
    // key.
    if (a->ShortCut() == shortcut && a->Enabled()) {
      (void)a->Execute();
      return true;
    }
  }
  return false;
}

std::vector<ITranslatable*> TActionList::OwnedComponents() {
  return {order_.begin(), order_.end()};
}

}  // namespace dorvane
