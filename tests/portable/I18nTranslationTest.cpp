#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "I18nTestUtil.h"
#include "config/uXMLConfig.h"
#include "i18n/Messages.h"
#include "i18n/Translation.h"
#include "platform/Locale.h"

namespace dorvane {
namespace {

using test::LocaleTree;
using test::ScopedEnv;
using test::TestCatalogue;

// The names the folder listing gives, in its order, kept when keep says so:
// the order a language list has to follow.
std::vector<std::wstring> ListedInOrder(const std::wstring& folder, const std::vector<std::wstring>& keep) {
  std::vector<std::wstring> out;
  for (const auto& e : ListDirectory(folder)) {
    const std::wstring lower = AsciiLowerCase(e.name);
    if (std::find(keep.begin(), keep.end(), lower) != keep.end() &&
        std::find(out.begin(), out.end(), lower) == out.end())
      out.push_back(lower);
  }
  return out;
}

TEST(Translation, ListsFoldersThatHoldACatalogueOfTheDomain) {
  test::TranslationReset reset;
  LocaleTree tree;
  tree.Put(L"DE", TestCatalogue(L"de.mo"));
  tree.Put(L"de", TestCatalogue(L"de.mo"));  // the same folder on Windows, a second one elsewhere
  tree.Put(L"en", TestCatalogue(L"en.mo"));
  tree.Put(L"pt_BR", TestCatalogue(L"pt_BR.mo"));
  tree.PutFolder(L"fr/LC_MESSAGES");                        // no catalogue
  tree.Put(L"it", TestCatalogue(L"de.mo"), L"other");        // another domain's catalogue
  tree.PutFile(L"nl", "not a folder");
  tree.PutFile(L"es/LC_MESSAGES/default.mo/x", "a folder named like the catalogue");
  InitTranslation(tree.Folder(), L"en");

  std::vector<std::wstring> list{L"stale"};
  ListLanguages(L"default", list);
  EXPECT_EQ(list, ListedInOrder(tree.Folder(), {L"de", L"en", L"pt_br"}));
  ASSERT_EQ(list.size(), 3u);

  ListLanguages(L"other", list);
  EXPECT_EQ(list, std::vector<std::wstring>{L"it"});

  InitTranslation(tree.Folder() + L"/missing", L"en");
  ListLanguages(L"default", list);
  EXPECT_TRUE(list.empty());
}

TEST(Translation, FindsTheCatalogueByFullCodeThenLanguage) {
  test::TranslationReset reset;
  LocaleTree tree;
  const std::string german = TestCatalogue(L"de.mo");
  tree.Put(L"de", german);
  tree.Put(L"de_AT", TestCatalogue(L"de_AT.mo"));
  tree.Put(L"de_DE", german.substr(0, german.size() / 2));  // damaged
  tree.Put(L"de_LI", TestCatalogue(L"de-be.mo"));           // big-endian
  tree.Put(L"pt_br", TestCatalogue(L"pt_BR.mo"));
  tree.Put(L"la", TestCatalogue(L"latin1.mo"));             // not UTF-8
  tree.PutFolder(L"fr/LC_MESSAGES");

  struct Case {
    std::wstring code;
    std::wstring january;  // "January" translated
    std::wstring addNewItem;
  };
  const Case cases[] = {
      {L"de", L"Januar", L"Neues Element hinzuf\u00fcgen"},
      {L"de_AT", L"J\u00e4nner", L"Add new item"},  // found in full, no mixing with de
      {L"de_CH", L"Januar", L"Neues Element hinzuf\u00fcgen"},  // no de_CH: de
      {L"DE", L"Januar", L"Neues Element hinzuf\u00fcgen"},     // folder name in another case
      {L"de_DE", L"January", L"Add new item"},  // exists but damaged: no second try with de
      {L"de_LI", L"Januar", L"Neues Element hinzuf\u00fcgen"},
      {L"pt_BR", L"January", L"Adicionar novo item"},
      {L"la", L"January", L"Add new item"},
      {L"fr", L"January", L"Add new item"},
      {L"xx_YY", L"January", L"Add new item"},
      {L"C", L"January", L"Add new item"},
      {L"", L"January", L"Add new item"},
      {L"../locale/de", L"January", L"Add new item"},  // a code names a sub-folder, nothing else
  };
  InitTranslation(tree.Folder(), L"en");
  for (const auto& c : cases) {
    SwitchLanguage(c.code);
    EXPECT_EQ(CurrentLanguage(), c.code);
    EXPECT_EQ(TranslateText(L"January"), c.january) << ToUtf8(c.code);
    EXPECT_EQ(TranslateText(msg::AddNewItem), c.addNewItem) << ToUtf8(c.code);
  }
}

TEST(Translation, TranslatesTheProgramsTexts) {
  test::TranslationReset reset;
  LocaleTree tree;
  tree.Put(L"de", TestCatalogue(L"de.mo"));
  InitTranslation(tree.Folder(), L"de");

  struct Case {
    std::wstring msgid, expected;
  };
  const Case cases[] = {
      {msg::RemoveQuestion, L"\u201e%s\u201c aus dem Starter entfernen?"},
      {msg::NewShortcutText,
       L"Auf dem Desktop wurde eine neue Verkn\u00fcpfung erstellt.\r\nHeften Sie sie an die Taskleiste und starten "
       L"Sie sie, um Eintr\u00e4ge einzurichten."},
      {msg::Yes, L"Ja"},
      {msg::No, L"Nein"},
      {L"Smile", L"L\u00e4cheln \U0001F600"},
      {L"", L""},                        // never the catalogue's header
      {L"Open", L"Open"},                // untranslated entry
      {L"Not in the catalogue", L"Not in the catalogue"},
      {L"%d item", L"%d Eintrag"},
      {std::wstring(1, wchar_t(0xD800)), std::wstring(1, wchar_t(0xD800))},  // not encodable: as written
  };
  for (const auto& c : cases) EXPECT_EQ(TranslateText(c.msgid), c.expected) << ToUtf8(c.msgid);
}

// A catalogue is read when a text is first translated after a switch, and kept
// until the next switch, even to the same code.
TEST(Translation, ReadsTheCatalogueOncePerSwitch) {
  test::TranslationReset reset;
  LocaleTree tree;
  const std::string german = TestCatalogue(L"de.mo");
  tree.Put(L"de", german.substr(0, 40));
  InitTranslation(tree.Folder(), L"de");
  tree.Put(L"de", german);  // repaired before the first text: nothing was read at start
  EXPECT_EQ(TranslateText(msg::Yes), L"Ja");

  tree.Put(L"de", TestCatalogue(L"pt_BR.mo"));
  EXPECT_EQ(TranslateText(msg::AddNewItem), L"Neues Element hinzuf\u00fcgen") << "catalogue read again";
  SwitchLanguage(L"de");
  EXPECT_EQ(TranslateText(msg::AddNewItem), L"Adicionar novo item") << "switch kept the old catalogue";
}

TEST(Translation, InitialLanguageComesFromLangOrTheUserLocale) {
  test::TranslationReset reset;
  const std::wstring userLocale = WithoutCodeset(UserLocaleCode());
  struct Case {
    std::optional<std::wstring> lang;
    std::wstring expected;
  };
  const Case cases[] = {
      {L"pt_BR.UTF-8", L"pt_BR"},
      {L"de_DE", L"de_DE"},
      {L"sr_RS.UTF-8@latin", L"sr_RS"},
      {L"C.UTF-8", L"C"},
      {L"", userLocale},
      {std::nullopt, userLocale},
  };
  for (const auto& c : cases) {
    ScopedEnv env(L"LANG", c.lang);
    InitTranslation();
    EXPECT_EQ(CurrentLanguage(), c.expected) << ToUtf8(c.lang.value_or(L"(unset)"));
  }
  EXPECT_EQ(LocaleFolder(), FolderOf(ExecutablePath()) + L"locale" + kPathDelimiter);
  EXPECT_FALSE(userLocale.empty());
  EXPECT_EQ(userLocale.find(L'\0'), std::wstring::npos);
}

TEST(Translation, LocaleNamesBecomeCodes) {
  struct Case {
    std::wstring language, country, name, code;
  };
  const Case cases[] = {
      {L"de", L"DE", L"de-DE", L"de_DE"},
      {L"no", L"NO", L"no-NO", L"nb_NO"},
      {L"nb", L"NO", L"nb-NO", L"nb_NO"},
      {L"fil", L"PH", L"fil-PH", L"fil_PH"},
      {L"haw", L"US", L"haw-US", L"haw_US"},
      {L"quc", L"GT", L"quc-Latn-GT", L"quc_GT"},
      {L"quz", L"PE", L"QUZ-pe", L"quz_PE"},
      {L"prs", L"AF", L"prs-AF", L"fa_AF"},
      {L"es", L"419", L"es-419", L"es_419"},
      {L"xyz", L"XY", L"xyz-XY", L"C"},
      {L"d1", L"DE", L"d1-DE", L"C"},
      {L"", L"", L"", L"C"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(LocaleCodeFromNames(c.language, c.country, c.name), c.code) << ToUtf8(c.name);
}

#ifndef _WIN32
TEST(Translation, PosixLocaleVariablesInTheirOrder) {
  struct Case {
    std::optional<std::wstring> all, messages, lang;
    std::wstring code;
  };
  const Case cases[] = {
      {L"fr_FR.UTF-8", L"de_DE", L"it_IT", L"fr_FR.UTF-8"},
      {L"", L"de_DE", L"it_IT", L"de_DE"},
      {std::nullopt, std::nullopt, L"it_IT", L"it_IT"},
      {std::nullopt, L"", std::nullopt, L"C"},
  };
  for (const auto& c : cases) {
    ScopedEnv all(L"LC_ALL", c.all), messages(L"LC_MESSAGES", c.messages), lang(L"LANG", c.lang);
    EXPECT_EQ(UserLocaleCode(), c.code);
  }
}
#endif

TEST(Translation, StartupLanguageIsAListedStoredCodeElseEnglish) {
  struct Case {
    std::vector<std::wstring> languages;
    std::wstring stored, expected;
  };
  const Case cases[] = {
      {{L"de", L"en"}, L"de", L"de"},
      {{L"de", L"en"}, L"DE", L"DE"},        // kept as read; the folder is found in any case
      {{L"de", L"en"}, L"de_DE", L"en"},     // no second try with the language alone
      {{L"de", L"en"}, L"", L"en"},
      {{}, L"de", L"en"},
      {{L"pt_br"}, L"pt_BR", L"pt_BR"},
      {{L"fr"}, L"it", L"en"},
  };
  for (const auto& c : cases) EXPECT_EQ(ChooseStartupLanguage(c.languages, c.stored), c.expected) << ToUtf8(c.stored);
}

// The start of a window: read the stored code with the current language as
// default, look for its catalogue, switch, translate. Nothing is written to
// the configuration.
TEST(Translation, StartupAppliesTheStoredLanguage) {
  test::TranslationReset reset;
  LocaleTree tree;
  tree.Put(L"de", TestCatalogue(L"de.mo"));
  tree.Put(L"en", TestCatalogue(L"en.mo"));
  tree.PutFolder(L"fr");
  struct Case {
    std::optional<std::wstring> stored;
    std::wstring language, yes;
  };
  const Case cases[] = {
      {std::nullopt, L"en", L"Yes"},  // the initial de_DE is not listed
      {L"DE", L"DE", L"Ja"},
      {L"fr", L"en", L"Yes"},
      {L"", L"en", L"Yes"},
      {L"de/../de", L"en", L"Yes"},  // names no folder of the locale folder
      {L"..", L"en", L"Yes"},
  };
  for (const auto& c : cases) {
    test::TempDir dir;
    const std::wstring file = dir.File(L"launcher.dvx");
    if (c.stored) TXMLConfig(file, false).WriteString(L"Options", L"language", *c.stored, L"text");
    const std::string before = test::ReadAll(file);

    InitTranslation(tree.Folder(), L"de_DE");
    TXMLConfig config(file, false);
    SwitchLanguage(StartupLanguage(config.ReadString(L"Options", L"language", CurrentLanguage())));
    EXPECT_EQ(CurrentLanguage(), c.language);
    EXPECT_EQ(TranslateText(msg::Yes), c.yes);
    if (c.stored) {
      EXPECT_EQ(test::ReadAll(file), before);
    }
  }
}

}  // namespace
}  // namespace dorvane
