/*
 * Supplies the popup tests with input and reads back what they caused. Icons, pictures and
 * launcher files are built first, the launcher files through the model's own editing calls, so
 * that a test opens a file written the normal way. While the popup runs, TRecorder stands in for
 * the services: it notes a call's arguments, then answers from flags and lists the test has set.
 * Afterwards the readers look at menus, at rows through their accessible objects, at drawn pixels,
 * and at the saved file through a fresh model.
 */
#include "PopupFixture.h"

#include <cstring>

#include "portable/IcoBytes.h"

namespace dorvane::gtktest {

std::vector<std::uint8_t> PngIco(const std::vector<std::uint8_t>& png, int side) {
  return test::IcoFile({test::IcoImage{side, 32, {}, true, png}});
}

// Takes blue first, but packs an opaque ARGB value: DibIco(0, 0xff, 0) gives 0xff00ff00, green.
std::vector<std::uint8_t> DibIco(std::uint8_t b, std::uint8_t g, std::uint8_t r) {
  return test::SolidIco(2, 0xff000000u | std::uint32_t{r} << 16 | std::uint32_t{g} << 8 | b);
}

// The PNG bytes of a square of one colour, as gdk-pixbuf's encoder writes them.
std::vector<std::uint8_t> SolidPng(int side, guint32 rgba) {
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, side, side);
  // The fill colour has its alpha in the lowest byte, unlike the ARGB of DibIco: 0x0000ffff is
  // opaque blue.
  gdk_pixbuf_fill(pixbuf, rgba);
  gchar* buffer = nullptr;
  gsize size = 0;
  const gboolean saved = gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "png", nullptr, nullptr);
  g_object_unref(pixbuf);
  EXPECT_TRUE(saved);
  std::vector<std::uint8_t> png(buffer, buffer + size);
  g_free(buffer);
  return png;
}

// A failed ASSERT returns from this function only; the calling test runs on unless it checks for
// fatal failures itself.
void WriteLauncher(const std::wstring& file, const std::vector<TRowFixture>& rows) {
  TLauncherModel writer;
  writer.Open(file, 40);
  TLocalTime when{2024, 3, 1, 9, 0, 0};
  for (const TRowFixture& r : rows) {
    // Rows get rising times, the first 9:00:01; the seconds stay in range for up to 59 rows.
    ++when.second;
    ASSERT_TRUE(writer.BeginEdit(L"", emNew, when).has_value());
    ASSERT_TRUE(writer.Save(TLauncherEntry{r.title, r.command, r.parameters, r.folder, r.icon}).done());
    if (r.separatorBelow) {
      // The rows must be read again before the separator is added, so that the last index is the
      // entry just saved.
      writer.Refresh(L"");
      ASSERT_TRUE(writer.AddSeparatorAfter(writer.RowCount() - 1).done());
    }
  }
}

// The call is recorded before the failure is answered, so a test can check what was tried in
// either case.
TStartOutcome TRecorder::Start(const TLaunchCommand& command, const std::wstring& verb) {
  launched.push_back(command);
  verbs.push_back(verb);
  if (fail) return {TStartResult::Failed, TReason::Verbatim(L"Permission denied")};
  return {};
}

TStartOutcome TRecorder::OpenDocument(const std::wstring& file) {
  documents.push_back(file);
  if (fail) return {TStartResult::Failed, TReason::Verbatim(L"Permission denied")};
  return {};
}

// Path and icon go into two lists that grow together: the same index in both belongs to one call.
TStepResult TRecorder::MakeLauncherShortcuts(const std::wstring& launcherPath,
                                                     const std::vector<std::uint8_t>& icon) {
  entries.push_back(launcherPath);
  entryIcons.push_back(icon);
  if (entriesFail) return TStepResult::Failure(TReason::Verbatim(L"Read-only file system"));
  return TStepResult::Done();
}

TStepResult TRecorder::ShowInFolder(const std::wstring& path) {
  shown.push_back(path);
  if (showFails) return TStepResult::Failure(TReason::Verbatim(L"No file manager answered"));
  return TStepResult::Done();
}

TStepResult TRecorder::WriteLauncherIcon(const std::wstring& launcherPath, const std::vector<std::uint8_t>& icon) {
  iconFiles.emplace_back(launcherPath, icon);
  if (iconFileFails) return TStepResult::Failure(TReason::Verbatim(L"Disk full"));
  return TStepResult::Done(L"/icons/launcher.png");
}

TStepResult TRecorder::GiveLauncherIcon(const std::wstring& launcherPath, const std::wstring& iconFile) {
  iconsGiven.emplace_back(launcherPath, iconFile);
  return TStepResult::Done();
}

// Errors and warnings share errorParent, which holds the parent of the latest of them; information
// leaves it alone. Only information keeps its title, as "title|text".
void TRecorder::Tell(GtkWindow* parent, TMessageKind kind, const std::string& title, const std::string& text) {
  switch (kind) {
    case TMessageKind::Error:
      errorParent = parent;
      errors.push_back(text);
      return;
    case TMessageKind::Warning:
      errorParent = parent;
      warnings.push_back(text);
      return;
    case TMessageKind::Information:
      informed.push_back(title + "|" + text);
      return;
  }
}

bool TRecorder::Ask(GtkWindow*, const std::string& title, const std::string& text) {
  questions.push_back(title + "|" + text);
  return answer;
}

// The nth prompt gets the nth chosen path. The question is recorded first, so with five paths the
// sixth call finds 6 > 5 and returns nothing, as a cancelled prompt does. A cancelled prompt uses
// up its place too: a path appended later must allow for it.
std::optional<std::string> TRecorder::ChooseFile(GtkWindow*, const TFileQuestion& question) {
  prompts.push_back(question);
  if (prompts.size() > chosen.size()) return std::nullopt;
  return chosen[prompts.size() - 1];
}

std::vector<TMenuItemState> ItemsOf(GtkMenu* menu) {
  std::vector<TMenuItemState> items;
  GList* children = gtk_container_get_children(GTK_CONTAINER(menu));
  for (GList* c = children; c; c = c->next) {
    if (GTK_IS_SEPARATOR_MENU_ITEM(c->data)) continue;
    const char* label = gtk_menu_item_get_label(GTK_MENU_ITEM(c->data));
    items.push_back({label ? label : "", gtk_widget_get_sensitive(GTK_WIDGET(c->data)) != FALSE});
  }
  // Frees the list cells only; the items still belong to the menu.
  g_list_free(children);
  return items;
}
// Returns the first item with this caption, or null. The pointer is borrowed from the menu and
// good only while the item lives.
GtkMenuItem* ItemOf(GtkMenu* menu, const std::string& caption) {
  GtkMenuItem* found = nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(menu));
  for (GList* c = children; c && !found; c = c->next) {
    const char* label = GTK_IS_MENU_ITEM(c->data) ? gtk_menu_item_get_label(GTK_MENU_ITEM(c->data)) : nullptr;
    if (label && caption == label) found = GTK_MENU_ITEM(c->data);
  }
  g_list_free(children);
  return found;
}
// GoogleTest finds this by its name and prints the item with it when a comparison fails.
void PrintTo(const TMenuItemState& item, std::ostream* out) {
  *out << item.caption << (item.sensitive ? "" : " (off)");
}

AtkObject* RowAccessible(const TPopup& popup, int index) {
  AtkObject* list = gtk_widget_get_accessible(popup.List());
  AtkObject* row = list ? atk_object_ref_accessible_child(list, index) : nullptr;
  // The list keeps its children; the reference taken here is not needed.
  if (row) g_object_unref(row);
  return row;
}

std::string NameOf(const TPopup& popup, int index) {
  AtkObject* row = RowAccessible(popup, index);
  const char* name = row ? atk_object_get_name(row) : nullptr;
  return name ? name : "";
}

// A row that is missing reads as false, the same as a state that is not set.
bool RowHas(const TPopup& popup, int index, AtkStateType state) {
  AtkObject* row = RowAccessible(popup, index);
  if (!row) return false;
  AtkStateSet* states = atk_object_ref_state_set(row);
  const bool has = atk_state_set_contains_state(states, state);
  g_object_unref(states);
  return has;
}

// Indexes without an accessible row are skipped, so the result can be shorter than count.
std::vector<std::string> RowNames(const TPopup& popup, int count) {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i)
    if (RowAccessible(popup, i)) names.push_back(NameOf(popup, i));
  return names;
}

long PixelOf(cairo_surface_t* surface, int x, int y) {
  if (!surface || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE) return -1;
  // Pending drawing must reach the memory before the pixels are read directly.
  cairo_surface_flush(surface);
  if (x < 0 || y < 0 || x >= cairo_image_surface_get_width(surface) || y >= cairo_image_surface_get_height(surface))
    return -1;
  const unsigned char* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
  std::uint32_t argb = 0;
  // A pixel is one 32-bit number in the machine's byte order, so it is copied whole, not byte by
  // byte. The mask then drops alpha: a fully transparent pixel reads 0, just like black.
  std::memcpy(&argb, row + 4 * x, 4);
  return static_cast<long>(argb & 0xffffff);
}

long CentreColour(const TPopup& popup, int index) {
  cairo_surface_t* icon = popup.Rows().Icon(index);
  if (!icon) return -1;
  return PixelOf(icon, cairo_image_surface_get_width(icon) / 2, cairo_image_surface_get_height(icon) / 2);
}

TDrawnList::TDrawnList(GtkWidget* list) {
  surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, gtk_widget_get_allocated_width(list),
                                       gtk_widget_get_allocated_height(list));
  cairo_t* cr = cairo_create(surface);
  gtk_widget_draw(list, cr);
  cairo_destroy(cr);
}

long IcoCentreColour(const std::vector<std::uint8_t>& icon) {
  TRef<GdkPixbuf> image = PixbufFromIco(icon, 32);
  if (!image) return -1;
  // Row 16, column 16 of a 32-pixel image. Rows may be padded and pixels may have three or four
  // bytes, hence the stride and channel count.
  const guchar* p = gdk_pixbuf_get_pixels(image.get()) + 16 * gdk_pixbuf_get_rowstride(image.get()) +
                    16 * gdk_pixbuf_get_n_channels(image.get());
  return (long{p[0]} << 16) | (long{p[1]} << 8) | long{p[2]};
}

// Reads through a model of its own, so the titles come from the file and not from the popup's
// state. A separator appears as "-".
std::vector<std::wstring> TitlesInFile(const std::wstring& file) {
  TLauncherModel reader;
  reader.Open(file, 40);
  reader.Refresh(L"(none)");
  std::vector<std::wstring> titles;
  for (const TRow& row : reader.Rows()) titles.push_back(row.kind == TRowKind::Separator ? L"-" : row.title);
  return titles;
}

// Passes the URIs through a clipboard of its own name, since GTK fills selection data only in
// answer to a request. The caller frees the result with gtk_selection_data_free and must check it
// for null.
GtkSelectionData* UriListSelection(const std::vector<std::string>& uris) {
  // Static because the callback captures nothing and may be asked for the data after this function
  // returns; a later call replaces the URIs.
  static std::vector<std::string> offered;
  offered = uris;
  GtkClipboard* clipboard = gtk_clipboard_get_for_display(gdk_display_get_default(), gdk_atom_intern_static_string("DV_TEST_DROP"));
  GtkTargetEntry target{const_cast<gchar*>("text/uri-list"), 0, 0};
  gtk_clipboard_set_with_data(
      clipboard, &target, 1,
      [](GtkClipboard*, GtkSelectionData* data, guint, gpointer) {
        std::vector<gchar*> list;
        for (std::string& u : offered) list.push_back(u.data());
        // The URI array must end in null.
        list.push_back(nullptr);
        gtk_selection_data_set_uris(data, list.data());
      },
      nullptr, nullptr);
  return gtk_clipboard_wait_for_contents(clipboard, gdk_atom_intern_static_string("text/uri-list"));
}

}  // namespace dorvane::gtktest
