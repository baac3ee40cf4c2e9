#include "i18n/Component.h"

#include <cstddef>
#include <map>
#include <set>
#include <utility>

#include "i18n/Translation.h"

namespace dorvane {
namespace {

// Where a component sits below its root: at each level its name and how many
// earlier siblings share that name, so unnamed or run-time items stay apart.
using Path = std::vector<std::pair<std::wstring, std::size_t>>;

struct RememberedText {
  Path path;
  std::wstring property;
  std::wstring original;
};

struct Record {
  std::wstring language;  // the language the texts were last translated to
  std::vector<RememberedText> texts;
};

std::map<const ITranslatable*, Record>& Records() {
  static std::map<const ITranslatable*, Record> records;
  return records;
}

// Skipped: an empty text has nothing to translate, and "-" draws a menu
// separator, which a catalogue entry must never turn into a caption.
bool NeedsTranslation(const std::wstring& text) { return !text.empty() && text != L"-"; }

template <class Visit>
void Walk(ITranslatable& component, Path& path, std::set<const ITranslatable*>& seen, const Visit& visit) {
  // An owner loop would be a bug elsewhere; it must not hang the start-up.
  if (!seen.insert(&component).second) return;
  visit(component, path);
  std::map<std::wstring, std::size_t> sameName;
  for (ITranslatable* child : component.OwnedComponents()) {
    if (!child) continue;
    std::wstring name = child->ComponentName();
    const std::size_t occurrence = sameName[name]++;
    path.emplace_back(std::move(name), occurrence);
    Walk(*child, path, seen, visit);
    path.pop_back();
  }
}

template <class Visit>
void Walk(ITranslatable& root, const Visit& visit) {
  Path path;
  std::set<const ITranslatable*> seen;
  Walk(root, path, seen, visit);
}

}  // namespace

void TranslateComponent(ITranslatable& root) {
  Record record;
  record.language = CurrentLanguage();
  // Every original is read before anything is set: setting one text may change
  // another (an action's caption shows in the menu items bound to it).
  std::vector<std::pair<TextProperty, std::wstring>> pending;
  Walk(root, [&](ITranslatable& component, const Path& path) {
    for (auto& property : component.TranslatableTexts()) {
      if (!property.get || !property.set) continue;
      std::wstring text = property.get();
      if (!NeedsTranslation(text)) continue;
      record.texts.push_back({path, property.name, text});
      pending.emplace_back(std::move(property), std::move(text));
    }
  });
  for (auto& [property, original] : pending) property.set(TranslateText(original));
  Records()[&root] = std::move(record);
}

void RetranslateComponent(ITranslatable& root) {
  const auto it = Records().find(&root);
  if (it == Records().end()) return;
  Record& record = it->second;
  const std::wstring language = CurrentLanguage();
  if (language == record.language) return;

  std::map<Path, std::vector<TextProperty>> properties;
  Walk(root, [&](ITranslatable& component, const Path& path) {
    properties.emplace(path, component.TranslatableTexts());
  });
  for (const auto& text : record.texts) {
    const auto found = properties.find(text.path);
    if (found == properties.end()) continue;  // the component is gone
    for (const auto& property : found->second) {
      if (property.name != text.property || !property.set) continue;
      property.set(TranslateText(text.original));
      break;
    }
  }
  record.language = language;
}

void ForgetComponent(const ITranslatable& root) { Records().erase(&root); }

}  // namespace dorvane
