#pragma once
// The process-wide translation layer: every user-visible text is an English
// message ID looked up in the GNU gettext catalogue of the current language
// (domain "default") in the folder "locale" beside the executable.
#include <string>
#include <vector>

namespace dorvane {

// Sets the layer up: the locale folder beside the executable and the initial
// language (LANG when set and not empty, else the user's locale; anything
// from the first "." removed). Call once at start, before any window exists.
void InitTranslation();
// The same with an explicit locale folder (trailing delimiter optional) and an
// initial code taken as given; tests and tools use it.
void InitTranslation(const std::wstring& localeFolder, const std::wstring& initialLanguage);

std::wstring TranslateText(const std::wstring& msgid);
void SwitchLanguage(const std::wstring& code);
std::wstring CurrentLanguage();
// Clears list and fills it with the lower-cased names of the sub-folders of the
// locale folder that hold LC_MESSAGES/<domain>.mo, in folder-listing order.
void ListLanguages(const std::wstring& domain, std::vector<std::wstring>& list);

// The locale folder in use, with a trailing delimiter.
std::wstring LocaleFolder();

// The language to switch to at start-up: storedCode when the listed languages
// hold it (compared without regard to case), else "en".
std::wstring ChooseStartupLanguage(const std::vector<std::wstring>& languages, const std::wstring& storedCode);
// The same choice without a list: storedCode when the locale folder holds its
// catalogue (the folder's name compared without regard to case), else "en".
std::wstring StartupLanguage(const std::wstring& storedCode);

}  // namespace dorvane
