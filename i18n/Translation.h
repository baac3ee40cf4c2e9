#pragma once
// The process-wide translation layer: every user-visible text is an English
// message ID looked up in the GNU gettext catalogue of the current language
// (domain "default") in the folder "locale" beside the executable.
#include <optional>
#include <string>
#include <vector>

namespace dorvane {

// Sets the layer up: the shipped locale folder (ShippedLocaleFolder) and the
// initial language (PreferredLanguageCode() from platform/Locale.h, anything
// from the first "." removed). Call once at start, before any window exists.
void InitTranslation();
// Where a program in exeFolder (with its trailing delimiter) finds its
// catalogues: "locale" beside it, as the build and the Windows release lay it
// out; else, installed under a prefix (bin/ and share/), the prefix's
// share/dorvane/locale; else, when neither is there, the one beside it.
std::wstring ShippedLocaleFolder(const std::wstring& exeFolder);
// The same with an explicit locale folder (trailing delimiter optional) and an
// initial code taken as given; tests and tools use it.
void InitTranslation(const std::wstring& localeFolder, const std::wstring& initialLanguage);
// The given locale folder with the initial language taken as InitTranslation()
// takes it.
void InitTranslation(const std::wstring& localeFolder);

std::wstring TranslateText(const std::wstring& msgid);
void SwitchLanguage(const std::wstring& code);
std::wstring CurrentLanguage();
// Clears list and fills it with the lower-cased names of the sub-folders of the
// locale folder that hold LC_MESSAGES/<domain>.mo, in the order of their codes.
void ListLanguages(const std::wstring& domain, std::vector<std::wstring>& list);

// The locale folder in use, with a trailing delimiter.
std::wstring LocaleFolder();

// The language to switch to at start-up, given the languages that have a
// catalogue (compared without regard to case):
// - a stored choice, when the languages hold it, else "en"; never a guess
//   from it, since the user asked for exactly that code;
// - with nothing stored, the initial language (the user's locale) when the
//   languages hold it, else its language alone ("de" for "de_DE", "de-AT" or
//   "de_DE@euro") when they hold that, else "en". A system locale names a
//   country far more often than there is a catalogue for it.
// A code is returned as given, not as listed: its catalogue is found in any case.
std::wstring ChooseStartupLanguage(const std::vector<std::wstring>& languages,
                                   const std::optional<std::wstring>& stored, const std::wstring& initial);
// The same choice without a list: only the catalogues of the codes in
// question are looked for in the locale folder.
std::wstring StartupLanguage(const std::optional<std::wstring>& stored, const std::wstring& initial);
// The choice for a code known to be stored: the code when it has a
// catalogue, else "en". A value read with the current language as its default
// cannot tell a stored code from none; ask the store whether the language is
// stored and use the form above.
std::wstring StartupLanguage(const std::wstring& storedCode);

// The language part of a code: what precedes its first "_", "-", "." or "@"
// ("de" for "de_DE"); the code itself when it has none of them.
std::wstring LanguagePart(const std::wstring& code);

}  // namespace dorvane
