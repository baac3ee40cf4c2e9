#include "toolkit/Actions_win.h"

namespace dorvane {

TShortCut ShortCutOf(WPARAM virtualKey, bool ctrl, bool shift, bool alt) {
  TShortCut s = static_cast<TShortCut>(virtualKey & 0xFF);
  if (ctrl) s |= scCtrl;
  if (shift) s |= scShift;
  if (alt) s |= scAlt;
  return s;
}

TAction::TAction(std::wstring name, std::wstring category, std::wstring caption, TShortCut shortcut, int tag)
    : TComponent(std::move(name)),
      category_(std::move(category)),
      caption_(std::move(caption)),
      shortcut_(shortcut),
      tag_(tag) {}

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

void TAction::Subscribe(std::function<void(const TAction&)> onChange) {
  observers_.push_back(std::move(onChange));
  observers_.back()(*this);
}

void TAction::Changed() {
  for (auto& observer : observers_) observer(*this);
}

std::vector<TextProperty> TAction::TranslatableTexts() {
  return {{L"Caption", [this] { return caption_; }, [this](const std::wstring& t) { SetCaption(t); }}};
}

TAction& TActionList::Add(std::wstring name, std::wstring category, std::wstring caption, TShortCut shortcut,
                          int tag) {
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
  if (shortcut == 0) return false;
  for (auto* a : order_) {
    if (a->ShortCut() == shortcut && a->Enabled()) {
      a->Execute();
      return true;
    }
  }
  return false;
}

std::vector<ITranslatable*> TActionList::OwnedComponents() {
  return {order_.begin(), order_.end()};
}

}  // namespace dorvane
