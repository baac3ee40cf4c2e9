// The popup's list on a real GTK display (a private Xvfb): what it shows,
// what a screen reader finds, what the keyboard and the mouse do to it, and
// when it closes. Events go in through GTK's own dispatch.
#include "PopupFixture.h"

namespace dorvane {
namespace {

using namespace gtktest;

TEST_F(PopupTest, RowsShowTitlesIconsAndSeparators) {
  OpenSample();
  ShowAndWait();
  // What a screen reader reads, row by row.
  const std::vector<std::string> names = {"Alpha editor", "Bravo", "Separator", "Charlie", "Bravissimo"};
  ASSERT_EQ(model.RowCount(), static_cast<int>(names.size()));
  AtkObject* list = gtk_widget_get_accessible(popup->List());
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(atk_object_get_n_accessible_children(list), static_cast<gint>(names.size()));
  for (int i = 0; i < model.RowCount(); ++i) {
    SCOPED_TRACE(i);
    AtkObject* row = RowAccessible(*popup, i);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(NameOf(*popup, i), names[static_cast<std::size_t>(i)]);
    EXPECT_EQ(atk_object_get_role(row), ATK_ROLE_LIST_ITEM);
    EXPECT_EQ(atk_object_get_index_in_parent(row), i);
    EXPECT_EQ(atk_object_get_parent(row), list);
    EXPECT_TRUE(RowHas(*popup, i, ATK_STATE_SHOWING));
    // The same object each time it is asked for.
    EXPECT_EQ(RowAccessible(*popup, i), row);
  }
  // The separator is a thin row nothing starts and the keyboard never rests
  // on; entries are 40 high, one below the other.
  EXPECT_FALSE(RowHas(*popup, 2, ATK_STATE_SELECTABLE));
  EXPECT_FALSE(RowHas(*popup, 2, ATK_STATE_FOCUSABLE));
  EXPECT_TRUE(RowHas(*popup, 1, ATK_STATE_SELECTABLE));
  EXPECT_EQ(popup->RowBounds(2).height, 16);
  EXPECT_EQ(popup->RowBounds(0).height, 40);
  EXPECT_EQ(popup->RowBounds(0).y, 0);
  EXPECT_EQ(popup->RowBounds(3).y, 96);
  EXPECT_EQ(popup->RowAt(95), 2);
  EXPECT_EQ(popup->RowAt(96), 3);
  EXPECT_EQ(popup->RowAt(176), -1);
  // The stored icons, PNG-compressed and DIB, decoded at 32 pixels in their
  // colours, and drawn where the row's image goes.
  EXPECT_EQ(CentreColour(*popup, 0), 0xff0000);
  EXPECT_EQ(CentreColour(*popup, 1), 0x00ff00);
  EXPECT_EQ(cairo_image_surface_get_width(popup->Rows().Icon(0)), 32);
  EXPECT_EQ(cairo_image_surface_get_height(popup->Rows().Icon(0)), 32);
  const TDrawnList drawn(popup->List());
  for (const auto& [row, colour] : {std::pair{0, 0xff0000L}, std::pair{1, 0x00ff00L}}) {
    SCOPED_TRACE(row);
    const GdkRectangle bounds = popup->RowBounds(row);
    // Inside the icon's square (4, 3, 32 x 32) whatever padding the theme gives a row.
    EXPECT_EQ(drawn.At(bounds.x + 22, bounds.y + 21), colour);
    // The title's side of the row is no icon.
    EXPECT_NE(drawn.At(bounds.x + 120, bounds.y + 21), colour);
  }
  // A folder without a stored icon shows the theme's folder icon.
  EXPECT_NE(CentreColour(*popup, 3), -1);
  // The window: undecorated, above the others, titled as on Windows.
  EXPECT_STREQ(gtk_window_get_title(popup->Window()), "Dorvane");
  EXPECT_FALSE(gtk_window_get_decorated(popup->Window()));
  int width = 0, height = 0;
  gtk_window_get_size(popup->Window(), &width, &height);
  EXPECT_EQ(width, 253);
  EXPECT_EQ(height, 4 * 40 + 16 + 1);
}

// A title too long for its row ends in an ellipsis and shows whole as the
// row's tooltip; a title that fits has none, nor has a separator.
TEST_F(PopupTest, ATitleCutShortShowsWholeAsTheRowsTooltip) {
  const std::wstring longTitle = L"Quarterly figures of every branch office, with the notes of the board";
  WriteLauncher(dir.File(L"long.dvx"), {
                                            {L"Short", L"/usr/bin/short", L"", L"", {}},
                                            {longTitle, L"/usr/bin/long", L"", L"", {}, true},
                                            {L"After", L"/usr/bin/after", L"", L"", {}},
                                        });
  Open(dir.File(L"long.dvx"));
  ShowAndWait();
  struct Case {
    int row;
    bool tip;
  };
  for (const Case& c : {Case{0, false}, Case{1, true}, Case{2, false}, Case{3, false}}) {
    SCOPED_TRACE(c.row);
    const GdkRectangle bounds = popup->RowBounds(c.row);
    const double middle = bounds.y + bounds.height / 2.0;
    GdkRectangle area{};
    const std::optional<std::wstring> tip = popup->Rows().CutTitleAt(middle, &area);
    EXPECT_EQ(tip.has_value(), c.tip);
    if (tip) {
      EXPECT_EQ(*tip, longTitle);
      EXPECT_EQ((std::vector<int>{area.x, area.y, area.width, area.height}),
                (std::vector<int>{bounds.x, bounds.y, bounds.width, bounds.height}));
    }
    // GTK asks the list as the pointer rests on the row.
    GtkTooltip* tooltip = GTK_TOOLTIP(g_object_new(GTK_TYPE_TOOLTIP, nullptr));
    gboolean shown = FALSE;
    g_signal_emit_by_name(popup->List(), "query-tooltip", bounds.x + 60, static_cast<gint>(middle), FALSE, tooltip,
                          &shown);
    EXPECT_EQ(shown != FALSE, c.tip);
    g_object_unref(tooltip);
  }
}

TEST_F(PopupTest, KeysMoveTheSelectionPastSeparatorsAndByTypedLetters) {
  OpenSample();
  ShowAndWait();
  // The list opens on its first entry.
  EXPECT_EQ(popup->Selected(), 0);
  struct Step {
    guint key;
    int selected;
  };
  const Step steps[] = {
      {GDK_KEY_Down, 1}, {GDK_KEY_Down, 3},  // the separator is passed over
      {GDK_KEY_Up, 1},   {GDK_KEY_End, 4},  {GDK_KEY_Home, 0}, {GDK_KEY_Up, 0},
      {GDK_KEY_b, 1},    {GDK_KEY_B, 4},    {GDK_KEY_b, 1},  // round past the end
      {GDK_KEY_c, 3},    {GDK_KEY_z, 3},  // no title starts with z
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(gdk_keyval_name(s.key));
    Key(s.key);
    EXPECT_EQ(popup->Selected(), s.selected);
  }
  // Moving never launches.
  EXPECT_TRUE(services.launched.empty());
  EXPECT_FALSE(popup->IsClosed());
  Key(GDK_KEY_Escape);
  EXPECT_TRUE(popup->IsClosed());
  EXPECT_EQ(closedCalls, 1);
  EXPECT_TRUE(services.launched.empty());
}

TEST_F(PopupTest, EnterLaunchesTheSelectedEntryAndCloses) {
  OpenSample();
  ShowAndWait();
  Key(GDK_KEY_Down);
  Key(GDK_KEY_Return);
  ASSERT_EQ(services.launched.size(), 1u);
  EXPECT_EQ(services.launched[0].CommandLine, L"/usr/bin/bravo");
  EXPECT_EQ(services.verbs, (std::vector<std::wstring>{L"open"}));
  EXPECT_TRUE(popup->IsClosed());
  EXPECT_EQ(closedCalls, 1);
  // Keys after the close reach nothing.
  Key(GDK_KEY_Return);
  EXPECT_EQ(services.launched.size(), 1u);
}

// A click with Ctrl and Shift held asks for the entry run as administrator.
TEST_F(PopupTest, HoverSelectsEntriesAndAClickLaunches) {
  OpenSample();
  ShowAndWait();
  Pointer(GDK_MOTION_NOTIFY, 3);
  EXPECT_EQ(popup->Selected(), 3);
  // Over the separator the selection stays where it was.
  Pointer(GDK_MOTION_NOTIFY, 2);
  EXPECT_EQ(popup->Selected(), 3);
  EXPECT_TRUE(services.launched.empty());
  const guint held = GDK_CONTROL_MASK | GDK_SHIFT_MASK;
  Pointer(GDK_MOTION_NOTIFY, 0);
  Pointer(GDK_BUTTON_PRESS, 0, 1, held);
  Pointer(GDK_BUTTON_RELEASE, 0, 1, held);
  ASSERT_EQ(services.launched.size(), 1u);
  EXPECT_EQ(services.verbs, (std::vector<std::wstring>{L"runas"}));
  EXPECT_EQ(services.launched[0].CommandLine, L"/usr/bin/alpha");
  EXPECT_EQ(services.launched[0].Parameters, L"--new 'a b'");
  EXPECT_EQ(services.launched[0].WorkingDir, L"/srv");
  EXPECT_TRUE(popup->IsClosed());
}

TEST_F(PopupTest, AClickOnASeparatorDoesNothing) {
  OpenSample();
  ShowAndWait();
  Click(2);
  EXPECT_TRUE(services.launched.empty());
  EXPECT_FALSE(popup->IsClosed());
}

TEST_F(PopupTest, AFailedLaunchTellsWhyAndTheListStays) {
  OpenSample();
  ShowAndWait();
  services.fail = true;
  Key(GDK_KEY_Return);
  ASSERT_EQ(services.launched.size(), 1u);
  ASSERT_EQ(services.errors.size(), 1u);
  // Which entry, its file, and why.
  EXPECT_EQ(services.errors[0], "The entry could not be opened.\nAlpha editor (/usr/bin/alpha)\nPermission denied");
  EXPECT_EQ(services.errorParent, popup->Window());
  EXPECT_FALSE(popup->IsClosed());
  EXPECT_EQ(closedCalls, 0);
}

// F1 opens the help document of the language in use in the desktop's viewer;
// the list stays, and a document nothing can show is reported.
TEST_F(PopupTest, F1OpensTheHelpDocumentAndTellsWhenItCannot) {
  // The catalogues' folder of this run, with an English help document named
  // for the program.
  struct TEnglishAfter {
    ~TEnglishAfter() { InitTranslation(L"", L"en"); }
  } englishAfter;
  const std::wstring locale = dir.File(L"locale");
  ASSERT_EQ(g_mkdir_with_parents(ToUtf8(locale + L"/en").c_str(), 0700), 0);
  WriteFile(L"locale/en/dv_gtk_tests.pdf", {'%'});
  InitTranslation(locale, L"en");
  OpenSample();
  ShowAndWait();
  Key(GDK_KEY_F1);
  EXPECT_EQ(services.documents, (std::vector<std::wstring>{locale + L"/en/dv_gtk_tests.pdf"}));
  EXPECT_TRUE(services.errors.empty());
  EXPECT_FALSE(popup->IsClosed());
  services.fail = true;
  Key(GDK_KEY_F1);
  ASSERT_EQ(services.errors.size(), 1u);
  EXPECT_EQ(services.errors[0], "The help document could not be opened.\nPermission denied");
  EXPECT_FALSE(popup->IsClosed());
  // The selection never moved: F1 is no typed text.
  EXPECT_EQ(popup->Selected(), 0);
  EXPECT_TRUE(services.launched.empty());
}

// The icons have as many pixels as the screen shows for them: 32 logical
// pixels are 64 on a screen of scale 2 (GDK_SCALE=2, which the gtk.scale2
// test sets), not a 32-pixel image magnified.
TEST_F(PopupTest, IconsAreSharpAtTheScreensScale) {
  const char* asked = g_getenv("GDK_SCALE");
  const int scale = asked && std::string(asked) == "2" ? 2 : 1;
  OpenSample();
  ShowAndWait();
  EXPECT_EQ(gtk_widget_get_scale_factor(GTK_WIDGET(popup->Window())), scale);
  for (const auto& [row, colour] : {std::pair{0, 0xff0000L}, std::pair{1, 0x00ff00L}}) {
    SCOPED_TRACE(row);
    cairo_surface_t* surface = popup->Rows().Icon(row);
    ASSERT_NE(surface, nullptr);
    double x = 0, y = 0;
    cairo_surface_get_device_scale(surface, &x, &y);
    EXPECT_EQ(x, scale);
    EXPECT_EQ(y, scale);
    EXPECT_EQ(cairo_image_surface_get_width(surface), 32 * scale);
    EXPECT_EQ(cairo_image_surface_get_height(surface), 32 * scale);
    EXPECT_EQ(CentreColour(*popup, row), colour);
    // Laid out at the same logical size either way.
    EXPECT_EQ(popup->RowBounds(row).height, 40);
  }
}

// A long launcher opens with the icons of the rows it shows decoded, not
// those of every entry; a row scrolled to is drawn with its own.
TEST_F(PopupTest, OnlyTheRowsDrawnHaveTheirIconsDecoded) {
  std::vector<TRowFixture> rows;
  for (int i = 0; i < 500; ++i)
    rows.push_back({L"Entry " + std::to_wstring(i), L"/usr/bin/true", L"", L"", DibIco(0, 0, 0xff)});
  const std::wstring file = dir.File(L"long.dvx");
  WriteLauncher(file, rows);
  Open(file);
  ShowAndWait();
  const int shown = gtk_widget_get_allocated_height(popup->List());
  const int fit = (shown + 39) / 40;
  ASSERT_GT(fit, 1);
  ASSERT_LT(fit, 100) << "the whole list is in view";
  EXPECT_GE(popup->Rows().DecodedIcons(), fit - 1);
  EXPECT_LE(popup->Rows().DecodedIcons(), fit + 1);
  EXPECT_EQ(CentreColour(*popup, 0), 0xff0000);
  EXPECT_EQ(popup->Rows().Icon(499), nullptr);
  // A screen reader finds every row, those out of view not showing.
  EXPECT_EQ(atk_object_get_n_accessible_children(gtk_widget_get_accessible(popup->List())), 500);
  EXPECT_TRUE(RowHas(*popup, 0, ATK_STATE_SHOWING));
  EXPECT_FALSE(RowHas(*popup, 499, ATK_STATE_SHOWING));

  // The wheel scrolls the list: the display hands the wheel's events to
  // the list's window, which asks for them, and they go on to the scrolled window.
  EXPECT_TRUE(gdk_window_get_events(gtk_widget_get_window(popup->List())) & GDK_SCROLL_MASK);
  GdkEvent* wheel = gdk_event_new(GDK_SCROLL);
  wheel->scroll.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(popup->List())));
  wheel->scroll.direction = GDK_SCROLL_DOWN;
  wheel->scroll.x = 100;
  wheel->scroll.y = 100;
  wheel->scroll.time = GDK_CURRENT_TIME;
  gdk_event_set_device(wheel, Mouse());
  gdk_event_set_source_device(wheel, Mouse());
  gtk_main_do_event(wheel);
  gdk_event_free(wheel);
  EXPECT_TRUE(WaitFor([this] { return popup->RowBounds(0).y < 0; })) << "the wheel did not scroll the list";

  Key(GDK_KEY_End);
  EXPECT_EQ(popup->Selected(), 499);
  ASSERT_TRUE(WaitFor([this] { return popup->Rows().Icon(499) != nullptr; })) << "the last row was never drawn";
  EXPECT_EQ(CentreColour(*popup, 499), 0xff0000);
  // Scrolled so that it shows whole at the bottom.
  const GdkRectangle last = popup->RowBounds(499);
  EXPECT_EQ(last.y + last.height, shown);
  EXPECT_EQ(popup->RowAt(shown - 1), 499);
  EXPECT_TRUE(RowHas(*popup, 499, ATK_STATE_SHOWING));
  EXPECT_FALSE(RowHas(*popup, 0, ATK_STATE_SHOWING));
  EXPECT_LE(popup->Rows().DecodedIcons(), 2 * (fit + 1));
  // Back at the top, the icons already decoded are kept.
  const int decoded = popup->Rows().DecodedIcons();
  int paints = 0;
  popup->OnPainted = [&paints] { ++paints; };
  Key(GDK_KEY_Home);
  EXPECT_EQ(popup->RowBounds(0).y, 0);
  ASSERT_TRUE(WaitFor([&paints] { return paints > 0; })) << "the top was never drawn again";
  EXPECT_EQ(popup->Rows().DecodedIcons(), decoded);
  EXPECT_NE(popup->Rows().Icon(0), nullptr);
}

// What a screen reader hears and does: the selection moving (states and the
// active row), a row selected or clicked through it, its rectangle on the
// window, the rows read again.
TEST_F(PopupTest, AScreenReaderFollowsTheSelectionAndClicksRows) {
  OpenSample();
  ShowAndWait();
  ASSERT_TRUE(WaitFor([this] { return gtk_window_is_active(popup->Window()) != FALSE; }));
  AtkObject* list = gtk_widget_get_accessible(popup->List());
  AtkObject* bravo = RowAccessible(*popup, 1);
  ASSERT_NE(bravo, nullptr);
  std::vector<std::string> heard;
  const auto onState = +[](AtkObject*, const gchar* name, gboolean set, gpointer out) {
    static_cast<std::vector<std::string>*>(out)->push_back(std::string(set ? "+" : "-") + name);
  };
  g_signal_connect(bravo, "state-change", G_CALLBACK(onState), &heard);
  g_signal_connect(RowAccessible(*popup, 0), "state-change", G_CALLBACK(onState), &heard);
  AtkObject* active = nullptr;
  g_signal_connect(list, "active-descendant-changed",
                   G_CALLBACK(+[](AtkObject*, gpointer child, gpointer out) {
                     *static_cast<AtkObject**>(out) = ATK_OBJECT(child);
                   }),
                   &active);
  EXPECT_TRUE(RowHas(*popup, 0, ATK_STATE_SELECTED));
  EXPECT_TRUE(RowHas(*popup, 0, ATK_STATE_FOCUSED));
  Key(GDK_KEY_Down);
  EXPECT_EQ(heard, (std::vector<std::string>{"-selected", "-focused", "+selected", "+focused"}));
  EXPECT_EQ(active, bravo);
  EXPECT_TRUE(RowHas(*popup, 1, ATK_STATE_SELECTED));
  EXPECT_TRUE(RowHas(*popup, 1, ATK_STATE_FOCUSED));
  EXPECT_FALSE(RowHas(*popup, 0, ATK_STATE_SELECTED));
  g_signal_handlers_disconnect_by_data(bravo, &heard);
  g_signal_handlers_disconnect_by_data(RowAccessible(*popup, 0), &heard);
  g_signal_handlers_disconnect_by_data(list, &active);

  // The list's selection, as a screen reader sets it.
  ASSERT_TRUE(ATK_IS_SELECTION(list));
  EXPECT_TRUE(atk_selection_add_selection(ATK_SELECTION(list), 3));
  EXPECT_EQ(popup->Selected(), 3);
  EXPECT_TRUE(atk_selection_is_child_selected(ATK_SELECTION(list), 3));
  EXPECT_EQ(atk_selection_get_selection_count(ATK_SELECTION(list)), 1);
  AtkObject* chosen = atk_selection_ref_selection(ATK_SELECTION(list), 0);
  EXPECT_EQ(chosen, RowAccessible(*popup, 3));
  if (chosen) g_object_unref(chosen);

  // Where a row is, so a client can point at it: Charlie under two entries
  // of 40 and a separator of 16.
  AtkObject* charlie = RowAccessible(*popup, 3);
  ASSERT_TRUE(ATK_IS_COMPONENT(charlie));
  gint x = -1, y = -1, width = -1, height = -1;
  atk_component_get_extents(ATK_COMPONENT(charlie), &x, &y, &width, &height, ATK_XY_WINDOW);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 96);
  EXPECT_EQ(width, 253);
  EXPECT_EQ(height, 40);

  // The rows read again: the old items are gone, the new ones listed.
  int changes = 0;
  g_signal_connect(list, "children-changed", G_CALLBACK(+[](AtkObject*, guint, gpointer, gpointer count) {
                     ++*static_cast<int*>(count);
                   }),
                   &changes);
  g_object_ref(charlie);
  Run(TCommandId::Separator);
  g_signal_handlers_disconnect_by_data(list, &changes);
  EXPECT_GT(changes, 0);
  AtkStateSet* states = atk_object_ref_state_set(charlie);
  EXPECT_TRUE(atk_state_set_contains_state(states, ATK_STATE_DEFUNCT));
  g_object_unref(states);
  g_object_unref(charlie);
  EXPECT_EQ(RowNames(*popup, model.RowCount()),
            (std::vector<std::string>{"Alpha editor", "Bravo", "Separator", "Charlie", "Separator", "Bravissimo"}));
  EXPECT_TRUE(RowHas(*popup, 3, ATK_STATE_SELECTED));

  // "click" starts the row's entry, as a click on it does.
  AtkObject* row = RowAccessible(*popup, 1);
  ASSERT_TRUE(ATK_IS_ACTION(row));
  ASSERT_EQ(atk_action_get_n_actions(ATK_ACTION(row)), 1);
  EXPECT_STREQ(atk_action_get_name(ATK_ACTION(row), 0), "click");
  EXPECT_TRUE(atk_action_do_action(ATK_ACTION(row), 0));
  ASSERT_TRUE(WaitFor([this] { return !services.launched.empty(); }));
  EXPECT_EQ(services.launched[0].CommandLine, L"/usr/bin/bravo");
  EXPECT_TRUE(popup->IsClosed());
}

TEST_F(PopupTest, AnEmptyLauncherShowsThePlaceholder) {
  Open(dir.File(L"empty.dvx"));
  ShowAndWait();
  ASSERT_EQ(model.RowCount(), 1);
  EXPECT_EQ(NameOf(*popup, 0), "Add new item");
  EXPECT_EQ(popup->Selected(), 0);
  Key(GDK_KEY_Return);
  Click(0);
  // The placeholder is no entry: nothing is started from it.
  EXPECT_TRUE(services.launched.empty());
}

TEST_F(PopupTest, APlaceNoSaveCanReachIsSaidOnceTheListIsUp) {
  // A folder at the path: the launcher opens empty, and warns that its
  // changes cannot be saved over the popup rather than at the first edit.
  const std::wstring folder = dir.File(L"folder.dvx");
  ASSERT_EQ(::mkdir(ToUtf8(folder).c_str(), 0700), 0);
  Open(folder);
  EXPECT_TRUE(services.warnings.empty());
  ShowAndWait();
  ASSERT_TRUE(WaitFor([this] { return !services.warnings.empty(); })) << "nothing was said";
  EXPECT_EQ(services.warnings[0], "Cannot save \"" + ToUtf8(folder) + "\": Is a directory");
  EXPECT_EQ(services.errorParent, popup->Window());
  EXPECT_TRUE(services.errors.empty());
  EXPECT_FALSE(popup->IsClosed());
  Settle();
  EXPECT_EQ(services.warnings.size(), 1u);
}

TEST_F(PopupTest, ALauncherInAMissingFolderOpensWithoutAWord) {
  Open(dir.File(L"new") + L"/a.dvx");
  ShowAndWait();
  Settle();
  EXPECT_TRUE(services.errors.empty());
  EXPECT_TRUE(services.warnings.empty());
  EXPECT_EQ(NameOf(*popup, 0), "Add new item");
}

TEST_F(PopupTest, ExitsRightAfterTheFirstPaintWhenAsked) {
  TPopupOptions options;
  options.exitAfterFirstPaint = true;
  OpenSample(options);
  popup->Show();
  ASSERT_TRUE(WaitFor([this] { return popup->IsClosed(); }));
  EXPECT_TRUE(popup->Painted());
  EXPECT_EQ(closedCalls, 1);
  EXPECT_TRUE(services.launched.empty());
}

TEST_F(PopupTest, ClosesWhenAnotherWindowTakesTheFocus) {
  GtkWidget* other = nullptr;
  ASSERT_NO_FATAL_FAILURE(ShowFocusedBesideAnotherWindow(&other));
  gdk_window_focus(gtk_widget_get_window(other), GDK_CURRENT_TIME);
  EXPECT_TRUE(WaitFor([this] { return popup->IsClosed(); }));
  EXPECT_EQ(closedCalls, 1);
  gtk_widget_destroy(other);
}

TEST_F(PopupTest, AKeyboardGrabElsewhereIsNoFocusLoss) {
  // An accessibility daemon or a global shortcut grabs the keyboard for a
  // moment: the popup goes inactive and comes back, and must still be there.
  GtkWidget* other = nullptr;
  ASSERT_NO_FATAL_FAILURE(ShowFocusedBesideAnotherWindow(&other));
  GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
  ASSERT_EQ(gdk_seat_grab(seat, gtk_widget_get_window(other), GDK_SEAT_CAPABILITY_KEYBOARD, FALSE, nullptr, nullptr,
                          nullptr, nullptr),
            GDK_GRAB_SUCCESS);
  EXPECT_TRUE(WaitFor([this] { return gtk_window_is_active(popup->Window()) == FALSE; }));
  gdk_seat_ungrab(seat);
  EXPECT_TRUE(WaitFor([this] { return gtk_window_is_active(popup->Window()) != FALSE; }));
  Settle();
  EXPECT_FALSE(popup->IsClosed());
  EXPECT_EQ(closedCalls, 0);
  gtk_widget_destroy(other);
}

}  // namespace
}  // namespace dorvane
