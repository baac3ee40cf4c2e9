// The popup's context menu on a real GTK display: its items and their
// states as the presenter gives them, and each kind of command reaching the
// presenter from the widget (removal, separators, a new launcher, the file
// location, the launcher's icon, a Ctrl+drag, a language).
#include "PopupFixture.h"

namespace dorvane {
namespace {

using namespace gtktest;

TEST_F(MenuTest, ItemsAndTheirStatesFollowTheRowTheMenuIsFor) {
  OpenSample();
  ShowAndWait();
  const std::vector<std::string> captions = {"Add new item",      "New like this",         "Add Separator",
                                             "Edit item",         "Open file location",    "Remove item",
                                             "Make new launcher", "Change launcher icon...", "Select language",
                                             "Getting Help"};
  struct Case {
    const char* how;
    int row;
    std::vector<bool> sensitive;
  };
  // Without catalogues in this run the language submenu is empty and off.
  // Only an entry whose file is there has a location to open.
  const Case cases[] = {
      {"Shift+F10 on an entry whose file is gone", 1, {true, true, true, true, false, true, true, true, false, true}},
      {"right click on a separator", 2, {true, false, true, false, false, true, true, true, false, true}},
      {"the Menu key on a folder", 3, {true, true, true, true, true, true, true, true, false, true}},
      {"the Menu key on a web address", 4, {true, true, true, true, false, true, true, true, false, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    if (c.row == 2) {
      Pointer(GDK_BUTTON_PRESS, c.row, 3);
      Pointer(GDK_BUTTON_RELEASE, c.row, 3);
    } else {
      popup->Select(c.row);
      Key(c.row == 1 ? GDK_KEY_F10 : GDK_KEY_Menu, c.row == 1 ? GDK_SHIFT_MASK : GdkModifierType(0));
    }
    ASSERT_NE(popup->Menu(), nullptr);
    EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(popup->Menu())));
    // The right click took the selection to the row under the pointer.
    EXPECT_EQ(popup->Selected(), c.row);
    std::vector<TMenuItemState> expected;
    for (std::size_t i = 0; i < captions.size(); ++i) expected.push_back({captions[i], c.sensitive[i]});
    EXPECT_EQ(ItemsOf(popup->Menu()), expected);
    gtk_menu_popdown(popup->Menu());
    Settle();
  }
  // Help shows its key, F1.
  GtkWidget* help = gtk_bin_get_child(GTK_BIN(ItemOf(popup->Menu(), "Getting Help")));
  guint key = 0;
  GdkModifierType mods{};
  gtk_accel_label_get_accel(GTK_ACCEL_LABEL(help), &key, &mods);
  EXPECT_EQ(key, static_cast<guint>(GDK_KEY_F1));
  EXPECT_FALSE(popup->IsClosed());
  EXPECT_TRUE(services.launched.empty());
}

TEST_F(MenuTest, ThePlaceholderOffersOnlyWhatNeedsNoEntry) {
  Open(dir.File(L"empty.dvx"));
  ShowAndWait();
  Key(GDK_KEY_Menu);
  ASSERT_NE(popup->Menu(), nullptr);
  const std::vector<TMenuItemState> expected = {
      {"Add new item", true},         {"New like this", false},          {"Add Separator", false},
      {"Edit item", false},           {"Open file location", false},     {"Remove item", false},
      {"Make new launcher", true},    {"Change launcher icon...", true}, {"Select language", false},
      {"Getting Help", true}};
  EXPECT_EQ(ItemsOf(popup->Menu()), expected);
}

TEST_F(MenuTest, RemovalAsksFirstAndRemovesOnlyOnYes) {
  OpenSample();
  ShowAndWait();
  const std::wstring file = dir.File(L"sample.dvx");
  popup->Select(1);
  Key(GDK_KEY_Menu);
  services.answer = false;
  Choose("Remove item");
  ASSERT_EQ(services.questions.size(), 1u);
  EXPECT_EQ(services.questions[0], "Confirm removal|Remove \"Bravo\" from the launcher?");
  EXPECT_EQ(model.RowCount(), 5);
  EXPECT_EQ(TitlesInFile(file), (std::vector<std::wstring>{L"Alpha editor", L"Bravo", L"-", L"Charlie", L"Bravissimo"}));

  Key(GDK_KEY_Menu);
  services.answer = true;
  Choose("Remove item");
  ASSERT_EQ(services.questions.size(), 2u);
  EXPECT_EQ(TitlesInFile(file), (std::vector<std::wstring>{L"Alpha editor", L"-", L"Charlie", L"Bravissimo"}));
  EXPECT_EQ(RowNames(*popup, model.RowCount()),
            (std::vector<std::string>{"Alpha editor", "Separator", "Charlie", "Bravissimo"}));
  // The keyboard goes on near where the removed entry was, never on the separator.
  EXPECT_EQ(popup->Selected(), 2);

  // A separator is named for what it is.
  Pointer(GDK_BUTTON_PRESS, 1, 3);
  Pointer(GDK_BUTTON_RELEASE, 1, 3);
  Choose("Remove item");
  ASSERT_EQ(services.questions.size(), 3u);
  EXPECT_EQ(services.questions[2], "Confirm removal|Remove \"Separator\" from the launcher?");
  EXPECT_EQ(TitlesInFile(file), (std::vector<std::wstring>{L"Alpha editor", L"Charlie", L"Bravissimo"}));
  EXPECT_EQ(RowNames(*popup, model.RowCount()), (std::vector<std::string>{"Alpha editor", "Charlie", "Bravissimo"}));
  EXPECT_TRUE(services.errors.empty());
  EXPECT_FALSE(popup->IsClosed());
}

TEST_F(MenuTest, ASeparatorGoesUnderTheEntryAndAFailedSaveIsTold) {
  OpenSample();
  ShowAndWait();
  const std::wstring file = dir.File(L"sample.dvx");
  popup->Select(3);
  Key(GDK_KEY_Menu);
  Choose("Add Separator");
  EXPECT_EQ(TitlesInFile(file),
            (std::vector<std::wstring>{L"Alpha editor", L"Bravo", L"-", L"Charlie", L"-", L"Bravissimo"}));
  EXPECT_EQ(RowNames(*popup, model.RowCount()),
            (std::vector<std::string>{"Alpha editor", "Bravo", "Separator", "Charlie", "Separator", "Bravissimo"}));
  EXPECT_EQ(popup->Selected(), 3);
  EXPECT_TRUE(services.errors.empty());

  // The file cannot be replaced: the user is told why, and the list is the file's.
  TakeFolderAway();
  popup->Select(0);
  Key(GDK_KEY_Menu);
  Choose("Add Separator");
  BringFolderBack();
  ASSERT_EQ(services.errors.size(), 1u);
  EXPECT_EQ(services.errors[0].rfind("The launcher file could not be saved.\n", 0), 0u) << services.errors[0];
  EXPECT_GT(services.errors[0].size(), std::string("The launcher file could not be saved.\n").size());
  EXPECT_EQ(TitlesInFile(file),
            (std::vector<std::wstring>{L"Alpha editor", L"Bravo", L"-", L"Charlie", L"-", L"Bravissimo"}));
  EXPECT_EQ(model.RowCount(), 6);
  EXPECT_FALSE(popup->IsClosed());
}

// The prompt opens in the user's data folder, where the default launcher
// lives; the new launcher gets its desktop entries, the user is told, and
// the popup closes: the new launcher starts from its own entry.
TEST_F(MenuTest, MakeNewLauncherSwitchesToTheNewFile) {
  OpenSample();
  ShowAndWait();
  const std::string made = ToUtf8(dir.File(L"second"));
  services.chosen = {made};
  Key(GDK_KEY_Menu);
  Choose("Make new launcher");
  ASSERT_EQ(services.prompts.size(), 1u);
  EXPECT_EQ(services.prompts[0].kind, TFileQuestion::Kind::SaveFile);
  EXPECT_EQ(services.prompts[0].title, "Type file name");
  EXPECT_EQ(services.prompts[0].filter, "Launcher config|*.dvx");
  EXPECT_EQ(services.prompts[0].folder, gtktest::DesktopFolder() + "/data/");
  EXPECT_EQ(model.FileName(), dir.File(L"second.dvx"));
  EXPECT_TRUE(g_file_test((made + ".dvx").c_str(), G_FILE_TEST_EXISTS));
  EXPECT_TRUE(services.errors.empty());
  EXPECT_EQ(services.entries, (std::vector<std::wstring>{dir.File(L"second.dvx")}));
  // A new launcher has no icon of its own: its entries show the program's.
  EXPECT_EQ(services.entryIcons, (std::vector<std::vector<std::uint8_t>>{{}}));
  ASSERT_EQ(services.informed.size(), 1u);
  EXPECT_EQ(services.informed[0].substr(0, 21), "New shortcut created|");
  EXPECT_NE(services.informed[0].find("applications menu"), std::string::npos);
  EXPECT_TRUE(popup->IsClosed());
}

// Made again for a launcher file that has its own icon (the user lost its
// entry, or brought the file from another machine): its entries show it.
TEST_F(MenuTest, MakeNewLauncherOnALauncherWithAnIconGivesItsEntriesThatIcon) {
  const std::wstring pictured = dir.File(L"pictured.dvx");
  const std::vector<std::uint8_t> icon = DibIco(0, 0, 0xff);
  {
    TLauncherModel other;
    other.Open(pictured, 40);
    ASSERT_TRUE(other.StoreLauncherIcon(icon).done());
  }
  OpenSample();
  ShowAndWait();
  services.chosen = {ToUtf8(pictured)};
  Key(GDK_KEY_Menu);
  Choose("Make new launcher");
  EXPECT_TRUE(services.errors.empty());
  EXPECT_EQ(services.entries, (std::vector<std::wstring>{pictured}));
  EXPECT_EQ(services.entryIcons, (std::vector<std::vector<std::uint8_t>>{icon}));
}

TEST_F(MenuTest, ANewLauncherWhoseDesktopEntryFailsIsNotAnnounced) {
  OpenSample();
  ShowAndWait();
  const std::wstring shown = model.FileName();
  services.chosen = {ToUtf8(dir.File(L"third.dvx"))};
  services.entriesFail = true;
  Key(GDK_KEY_Menu);
  Choose("Make new launcher");
  ASSERT_EQ(services.entries.size(), 1u);
  EXPECT_TRUE(services.informed.empty());
  ASSERT_EQ(services.errors.size(), 1u);
  EXPECT_EQ(services.errors[0], "The new launcher's desktop entry could not be written.\nRead-only file system");
  // The list stays on the launcher it showed.
  EXPECT_EQ(model.FileName(), shown);
  EXPECT_EQ(RowNames(*popup, 2), (std::vector<std::string>{"Alpha editor", "Bravo"}));
  EXPECT_FALSE(popup->IsClosed());
}

// The file shown selected in its folder; where the file manager cannot,
// its folder opened; where neither works, the user is told and the list stays.
TEST_F(MenuTest, OpenFileLocationShowsTheEntrysFileInItsFolderAndCloses) {
  OpenSample();
  ShowAndWait();
  const std::string parent = dir.path().parent_path().string();
  services.showFails = true;
  services.fail = true;
  popup->Select(3);
  Key(GDK_KEY_Menu);
  Choose("Open file location");
  EXPECT_EQ(services.shown, (std::vector<std::wstring>{FromUtf8(dir.path().string())}));
  ASSERT_EQ(services.documents.size(), 1u);
  EXPECT_EQ(ToUtf8(services.documents[0]).substr(0, parent.size()), parent);
  EXPECT_EQ(services.errors, (std::vector<std::string>{"The entry's folder could not be opened.\nNo file manager answered"}));
  EXPECT_FALSE(popup->IsClosed());
  EXPECT_EQ(popup->Selected(), 3);

  services.fail = false;
  Key(GDK_KEY_Menu);
  Choose("Open file location");
  EXPECT_EQ(services.shown.size(), 2u);
  EXPECT_EQ(services.documents.size(), 2u);
  EXPECT_EQ(services.errors.size(), 1u);
  EXPECT_TRUE(popup->IsClosed());
  EXPECT_TRUE(services.launched.empty());
}

TEST_F(MenuTest, ChangeLauncherIconStoresOneImageAndGivesItToTheDesktop) {
  OpenSample();
  ShowAndWait();
  const std::wstring launcher = dir.File(L"sample.dvx");
  // An icon file that holds no image changes nothing.
  services.chosen = {WriteFile(L"broken.ico", {0, 0, 1, 0, 1, 0, 9, 9})};
  Key(GDK_KEY_Menu);
  Choose("Change launcher icon...");
  ASSERT_EQ(services.prompts.size(), 1u);
  EXPECT_EQ(services.prompts[0].kind, TFileQuestion::Kind::OpenFile);
  EXPECT_EQ(services.prompts[0].title, "Select Icon");
  EXPECT_EQ(services.errors,
            (std::vector<std::string>{"The launcher icon was not changed.\nNo image could be read from " +
                                      ToUtf8(dir.File(L"broken.ico")) + "."}));
  EXPECT_TRUE(model.LauncherIcon().empty());
  EXPECT_TRUE(services.iconFiles.empty());

  // A picture: stored in the launcher as one 32-bit image of its own size,
  // on the run's windows, and handed on for the desktop.
  services.errors.clear();
  services.chosen.push_back(WriteFile(L"green.png", SolidPng(48, 0x00ff00ff)));
  Key(GDK_KEY_Menu);
  Choose("Change launcher icon...");
  EXPECT_TRUE(services.errors.empty());
  const std::vector<std::uint8_t> stored = model.LauncherIcon();
  ASSERT_GE(stored.size(), 22u);
  EXPECT_EQ(stored[4], 1);   // one image
  EXPECT_EQ(stored[6], 48);  // 48 pixels wide
  EXPECT_EQ(stored[12], 32);  // of 32 bits
  TLauncherModel reader;
  reader.Open(launcher, 40);
  EXPECT_EQ(reader.LauncherIcon(), stored);
  GList* icons = gtk_window_get_default_icon_list();
  EXPECT_NE(icons, nullptr);
  g_list_free(icons);
  ASSERT_EQ(services.iconFiles.size(), 1u);
  EXPECT_EQ(services.iconFiles[0].first, launcher);
  EXPECT_EQ(services.iconFiles[0].second, stored);
  // The entries get the icon file just written.
  EXPECT_EQ(services.iconsGiven,
            (std::vector<std::pair<std::wstring, std::wstring>>{{launcher, L"/icons/launcher.png"}}));
  EXPECT_FALSE(popup->IsClosed());

  // An icon file the desktop cannot get is told; the stored icon stays.
  services.iconFileFails = true;
  services.chosen.push_back(WriteFile(L"red.png", SolidPng(32, 0xff0000ff)));
  Key(GDK_KEY_Menu);
  Choose("Change launcher icon...");
  EXPECT_EQ(services.errors,
            (std::vector<std::string>{"The launcher icon is stored, but its icon file could not be written.\nDisk full"}));
  EXPECT_EQ(model.LauncherIcon()[6], 32);
  EXPECT_EQ(services.iconsGiven.size(), 1u);
}

// A Ctrl+drag moves an entry to the row it is dropped on; a plain click
// still launches, and a separator is not taken up.
TEST_F(MenuTest, CtrlDragMovesAnEntryToTheRowItIsDroppedOn) {
  OpenSample();
  ShowAndWait();
  const std::wstring file = dir.File(L"sample.dvx");
  Pointer(GDK_MOTION_NOTIFY, 0);
  Pointer(GDK_BUTTON_PRESS, 0, 1, GDK_CONTROL_MASK);
  Pointer(GDK_MOTION_NOTIFY, 2, 0, GDK_CONTROL_MASK | GDK_BUTTON1_MASK);
  EXPECT_EQ(popup->Selected(), 2);  // over the separator, shown where it would land
  Pointer(GDK_MOTION_NOTIFY, 3, 0, GDK_CONTROL_MASK | GDK_BUTTON1_MASK);
  Pointer(GDK_BUTTON_RELEASE, 3, 1, GDK_CONTROL_MASK);
  EXPECT_TRUE(services.launched.empty());
  EXPECT_EQ(TitlesInFile(file), (std::vector<std::wstring>{L"Bravo", L"-", L"Charlie", L"Alpha editor", L"Bravissimo"}));
  EXPECT_EQ(RowNames(*popup, model.RowCount()),
            (std::vector<std::string>{"Bravo", "Separator", "Charlie", "Alpha editor", "Bravissimo"}));
  EXPECT_EQ(popup->Selected(), 3);
  // A separator stays where it is.
  Pointer(GDK_BUTTON_PRESS, 1, 1, GDK_CONTROL_MASK);
  Pointer(GDK_BUTTON_RELEASE, 4, 1, GDK_CONTROL_MASK);
  EXPECT_EQ(TitlesInFile(file), (std::vector<std::wstring>{L"Bravo", L"-", L"Charlie", L"Alpha editor", L"Bravissimo"}));
  EXPECT_TRUE(services.launched.empty());
  EXPECT_FALSE(popup->IsClosed());
}

// The items of a menu shown marked.
std::vector<std::string> MarkedIn(GtkMenu* menu) {
  std::vector<std::string> marked;
  GList* children = gtk_container_get_children(GTK_CONTAINER(menu));
  for (GList* c = children; c; c = c->next)
    if (GTK_IS_CHECK_MENU_ITEM(c->data) && gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(c->data)))
      marked.push_back(gtk_menu_item_get_label(GTK_MENU_ITEM(c->data)));
  g_list_free(children);
  return marked;
}

TEST_F(MenuTest, TheLanguageMenuStoresTheChoiceAndCloses) {
  // The other tests read the message IDs as they are written.
  struct TEnglishAfter {
    ~TEnglishAfter() { InitTranslation(L"", L"en"); }
  } englishAfter;
  InitTranslation(FolderOf(ExecutablePath()) + L"locale", L"en");
  OpenSample();
  ShowAndWait();
  Key(GDK_KEY_Menu);
  GtkMenuItem* languages = ItemOf(popup->Menu(), "Select language");
  ASSERT_NE(languages, nullptr);
  GtkMenu* submenu = GTK_MENU(gtk_menu_item_get_submenu(languages));
  ASSERT_NE(submenu, nullptr);
  GtkMenuItem* english = ItemOf(submenu, "en");
  GtkMenuItem* german = ItemOf(submenu, "de");
  ASSERT_NE(english, nullptr);
  ASSERT_NE(german, nullptr);
  // The language in use is marked, and it alone.
  EXPECT_TRUE(gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(english)));
  EXPECT_FALSE(gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(german)));
  EXPECT_EQ(MarkedIn(submenu), (std::vector<std::string>{"en"}));
  // A language in use that none of the listed codes spells: none is marked.
  gtk_menu_popdown(popup->Menu());
  SwitchLanguage(L"eo");
  Key(GDK_KEY_Menu);
  submenu = GTK_MENU(gtk_menu_item_get_submenu(ItemOf(popup->Menu(), "Select language")));
  EXPECT_EQ(MarkedIn(submenu), (std::vector<std::string>{}));
  german = ItemOf(submenu, "de");
  ASSERT_NE(german, nullptr);
  gtk_menu_popdown(popup->Menu());
  gtk_menu_item_activate(german);
  Settle();
  // Stored, and the popup closes: the next start opens in German.
  EXPECT_EQ(CurrentLanguage(), L"de");
  EXPECT_TRUE(popup->IsClosed());
  EXPECT_TRUE(services.errors.empty());
  InitTranslation(FolderOf(ExecutablePath()) + L"locale", L"en");
  TLauncherModel reader;
  reader.Open(dir.File(L"sample.dvx"), 40);
  EXPECT_EQ(CurrentLanguage(), L"de");
}

}  // namespace
}  // namespace dorvane
