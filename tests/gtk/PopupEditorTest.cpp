// The entry editor on a real GTK display: the fields it is given, its
// buttons and keys reaching the presenter, what it shows of a chosen file
// or icon; and files dropped on the list.
#include "PopupFixture.h"

namespace dorvane {
namespace {

using namespace gtktest;

TEST_F(EditorTest, ANewEntryIsSavedWithItsIconAndSelected) {
  closeOnFocusLoss = true;
  OpenSample();
  ShowAndWait();
  ASSERT_TRUE(WaitFor([this] { return gtk_window_is_active(popup->Window()) != FALSE; }));
  TEditor& editor = OpenEditor("Add new item");
  EXPECT_STREQ(gtk_window_get_title(editor.Window()), "Add new item");
  EXPECT_EQ(TextOf(editor.TitleField()), "");
  // The editor takes the focus; the popup stays for it.
  ASSERT_TRUE(WaitFor([&editor] { return gtk_window_is_active(editor.Window()) != FALSE; }));
  Settle();
  EXPECT_FALSE(popup->IsClosed());

  Type(editor.TitleField(), "Delta");
  Type(editor.LaunchField(), "/usr/bin/delta");
  Type(editor.FolderField(), "/tmp");
  // The icon prompt: a PNG picture becomes a one-image 32-bit icon.
  services.chosen = {WriteFile(L"blue.png", SolidPng(48, 0x0000ffff))};
  gtk_button_clicked(editor.IconButton());
  ASSERT_EQ(services.prompts.size(), 1u);
  EXPECT_EQ(services.prompts[0].title, "Select Icon");
  EXPECT_EQ(services.prompts[0].folder, "/tmp");
  ASSERT_GE(editor.Icon().size(), 22u);
  EXPECT_EQ(std::vector<std::uint8_t>(editor.Icon().begin(), editor.Icon().begin() + 6),
            (std::vector<std::uint8_t>{0, 0, 1, 0, 1, 0}));
  EXPECT_EQ(editor.Icon()[12], 32);  // bits per pixel
  gtk_dialog_response(GTK_DIALOG(editor.Window()), GTK_RESPONSE_OK);
  Settle();

  EXPECT_EQ(popup->Editor(), nullptr);
  EXPECT_FALSE(popup->IsClosed());
  EXPECT_TRUE(services.errors.empty());
  const std::wstring file = dir.File(L"sample.dvx");
  EXPECT_EQ(TitlesInFile(file),
            (std::vector<std::wstring>{L"Alpha editor", L"Bravo", L"-", L"Charlie", L"Bravissimo", L"Delta"}));
  EXPECT_EQ(popup->Selected(), 5);
  EXPECT_EQ(NameOf(*popup, 5), "Delta");
  // Its icon, once its row is drawn.
  ASSERT_TRUE(WaitFor([this] { return popup->Rows().Icon(5) != nullptr; }));
  EXPECT_EQ(CentreColour(*popup, 5), 0x0000ff);
  TLauncherModel reader;
  reader.Open(file, 40);
  reader.Refresh(L"");
  const TClick click = reader.Click(5);
  EXPECT_EQ(click.command.CommandLine, L"/usr/bin/delta");
  EXPECT_EQ(click.command.WorkingDir, L"/tmp");
  EXPECT_FALSE(reader.IconAt(5).empty());
}

// Esc in the editor is its Cancel: nothing is written and the popup closes,
// editor and all.
TEST_F(EditorTest, EditingShowsTheEntryAndCancelClosesWritingNothing) {
  OpenSample();
  ShowAndWait();
  TEditor& editor = OpenEditor("Edit item");
  EXPECT_STREQ(gtk_window_get_title(editor.Window()), "Edit item");
  EXPECT_EQ(TextOf(editor.TitleField()), "Alpha editor");
  EXPECT_EQ(TextOf(editor.LaunchField()), "/usr/bin/alpha");
  EXPECT_EQ(TextOf(editor.ParametersField()), "--new 'a b'");
  EXPECT_EQ(TextOf(editor.FolderField()), "/srv");
  Type(editor.TitleField(), "Changed");
  GtkWindow* window = editor.Window();
  Key(GDK_KEY_Escape, GdkModifierType(0), window);
  EXPECT_EQ(popup->Editor(), nullptr);
  EXPECT_EQ(model.Mode(), TMode::List);
  EXPECT_EQ(TitlesInFile(dir.File(L"sample.dvx"))[0], L"Alpha editor");
  EXPECT_TRUE(popup->IsClosed());
  EXPECT_EQ(closedCalls, 1);
}

// The Cancel button does as Esc does.
TEST_F(EditorTest, CancelClosesThePopup) {
  OpenSample();
  ShowAndWait();
  TEditor& editor = OpenEditor("Add new item");
  Type(editor.LaunchField(), "/usr/bin/delta");
  gtk_dialog_response(GTK_DIALOG(editor.Window()), GTK_RESPONSE_CANCEL);
  Settle();
  EXPECT_TRUE(popup->IsClosed());
  EXPECT_EQ(TitlesInFile(dir.File(L"sample.dvx")).size(), 5u);
}

TEST_F(EditorTest, ABlankLaunchFieldIsRefusedThereAndAFailedSaveKeepsTheEditor) {
  OpenSample();
  ShowAndWait();
  TEditor& editor = OpenEditor("Add new item");
  Type(editor.TitleField(), "Echo");
  Type(editor.ParametersField(), "-v");
  gtk_dialog_response(GTK_DIALOG(editor.Window()), GTK_RESPONSE_OK);
  Settle();
  ASSERT_EQ(popup->Editor(), &editor);
  EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(editor.Note())));
  EXPECT_STREQ(gtk_label_get_text(editor.Note()),
               "Enter the file, program or folder to open in \"Open/Launch file\", or choose it with \"...\".");
  EXPECT_TRUE(gtk_widget_is_focus(GTK_WIDGET(editor.LaunchField())));
  EXPECT_EQ(TextOf(editor.TitleField()), "Echo");
  EXPECT_EQ(TextOf(editor.ParametersField()), "-v");
  EXPECT_TRUE(services.errors.empty());

  // The file cannot be replaced: the reason is told and the editor stays with its text.
  Type(editor.LaunchField(), "/usr/bin/echo");
  TakeFolderAway();
  gtk_dialog_response(GTK_DIALOG(editor.Window()), GTK_RESPONSE_OK);
  Settle();
  BringFolderBack();
  ASSERT_EQ(services.errors.size(), 1u);
  EXPECT_EQ(services.errors[0].rfind("The launcher file could not be saved.\n", 0), 0u) << services.errors[0];
  EXPECT_EQ(services.errorParent, editor.Window());
  ASSERT_EQ(popup->Editor(), &editor);
  EXPECT_EQ(TextOf(editor.TitleField()), "Echo");
  EXPECT_EQ(TextOf(editor.LaunchField()), "/usr/bin/echo");
  EXPECT_EQ(TitlesInFile(dir.File(L"sample.dvx")).size(), 5u);

  // Once the file can be written, the same editor saves.
  gtk_dialog_response(GTK_DIALOG(editor.Window()), GTK_RESPONSE_OK);
  Settle();
  EXPECT_EQ(popup->Editor(), nullptr);
  EXPECT_EQ(TitlesInFile(dir.File(L"sample.dvx")).back(), L"Echo");
}

// Ctrl+O and the "..." buttons reach the presenter with their field: the
// launch file fills the entry (its name the title, its folder the working
// folder where none is typed), anywhere else the file is added to the
// parameters, and the folder's "..." asks for a folder.
TEST_F(EditorTest, ChosenFilesGoToTheLaunchFieldOrAreAddedToTheParameters) {
  OpenSample();
  ShowAndWait();
  TEditor& editor = OpenEditor("Add new item");
  Type(editor.TitleField(), "Typed");
  services.chosen = {"/opt/tools/run", "/home/u/my notes.txt", "/home/u/b.txt", "/home/u/c d.txt", "/srv/work"};
  gtk_widget_grab_focus(GTK_WIDGET(editor.LaunchField()));
  Key(GDK_KEY_o, GDK_CONTROL_MASK, editor.Window());
  EXPECT_EQ(TextOf(editor.LaunchField()), "/opt/tools/run");
  EXPECT_EQ(TextOf(editor.FolderField()), "/opt/tools");
  EXPECT_EQ(TextOf(editor.TitleField()), "run");
  // Ctrl+O in the title, and the parameters' "...": the file added at their
  // end, quoted when it holds a blank.
  Type(editor.ParametersField(), "--open");
  gtk_widget_grab_focus(GTK_WIDGET(editor.TitleField()));
  Key(GDK_KEY_o, GDK_CONTROL_MASK, editor.Window());
  EXPECT_EQ(TextOf(editor.ParametersField()), "--open \"/home/u/my notes.txt\"");
  gtk_button_clicked(editor.BrowseButton(TEditorField::Parameters));
  EXPECT_EQ(TextOf(editor.ParametersField()), "--open \"/home/u/my notes.txt\" /home/u/b.txt");
  // Typing goes on after what the prompt put in.
  EXPECT_TRUE(gtk_widget_is_focus(GTK_WIDGET(editor.ParametersField())));
  gtk_button_clicked(editor.BrowseButton(TEditorField::Parameters));
  EXPECT_EQ(TextOf(editor.ParametersField()), "--open \"/home/u/my notes.txt\" /home/u/b.txt \"/home/u/c d.txt\"");
  gtk_button_clicked(editor.BrowseButton(TEditorField::Folder));
  EXPECT_EQ(TextOf(editor.FolderField()), "/srv/work");
  // The prompts open on the working folder typed so far.
  ASSERT_EQ(services.prompts.size(), 5u);
  EXPECT_EQ(services.prompts[0].folder, "");
  EXPECT_EQ(services.prompts[1].folder, "/opt/tools");
  EXPECT_EQ(services.prompts[4].kind, TFileQuestion::Kind::Folder);
  // A cancelled prompt changes nothing.
  gtk_button_clicked(editor.BrowseButton(TEditorField::Parameters));
  EXPECT_EQ(TextOf(editor.ParametersField()), "--open \"/home/u/my notes.txt\" /home/u/b.txt \"/home/u/c d.txt\"");
  EXPECT_EQ(services.prompts.size(), 6u);
}

// A launch file chosen in the editor brings its name and icon: an
// application's entry its own name and icon; any other file its file name
// and no stored icon, the icon box showing the theme's icon for it as the
// list will; nothing of an earlier file's title or icon stays.
TEST_F(EditorTest, AChosenLaunchFileBringsItsIconAndAnApplicationsName) {
  OpenSample();
  ShowAndWait();
  const std::string blue = WriteFile(L"blue.png", SolidPng(48, 0x0000ffff));
  const std::string app = WriteFile(L"marker.desktop", {});
  const std::string text = "[Desktop Entry]\nType=Application\nName=Marker\nExec=true\nIcon=" + blue + "\n";
  ASSERT_TRUE(g_file_set_contents(app.c_str(), text.c_str(), -1, nullptr));
  const std::string notes = WriteFile(L"notes.txt", {'x'});
  TEditor& editor = OpenEditor("Add new item");
  GtkImage* shown = GTK_IMAGE(gtk_bin_get_child(GTK_BIN(editor.IconButton())));
  EXPECT_EQ(gtk_image_get_storage_type(shown), GTK_IMAGE_EMPTY);

  services.chosen = {app, notes};
  gtk_widget_grab_focus(GTK_WIDGET(editor.LaunchField()));
  Key(GDK_KEY_o, GDK_CONTROL_MASK, editor.Window());
  EXPECT_EQ(TextOf(editor.LaunchField()), app);
  EXPECT_EQ(TextOf(editor.TitleField()), "Marker");
  // The entry's own icon, blue.
  TRef<GdkPixbuf> image = PixbufFromIco(editor.Icon(), 32);
  ASSERT_TRUE(image);
  const guchar* centre = gdk_pixbuf_get_pixels(image.get()) + 16 * gdk_pixbuf_get_rowstride(image.get()) +
                         16 * gdk_pixbuf_get_n_channels(image.get());
  EXPECT_EQ((std::vector<int>{centre[0], centre[1], centre[2]}), (std::vector<int>{0, 0, 255}));
  EXPECT_EQ(gtk_image_get_storage_type(shown), GTK_IMAGE_SURFACE);

  Key(GDK_KEY_o, GDK_CONTROL_MASK, editor.Window());
  EXPECT_EQ(TextOf(editor.LaunchField()), notes);
  EXPECT_EQ(TextOf(editor.TitleField()), "notes.txt");
  EXPECT_TRUE(editor.Icon().empty());
  EXPECT_EQ(gtk_image_get_storage_type(shown), GTK_IMAGE_SURFACE);
  // A file that is not there has no icon to show.
  Type(editor.LaunchField(), ToUtf8(dir.File(L"gone.txt")).c_str());
  EXPECT_EQ(gtk_image_get_storage_type(shown), GTK_IMAGE_EMPTY);
}

// The icon prompt: an ICO file kept as it is, a picture (PNG, SVG) made
// into a one-image icon of its colours, any other file its themed icon, and
// a file that gives none leaves the icon the entry had.
TEST_F(EditorTest, TheIconPromptTakesIcoFilesPicturesAndOtherFilesIcons) {
  OpenSample();
  ShowAndWait();
  const std::vector<std::uint8_t> green = DibIco(0, 0xff, 0);
  const std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16'>"
                          "<rect width='16' height='16' fill='#0000ff'/></svg>";
  struct Case {
    const char* what;
    std::string file;
    long colour;  // at the centre of the icon the editor shows; -1: not checked
  };
  const Case cases[] = {
      {"an ICO file", WriteFile(L"green.ico", green), 0x00ff00},
      {"an SVG picture", WriteFile(L"blue.svg", std::vector<std::uint8_t>(svg.begin(), svg.end())), 0x0000ff},
      {"a PNG picture", WriteFile(L"red.png", SolidPng(300, 0xff0000ff)), 0xff0000},
      {"a text file, by its themed icon", WriteFile(L"notes.txt", {'x'}), -1},
  };
  TEditor& editor = OpenEditor("Edit item");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    services.chosen.push_back(c.file);
    gtk_button_clicked(editor.IconButton());
    const std::vector<std::uint8_t>& icon = editor.Icon();
    ASSERT_GE(icon.size(), 22u);
    if (c.file.ends_with(".ico")) {
      EXPECT_EQ(icon, green);
    } else {
      // One image, 32 bits deep.
      EXPECT_EQ(std::vector<std::uint8_t>(icon.begin(), icon.begin() + 6), (std::vector<std::uint8_t>{0, 0, 1, 0, 1, 0}));
      EXPECT_EQ(icon[12], 32);
    }
    if (c.colour >= 0) {
      TRef<GdkPixbuf> shown = PixbufFromIco(icon, 32);
      ASSERT_TRUE(shown);
      const guchar* p = gdk_pixbuf_get_pixels(shown.get()) + 16 * gdk_pixbuf_get_rowstride(shown.get()) +
                        16 * gdk_pixbuf_get_n_channels(shown.get());
      EXPECT_EQ((long{p[0]} << 16) | (long{p[1]} << 8) | long{p[2]}, c.colour);
    }
  }
  // A file that is gone gives no icon: the last one stays.
  const std::vector<std::uint8_t> before = editor.Icon();
  services.chosen.push_back(ToUtf8(dir.File(L"gone.png")));
  gtk_button_clicked(editor.IconButton());
  EXPECT_EQ(editor.Icon(), before);
  // Saved with the entry.
  gtk_dialog_response(GTK_DIALOG(editor.Window()), GTK_RESPONSE_OK);
  Settle();
  TLauncherModel reader;
  reader.Open(dir.File(L"sample.dvx"), 40);
  reader.Refresh(L"");
  EXPECT_EQ(reader.IconAt(0), before);
}

TEST_F(EditorTest, TheListWaitsWhileTheEditorIsOpen) {
  OpenSample();
  ShowAndWait();
  TEditor& editor = OpenEditor("Add new item");
  Click(3);
  Key(GDK_KEY_Return);
  Key(GDK_KEY_Escape);
  EXPECT_TRUE(services.launched.empty());
  EXPECT_FALSE(popup->IsClosed());
  EXPECT_EQ(popup->Editor(), &editor);
  // The model offers no list command meanwhile.
  Key(GDK_KEY_Menu, GdkModifierType(0), nullptr);
  Pointer(GDK_BUTTON_PRESS, 0, 3);
  Pointer(GDK_BUTTON_RELEASE, 0, 3);
  ASSERT_NE(popup->Menu(), nullptr);
  for (const TMenuItemState& item : ItemsOf(popup->Menu()))
    EXPECT_EQ(item.sensitive, item.caption == "Getting Help") << item.caption;
  gtk_menu_popdown(popup->Menu());
  Settle();
  // F1 in the editor opens the help, and the editor stays.
  Key(GDK_KEY_F1, GdkModifierType(0), editor.Window());
  EXPECT_EQ(services.documents.size(), 1u);
  EXPECT_EQ(popup->Editor(), &editor);
  EXPECT_FALSE(popup->IsClosed());
}

TEST_F(EditorTest, ThePlaceholderOpensTheEditor) {
  Open(dir.File(L"empty.dvx"));
  ShowAndWait();
  Key(GDK_KEY_Return);
  ASSERT_NE(popup->Editor(), nullptr);
  Type(popup->Editor()->TitleField(), "First");
  Type(popup->Editor()->LaunchField(), "/usr/bin/first");
  gtk_dialog_response(GTK_DIALOG(popup->Editor()->Window()), GTK_RESPONSE_OK);
  Settle();
  EXPECT_EQ(RowNames(*popup, model.RowCount()), (std::vector<std::string>{"First"}));
  EXPECT_EQ(popup->Selected(), 0);
}

// ---- files dropped on the list ----

TEST_F(EditorTest, DroppedFilesAndADesktopEntryBecomeEntries) {
  OpenSample();
  ShowAndWait();
  const std::string notes = WriteFile(L"notes.txt", {'x'});
  const std::string report = WriteFile(L"year report.pdf", {'%'});
  const std::string red = WriteFile(L"red.png", SolidPng(48, 0xff0000ff));
  const std::string app = ToUtf8(dir.File(L"calc.desktop"));
  const std::string desktop = "[Desktop Entry]\nType=Application\nName=Calculator\nName[de]=Rechner\nExec=true\nIcon=" + red + "\n";
  ASSERT_TRUE(g_file_set_contents(app.c_str(), desktop.c_str(), -1, nullptr));
  std::vector<std::string> uris;
  for (const std::string& path : {notes, report, app}) {
    gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    uris.push_back(uri);
    g_free(uri);
  }
  // The desktop entry's name in the user's language.
  const std::string language = g_getenv("LANGUAGE") ? g_getenv("LANGUAGE") : "";
  g_setenv("LANGUAGE", "de", TRUE);
  GtkSelectionData* data = UriListSelection(uris);
  ASSERT_NE(data, nullptr);
  g_signal_emit_by_name(popup->List(), "drag-data-received", nullptr, 10, 10, data, 0u, 0u);
  gtk_selection_data_free(data);
  Settle();
  if (language.empty()) g_unsetenv("LANGUAGE"); else g_setenv("LANGUAGE", language.c_str(), TRUE);

  const std::wstring file = dir.File(L"sample.dvx");
  EXPECT_EQ(TitlesInFile(file), (std::vector<std::wstring>{L"Alpha editor", L"Bravo", L"-", L"Charlie", L"Bravissimo",
                                                           L"notes.txt", L"year report.pdf", L"Rechner"}));
  EXPECT_EQ(RowNames(*popup, model.RowCount()).back(), "Rechner");
  EXPECT_EQ(popup->Selected(), 7);
  TLauncherModel reader;
  reader.Open(file, 40);
  reader.Refresh(L"");
  EXPECT_EQ(reader.Click(5).command.CommandLine, FromUtf8(notes));
  EXPECT_EQ(reader.Click(5).command.WorkingDir, dir.path().wstring());
  EXPECT_EQ(reader.Click(6).command.CommandLine, FromUtf8(report));
  EXPECT_EQ(reader.Click(7).command.CommandLine, FromUtf8(app));
  // The desktop entry's icon, stored: red.
  EXPECT_FALSE(reader.IconAt(7).empty());
  ASSERT_TRUE(WaitFor([this] { return popup->Rows().Icon(7) != nullptr; }));
  EXPECT_EQ(CentreColour(*popup, 7), 0xff0000);
  EXPECT_TRUE(services.errors.empty());
}

// A file dropped on the editor's launch field fills the entry as a chosen
// one does, rather than its URI typed into the field; the first of several.
TEST_F(EditorTest, AFileDroppedOnTheEditorFillsItAsAChosenOneDoes) {
  OpenSample();
  ShowAndWait();
  const std::string tool = WriteFile(L"tool.sh", {'#'});
  const std::string other = WriteFile(L"other.txt", {'x'});
  TEditor& editor = OpenEditor("Edit item");
  std::vector<std::string> uris;
  for (const std::string& path : {tool, other}) {
    gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    uris.push_back(uri);
    g_free(uri);
  }
  GtkSelectionData* data = UriListSelection(uris);
  ASSERT_NE(data, nullptr);
  g_signal_emit_by_name(editor.LaunchField(), "drag-data-received", nullptr, 10, 10, data, 0u, 0u);
  gtk_selection_data_free(data);
  Settle();
  EXPECT_EQ(TextOf(editor.LaunchField()), tool);
  EXPECT_EQ(TextOf(editor.TitleField()), "tool.sh");
  // The working folder typed stays; the entry's stored icon goes with its file.
  EXPECT_EQ(TextOf(editor.FolderField()), "/srv");
  EXPECT_TRUE(editor.Icon().empty());
  EXPECT_EQ(popup->Editor(), &editor);
  EXPECT_EQ(TitlesInFile(dir.File(L"sample.dvx"))[0], L"Alpha editor");
}

// A file typed into the launch field is completed once the caret leaves
// it: an application's entry gives its name and icon; what the user typed
// elsewhere stays.
TEST_F(EditorTest, AFileTypedInTheLaunchFieldIsCompletedWhenTheCaretLeaves) {
  OpenSample();
  ShowAndWait();
  const std::string blue = WriteFile(L"blue.png", SolidPng(48, 0x0000ffff));
  const std::string app = WriteFile(L"marker.desktop", {});
  const std::string text = "[Desktop Entry]\nType=Application\nName=Marker\nExec=true\nIcon=" + blue + "\n";
  ASSERT_TRUE(g_file_set_contents(app.c_str(), text.c_str(), -1, nullptr));
  const std::string notes = WriteFile(L"notes.txt", {'x'});
  TEditor& editor = OpenEditor("Add new item");
  ASSERT_TRUE(WaitFor([&editor] { return gtk_window_is_active(editor.Window()) != FALSE; }));
  struct Case {
    const char* what;
    std::string typed, title;
    long colour;  // of the stored icon; -1: none stored
  };
  const Case cases[] = {
      {"an application's entry", app, "Marker", 0x0000ff},
      {"a plain file, under the title already there", notes, "Marker", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gtk_widget_grab_focus(GTK_WIDGET(editor.LaunchField()));
    Type(editor.LaunchField(), c.typed.c_str());
    Settle();
    gtk_widget_grab_focus(GTK_WIDGET(editor.ParametersField()));
    ASSERT_TRUE(WaitFor([&] { return TextOf(editor.TitleField()) == c.title; })) << TextOf(editor.TitleField());
    EXPECT_EQ(TextOf(editor.FolderField()), dir.path().string());
    if (c.colour >= 0) {
      EXPECT_EQ(IcoCentreColour(editor.Icon()), c.colour);
    }
  }
  EXPECT_EQ(TextOf(editor.LaunchField()), notes);
}

}  // namespace
}  // namespace dorvane
