/*
 * Checks that a tree of components is translated, follows switches between German and English, and
 * is left alone where it should be. The tests share a fixture tree whose texts start as msgids;
 * TranslateComponent replaces and remembers them, and after a SwitchLanguage, RetranslateComponent
 * works from what was remembered. The tree is reached through ITranslatable, whose getters and
 * setters read and write the fake's own map. The current language is global state, so the fixture
 * sets it before each test and resets it afterwards.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "I18nTestUtil.h"
#include "i18n/Component.h"
#include "i18n/Messages.h"
#include "i18n/Translation.h"

namespace dorvane {
namespace {

using test::TestCatalogue;

// A plain component: a name, a few named texts and the components it owns.
class FakeComponent : public ITranslatable {
 public:
  FakeComponent(std::wstring name, std::map<std::wstring, std::wstring> texts)
      : name_(std::move(name)), texts_(std::move(texts)) {}

  // The returned reference outlives later calls: growth of the vector moves the unique_ptrs, not
  // the components they point to.
  FakeComponent& Own(std::wstring name, std::map<std::wstring, std::wstring> texts) {
    owned_.push_back(std::make_unique<FakeComponent>(std::move(name), std::move(texts)));
    return *owned_.back();
  }
  void Disown(std::size_t index) { owned_.erase(owned_.begin() + static_cast<std::ptrdiff_t>(index)); }
  std::wstring& operator[](const std::wstring& property) { return texts_.at(property); }
  // Setting this component's caption shows it in mirror too, as an action's
  // caption shows in the menu items bound to it.
  void BindCaption(FakeComponent& mirror) { mirror_ = &mirror; }

  std::wstring ComponentName() const override { return name_; }
  std::vector<TextProperty> TranslatableTexts() override {
    std::vector<TextProperty> out;
    for (auto& [property, text] : texts_) {
      // The lambdas keep a pointer to the map's value, which stays put while the map lives; a
      // setter must not be called once its component is gone.
      std::wstring* value = &text;
      // Decided when the list is built: a BindCaption made later does not reach setters handed out
      // before it.
      const bool mirrored = property == L"Caption" && mirror_;
      out.push_back({property, [value] { return *value; }, [this, value, mirrored](const std::wstring& v) {
                       *value = v;
                       if (mirrored) (*mirror_)[L"Caption"] = v;
                     }});
    }
    return out;
  }
  std::vector<ITranslatable*> OwnedComponents() override {
    std::vector<ITranslatable*> out;
    for (auto& c : owned_) out.push_back(c.get());
    return out;
  }

 private:
  std::wstring name_;
  std::map<std::wstring, std::wstring> texts_;
  std::vector<std::unique_ptr<FakeComponent>> owned_;
  FakeComponent* mirror_ = nullptr;
};

const std::wstring kAddGerman = L"Neues Element hinzuf\u00fcgen";

class ComponentTranslation : public testing::Test {
 protected:
  ComponentTranslation() {
    tree_.Put(L"de", TestCatalogue(L"de.mo"));
    tree_.Put(L"en", TestCatalogue(L"en.mo"));
    InitTranslation(tree_.Folder(), L"de");
    window_ = std::make_unique<FakeComponent>(L"frmMain", std::map<std::wstring, std::wstring>{{L"Caption", L"Dorvane"}});
    action_ = &window_->Own(L"actNew", {{L"Caption", msg::AddNewItem}, {L"Hint", L""}});
    menu_ = &window_->Own(L"pmMenu", {});
    item_ = &menu_->Own(L"pmNew", {{L"Caption", msg::AddNewItem}});
    separator_ = &menu_->Own(L"pmSep", {{L"Caption", L"-"}});
    // Items made at run time carry no names.
    yes_ = &menu_->Own(L"", {{L"Caption", msg::Yes}});
    // A second nameless child of the same parent, so names cannot tell Yes from No.
    no_ = &menu_->Own(L"", {{L"Caption", msg::No}});
    edit_ = &window_->Own(L"ledTitle", {{L"LabelCaption", L"January"}, {L"Hint", L"File"}});
    // Setting the action's caption turns the item German too, perhaps before the item's own msgid
    // has been read; ExpectEnglish checks that the item still finds its way back.
    action_->BindCaption(*item_);
  }
  ~ComponentTranslation() override {
    // Has to run while window_ still exists; the members are destroyed only after this body.
    ForgetComponent(*window_);
  }

  void ExpectGerman() {
    EXPECT_EQ((*window_)[L"Caption"], L"Dorvane");
    EXPECT_EQ((*action_)[L"Caption"], kAddGerman);
    EXPECT_EQ((*action_)[L"Hint"], L"");
    EXPECT_EQ((*item_)[L"Caption"], kAddGerman);
    EXPECT_EQ((*separator_)[L"Caption"], L"-");
    EXPECT_EQ((*yes_)[L"Caption"], L"Ja");
    EXPECT_EQ((*no_)[L"Caption"], L"Nein");
    EXPECT_EQ((*edit_)[L"LabelCaption"], L"Januar");
    EXPECT_EQ((*edit_)[L"Hint"], L"Datei");
  }
  void ExpectEnglish() {
    EXPECT_EQ((*action_)[L"Caption"], msg::AddNewItem);
    EXPECT_EQ((*item_)[L"Caption"], msg::AddNewItem);
    EXPECT_EQ((*separator_)[L"Caption"], L"-");
    EXPECT_EQ((*yes_)[L"Caption"], msg::Yes);
    EXPECT_EQ((*no_)[L"Caption"], msg::No);
    EXPECT_EQ((*edit_)[L"LabelCaption"], L"January");
    EXPECT_EQ((*edit_)[L"Hint"], L"File");
  }

  // Declared first and so destroyed last, after the window and the locale tree.
  test::TranslationReset reset_;
  test::LocaleTree tree_;
  std::unique_ptr<FakeComponent> window_;
  FakeComponent *action_, *menu_, *item_, *separator_, *yes_, *no_, *edit_;
};

TEST_F(ComponentTranslation, TranslatesEveryTextOnceAndBackOnEverySwitch) {
  TranslateComponent(*window_);
  ExpectGerman();

  SwitchLanguage(L"en");
  RetranslateComponent(*window_);
  ExpectEnglish();

  // Retranslation has to start from the remembered msgid: looking up the shown text would search
  // for "January" only by luck, and for "Januar" after a German round.
  SwitchLanguage(L"de");
  RetranslateComponent(*window_);
  ExpectGerman();
}

TEST_F(ComponentTranslation, RetranslatesOnlyWhenTheLanguageChanged) {
  TranslateComponent(*window_);
  (*edit_)[L"Hint"] = L"set by the program";
  RetranslateComponent(*window_);
  EXPECT_EQ((*edit_)[L"Hint"], L"set by the program");

  SwitchLanguage(L"en");
  RetranslateComponent(*window_);
  EXPECT_EQ((*edit_)[L"Hint"], L"File");
}

TEST_F(ComponentTranslation, RetranslationNeedsAnEarlierTranslation) {
  SwitchLanguage(L"en");
  RetranslateComponent(*window_);
  ExpectEnglish();
  // English looks the same as untranslated, so it takes this switch to German to show that nothing
  // was remembered.
  SwitchLanguage(L"de");
  RetranslateComponent(*window_);
  ExpectEnglish();
}

// Components built after the translation (the language menu) keep their texts;
// components gone since then are skipped.
TEST_F(ComponentTranslation, RetranslationTouchesOnlyWhatWasRemembered) {
  TranslateComponent(*window_);
  FakeComponent& languageItem = window_->Own(L"", {{L"Caption", msg::Yes}});
  FakeComponent& laterYes = menu_->Own(L"", {{L"Caption", msg::Yes}});
  // The window owns actNew, pmMenu, ledTitle and the new item at 0 to 3, so index 2 is ledTitle.
  window_->Disown(2);  // ledTitle
  edit_ = nullptr;
  // German comes last because in English a wrongly remembered item would still read msg::Yes.
  for (const wchar_t* language : {L"en", L"de"}) {
    SwitchLanguage(language);
    RetranslateComponent(*window_);
  }
  EXPECT_EQ(languageItem[L"Caption"], msg::Yes);
  EXPECT_EQ(laterYes[L"Caption"], msg::Yes);
  EXPECT_EQ((*action_)[L"Caption"], kAddGerman);
  EXPECT_EQ((*yes_)[L"Caption"], L"Ja");
  EXPECT_EQ((*no_)[L"Caption"], L"Nein");
}

}  // namespace
}  // namespace dorvane
