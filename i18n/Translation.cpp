#include "i18n/Translation.h"

#include <algorithm>
#include <optional>

#include "i18n/MoFile.h"
#include "platform/FileSystem.h"
#include "platform/Locale.h"
#include "platform/Text.h"

namespace dorvane {
namespace {

constexpr const wchar_t* kDomain = L"default";

struct Layer {
  std::wstring localeFolder;  // with a trailing delimiter, or empty: no catalogues at all
  std::wstring language;
  bool lookedUp = false;  // the catalogue of language has been searched for
  std::optional<MoCatalogue> catalogue;
};

Layer& TheLayer() {
  static Layer layer;
  return layer;
}

std::wstring WithDelimiter(std::wstring folder) {
  if (!folder.empty() && !IsPathDelimiter(folder.back())) folder += kPathDelimiter;
  return folder;
}

std::wstring CatalogueFile(const std::wstring& localeFolder, const std::wstring& languageFolder,
                           const std::wstring& domain) {
  return localeFolder + languageFolder + kPathDelimiter + L"LC_MESSAGES" + kPathDelimiter + domain + L".mo";
}

// A code names one sub-folder of the locale folder; a stored or inherited value
// that would reach outside it names none.
bool IsSubFolderName(const std::wstring& code) {
  if (code.empty() || code == L"." || code == L"..") return false;
  for (const wchar_t c : code)
    if (c == L'/' || c == L'\\' || c == L':' || c == L'\0') return false;
  return true;
}

// Windows finds a language folder whatever the case of its name; elsewhere the
// listing is searched for the name in another case, so that a code matches the
// same folder on every system.
std::optional<std::wstring> FindCatalogueFile(const std::wstring& localeFolder, const std::wstring& code) {
  if (!IsSubFolderName(code)) return std::nullopt;
  if (auto exact = CatalogueFile(localeFolder, code, kDomain); FileExists(exact)) return exact;
  // Listing the folder would find nothing more; on Windows it runs at every
  // start whose system language has no catalogue.
  if (kFileNamesIgnoreCase) return std::nullopt;
  for (const auto& entry : ListDirectory(localeFolder)) {
    if (!entry.isDirectory || !EqualsAsciiNoCase(entry.name, code)) continue;
    if (auto file = CatalogueFile(localeFolder, entry.name, kDomain); FileExists(file)) return file;
  }
  return std::nullopt;
}

const MoCatalogue* CurrentCatalogue() {
  Layer& layer = TheLayer();
  if (!layer.lookedUp) {
    layer.lookedUp = true;
    layer.catalogue.reset();
    if (layer.localeFolder.empty()) return nullptr;
    auto file = FindCatalogueFile(layer.localeFolder, layer.language);
    // Only a missing file leads on to the language alone ("de" for "de_AT"); a
    // damaged or non-UTF-8 one means no translations.
    if (!file && layer.language.size() > 2) file = FindCatalogueFile(layer.localeFolder, layer.language.substr(0, 2));
    if (!file) return nullptr;
    if (auto bytes = ReadFileBytes(*file)) layer.catalogue = MoCatalogue::Parse(std::move(*bytes));
  }
  return layer.catalogue ? &*layer.catalogue : nullptr;
}

std::wstring InitialLanguage() { return WithoutCodeset(PreferredLanguageCode()); }

}  // namespace

std::wstring ShippedLocaleFolder(const std::wstring& exeFolder) {
  // Without a known executable folder a relative "locale" would depend on the
  // working folder; better no translations than someone else's.
  if (exeFolder.empty()) return {};
  std::wstring beside = exeFolder + L"locale";
  if (DirectoryExists(beside)) return beside;
  const std::wstring d(1, kPathDelimiter);
  std::wstring installed = exeFolder + L".." + d + L"share" + d + L"dorvane" + d + L"locale";
  return DirectoryExists(installed) ? installed : beside;
}

void InitTranslation() { InitTranslation(ShippedLocaleFolder(FolderOf(ExecutablePath())), InitialLanguage()); }

void InitTranslation(const std::wstring& localeFolder) { InitTranslation(localeFolder, InitialLanguage()); }

void InitTranslation(const std::wstring& localeFolder, const std::wstring& initialLanguage) {
  Layer& layer = TheLayer();
  layer.localeFolder = WithDelimiter(localeFolder);
  layer.language = initialLanguage;
  layer.lookedUp = false;
  layer.catalogue.reset();
}

std::wstring TranslateText(const std::wstring& msgid) {
  // The empty msgid keys the catalogue's header, which is no translation.
  if (msgid.empty()) return msgid;
  const MoCatalogue* catalogue = CurrentCatalogue();
  if (!catalogue) return msgid;
  const auto translation = catalogue->Find(ToUtf8(msgid));
  return translation ? FromUtf8(*translation) : msgid;
}

void SwitchLanguage(const std::wstring& code) {
  Layer& layer = TheLayer();
  layer.language = code;
  layer.lookedUp = false;
  layer.catalogue.reset();
}

std::wstring CurrentLanguage() { return TheLayer().language; }

void ListLanguages(const std::wstring& domain, std::vector<std::wstring>& list) {
  list.clear();
  const std::wstring& folder = TheLayer().localeFolder;
  if (folder.empty()) return;
  for (const auto& entry : ListDirectory(folder)) {
    if (!entry.isDirectory || !FileExists(CatalogueFile(folder, entry.name, domain))) continue;
    std::wstring code = AsciiLowerCase(entry.name);
    bool listed = false;
    for (const auto& l : list) listed = listed || l == code;
    if (!listed) list.push_back(std::move(code));
  }
  // A menu of them reads in order; only Windows lists folders sorted.
  std::sort(list.begin(), list.end());
}

std::wstring LocaleFolder() { return TheLayer().localeFolder; }

namespace {

// One rule for both forms; has tells whether a code has a catalogue.
template <class Has>
std::wstring StartupChoice(Has has, const std::optional<std::wstring>& stored, const std::wstring& initial) {
  if (stored) return has(*stored) ? *stored : std::wstring(L"en");
  if (has(initial)) return initial;
  if (const std::wstring language = LanguagePart(initial); language != initial && has(language)) return language;
  return L"en";
}

}  // namespace

std::wstring LanguagePart(const std::wstring& code) { return code.substr(0, code.find_first_of(L"_-.@")); }

std::wstring StartupLanguage(const std::optional<std::wstring>& stored, const std::wstring& initial) {
  // One look per code in question, not a listing of every language: this
  // runs at each start, and the menu that needs the list seldom opens.
  const std::wstring& folder = TheLayer().localeFolder;
  return StartupChoice(
      [&](const std::wstring& code) { return !folder.empty() && FindCatalogueFile(folder, code).has_value(); },
      stored, initial);
}

std::wstring StartupLanguage(const std::wstring& storedCode) {
  return StartupLanguage(std::optional<std::wstring>(storedCode), CurrentLanguage());
}

std::wstring ChooseStartupLanguage(const std::vector<std::wstring>& languages,
                                   const std::optional<std::wstring>& stored, const std::wstring& initial) {
  return StartupChoice(
      [&](const std::wstring& code) {
        for (const auto& listed : languages)
          if (EqualsAsciiNoCase(listed, code)) return true;
        return false;
      },
      stored, initial);
}

}  // namespace dorvane
