#pragma once
// How a window and its parts expose their user-visible texts to translation,
// without the translation layer knowing any window class.
#include <functional>
#include <string>
#include <vector>

namespace dorvane {

struct TextProperty {
  std::wstring name;  // "Caption", "Hint", "LabelCaption": distinguishes texts of one component
  std::function<std::wstring()> get;
  std::function<void(const std::wstring&)> set;
};

class ITranslatable {
 public:
  virtual ~ITranslatable() = default;
  // The component's name; never translated, unique among its owner's components.
  virtual std::wstring ComponentName() const = 0;
  // The texts a user sees: captions, hints, label captions, menu-item captions.
  // Never names, action categories or other identifiers.
  virtual std::vector<TextProperty> TranslatableTexts() = 0;
  // The components this one owns (a window's controls, actions, menu items).
  virtual std::vector<ITranslatable*> OwnedComponents() = 0;
};

// Translates every non-empty text of root and of everything it owns, once, and
// remembers each original. "-" (a menu separator line) is left alone.
void TranslateComponent(ITranslatable& root);
// Sets every remembered text again to its translation in the current language,
// when that differs from the language root was last translated to.
void RetranslateComponent(ITranslatable& root);
// Drops what TranslateComponent remembered for root; a window calls it as it is
// destroyed, so that a later window at the same address starts afresh.
void ForgetComponent(const ITranslatable& root);

}  // namespace dorvane
