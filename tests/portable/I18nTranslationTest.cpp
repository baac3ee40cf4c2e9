#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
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
  // In the order of their codes, whatever order the folder lists them in.
  EXPECT_EQ(list, (std::vector<std::wstring>{L"de", L"en", L"pt_br"}));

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
#ifndef _WIN32
  // Natively these outrank LANG; the cases are about LANG alone.
  ScopedEnv all(L"LC_ALL", std::nullopt), messages(L"LC_MESSAGES", std::nullopt), list(L"LANGUAGE", std::nullopt);
#endif
  for (const auto& c : cases) {
    ScopedEnv env(L"LANG", c.lang);
    InitTranslation();
    EXPECT_EQ(CurrentLanguage(), c.expected) << ToUtf8(c.lang.value_or(L"(unset)"));
  }
  EXPECT_EQ(LocaleFolder(), FolderOf(ExecutablePath()) + L"locale" + kPathDelimiter);
  EXPECT_FALSE(userLocale.empty());
  EXPECT_EQ(userLocale.find(L'\0'), std::wstring::npos);
}

// A release keeps its catalogues beside the program; an installed program
// (prefix/bin) finds them in prefix/share/dorvane.
TEST(Translation, CataloguesBesideTheProgramElseInThePrefixesShareFolder) {
  const std::wstring d(1, kPathDelimiter);
  struct Case {
    std::vector<std::wstring> folders;  // made under the root before asking
    std::wstring expected;              // below the root
  };
  const Case cases[] = {
      {{L"bin" + d + L"locale", L"share" + d + L"dorvane" + d + L"locale"}, L"bin" + d + L"locale"},
      {{L"share" + d + L"dorvane" + d + L"locale"}, L"bin" + d + L".." + d + L"share" + d + L"dorvane" + d + L"locale"},
      {{L"share" + d + L"dorvane"}, L"bin" + d + L"locale"},
      {{}, L"bin" + d + L"locale"},
  };
  for (const auto& c : cases) {
    test::TempDir root;
    std::filesystem::create_directories(root.path() / L"bin");
    for (const auto& folder : c.folders) std::filesystem::create_directories(root.path() / folder);
    const std::wstring top = root.path().wstring() + d;
    EXPECT_EQ(ShippedLocaleFolder(top + L"bin" + d), top + c.expected) << c.folders.size();
  }
  EXPECT_EQ(ShippedLocaleFolder(L""), L"");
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

// A desktop's language list comes first, as gettext reads it, and the start-up
// language is the first entry; the C locale asks for no language at all.
TEST(Translation, TheInitialLanguageFollowsTheDesktopsLanguageList) {
  test::TranslationReset reset;
  struct Case {
    std::optional<std::wstring> language, all, messages, lang;
    std::wstring expected;
  };
  const Case cases[] = {
      {L"de:en", std::nullopt, std::nullopt, L"fr_FR.UTF-8", L"de"},
      {L":pt_BR:en", std::nullopt, std::nullopt, L"en_US.UTF-8", L"pt_BR"},
      {L"de", L"C", std::nullopt, L"de_DE.UTF-8", L"C"},
      {L"ja", std::nullopt, std::nullopt, std::nullopt, L"C"},
      {std::nullopt, L"zh_CN.UTF-8", L"ru_RU", L"de_DE", L"zh_CN"},
      {L"", std::nullopt, L"de_DE.UTF-8", L"en_US.UTF-8", L"de_DE"},
      {std::nullopt, std::nullopt, std::nullopt, std::nullopt, L"C"},
  };
  for (const auto& c : cases) {
    ScopedEnv language(L"LANGUAGE", c.language), all(L"LC_ALL", c.all), messages(L"LC_MESSAGES", c.messages),
        lang(L"LANG", c.lang);
    InitTranslation();
    EXPECT_EQ(CurrentLanguage(), c.expected) << ToUtf8(c.language.value_or(L"(unset)"));
  }
}
#endif

TEST(Translation, StartupLanguageIsAStoredChoiceElseTheLocaleOrItsLanguage) {
  const std::vector<std::wstring> shipped{L"de", L"en", L"es", L"fr", L"it", L"ja",
                                          L"nl", L"pl", L"pt_br", L"ru", L"zh_cn"};
  struct Case {
    std::vector<std::wstring> languages;
    std::optional<std::wstring> stored;
    std::wstring initial, expected;
  };
  const Case cases[] = {
      // A stored choice decides alone, as it is read.
      {{L"de", L"en"}, L"de", L"ja_JP", L"de"},
      {{L"de", L"en"}, L"DE", L"ja_JP", L"DE"},
      {{L"de", L"en"}, L"de_DE", L"de_DE", L"en"},  // stored: no second try with the language alone
      {{L"de", L"en"}, L"", L"de_DE", L"en"},
      {{}, L"de", L"de", L"en"},
      {{L"pt_br"}, L"pt_BR", L"de_DE", L"pt_BR"},
      {{L"fr", L"de"}, L"it", L"de_DE", L"en"},
      // Nothing stored: the locale, then its language, then English.
      {shipped, std::nullopt, L"de_DE", L"de"},
      {shipped, std::nullopt, L"de_AT", L"de"},
      {shipped, std::nullopt, L"ja_JP", L"ja"},
      {shipped, std::nullopt, L"ru_RU", L"ru"},
      {shipped, std::nullopt, L"fr_CA", L"fr"},
      {shipped, std::nullopt, L"es_419", L"es"},
      {shipped, std::nullopt, L"nl-BE", L"nl"},
      {shipped, std::nullopt, L"de_DE@euro", L"de"},
      {shipped, std::nullopt, L"pl", L"pl"},
      {shipped, std::nullopt, L"pt_BR", L"pt_BR"},
      {shipped, std::nullopt, L"zh_CN", L"zh_CN"},
      {shipped, std::nullopt, L"PT_br", L"PT_br"},
      {shipped, std::nullopt, L"en_US", L"en"},
      {shipped, std::nullopt, L"pt_PT", L"en"},  // no "pt" of its own; Brazilian is not assumed
      {shipped, std::nullopt, L"zh_TW", L"en"},  // nor simplified Chinese for traditional
      {shipped, std::nullopt, L"fil_PH", L"en"},
      {shipped, std::nullopt, L"sv_SE", L"en"},
      {shipped, std::nullopt, L"C", L"en"},
      {shipped, std::nullopt, L"", L"en"},
      {shipped, std::nullopt, L"_DE", L"en"},
      {{L"en"}, std::nullopt, L"de_DE", L"en"},
      {{}, std::nullopt, L"de_DE", L"en"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ChooseStartupLanguage(c.languages, c.stored, c.initial), c.expected)
        << ToUtf8(c.stored.value_or(L"(none)")) << " / " << ToUtf8(c.initial);
}

// From LANG as the system gives it to the catalogue the window shows, over a
// locale folder laid out as the shipped one, of catalogues msgfmt made.
TEST(Translation, ALocaleWithoutACatalogueOfItsOwnGetsItsLanguage) {
  test::TranslationReset reset;
  LocaleTree tree;
  const std::string german = TestCatalogue(L"de.mo");
  const std::string brazilian = TestCatalogue(L"pt_BR.mo");
  const std::string english = TestCatalogue(L"en.mo");
  tree.Put(L"de", german);
  tree.Put(L"pt_BR", brazilian);
  tree.Put(L"ja", TestCatalogue(L"ja.mo"));
  tree.Put(L"zh_CN", TestCatalogue(L"zh_CN.mo"));
  // The others only need to be there.
  for (const wchar_t* code : {L"en", L"es", L"fr", L"it", L"nl", L"pl", L"ru"}) tree.Put(code, english);
  tree.PutFolder(L"sv/LC_MESSAGES");  // a language folder without a catalogue

  struct Case {
    std::optional<std::wstring> lang;
    std::wstring language, addNewItem;
  };
  const std::wstring germanAdd = L"Neues Element hinzuf\u00fcgen";
  const Case cases[] = {
      {L"de_DE.UTF-8", L"de", germanAdd},
      {L"de_DE", L"de", germanAdd},
      {L"de_CH.utf8", L"de", germanAdd},
      {L"de_DE@euro", L"de", germanAdd},
      {L"de_AT.ISO-8859-15@euro", L"de", germanAdd},
      {L"de", L"de", germanAdd},
      {L"pt_BR.UTF-8", L"pt_BR", L"Adicionar novo item"},
      {L"ja_JP.UTF-8", L"ja", L"\u65b0\u3057\u3044\u9805\u76ee\u3092\u8ffd\u52a0"},
      {L"zh_CN.GB18030", L"zh_CN", L"\u6dfb\u52a0\u65b0\u9879\u76ee"},
      {L"zh_SG.UTF-8", L"en", L"Add new item"},  // "zh" alone has no catalogue
      {L"sv_SE.UTF-8", L"en", L"Add new item"},
      {L"pt_PT.UTF-8", L"en", L"Add new item"},
      {L"C.UTF-8", L"en", L"Add new item"},
      {L"POSIX", L"en", L"Add new item"},
  };
  for (const auto& c : cases) {
    ScopedEnv env(L"LANG", c.lang);
    InitTranslation(tree.Folder());
    SwitchLanguage(StartupLanguage(std::nullopt, CurrentLanguage()));
    EXPECT_EQ(CurrentLanguage(), c.language) << ToUtf8(c.lang.value_or(L"(unset)"));
    EXPECT_EQ(TranslateText(msg::AddNewItem), c.addNewItem) << ToUtf8(c.lang.value_or(L"(unset)"));
  }
}

// The start of a window: ask the store whether a language is stored and read
// it, choose, switch, translate. Nothing is written to the configuration.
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
      {std::nullopt, L"de", L"Ja"},  // the initial de_DE has no catalogue; its language has
      {L"DE", L"DE", L"Ja"},
      {L"fr", L"en", L"Yes"},
      {L"", L"en", L"Yes"},
      {L"de_DE", L"en", L"Yes"},     // a stored code is taken as it is, never shortened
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
    const std::optional<std::wstring> stored =
        config.ValueExists(L"Options", L"language")
            ? std::optional<std::wstring>(config.ReadString(L"Options", L"language", L""))
            : std::nullopt;
    SwitchLanguage(StartupLanguage(stored, CurrentLanguage()));
    EXPECT_EQ(CurrentLanguage(), c.language) << ToUtf8(c.stored.value_or(L"(none)"));
    EXPECT_EQ(TranslateText(msg::Yes), c.yes) << ToUtf8(c.stored.value_or(L"(none)"));
    if (c.stored) {
      EXPECT_EQ(test::ReadAll(file), before);
    } else {
      EXPECT_EQ(test::ReadAll(file).find("language"), std::string::npos);
    }
  }
}

// The form for a code known to be stored keeps its rule: the code when it
// has a catalogue, else English, whatever the user's locale.
TEST(Translation, AStoredCodeIsNeverShortened) {
  test::TranslationReset reset;
  LocaleTree tree;
  tree.Put(L"de", TestCatalogue(L"de.mo"));
  InitTranslation(tree.Folder(), L"de_DE");
  EXPECT_EQ(StartupLanguage(std::wstring(L"de_DE")), L"en");
  EXPECT_EQ(StartupLanguage(std::wstring(L"De")), L"De");
  EXPECT_EQ(StartupLanguage(std::wstring(L"")), L"en");
  EXPECT_EQ(StartupLanguage(std::nullopt, L"de_DE"), L"de");
}

}  // namespace
}  // namespace dorvane
