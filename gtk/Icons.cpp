#include "gtk/Icons.h"

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <span>

#include "platform/IcoFile.h"

namespace dorvane {

namespace {

TRef<GdkPixbuf> Decode(const char* type, std::span<const std::uint8_t> bytes) {
  TGError error;
  TRef<GdkPixbufLoader> loader(gdk_pixbuf_loader_new_with_type(type, error.out()));
  if (!loader) return {};
  const bool written = gdk_pixbuf_loader_write(loader.get(), bytes.data(), bytes.size(), error.out());
  // Closed in every case, or the loader complains when it is freed.
  const bool closed = gdk_pixbuf_loader_close(loader.get(), error.out());
  if (!written || !closed) return {};
  return TRef<GdkPixbuf>::Share(gdk_pixbuf_loader_get_pixbuf(loader.get()));
}

TRef<GdkPixbuf> AtSize(TRef<GdkPixbuf> image, int size) {
  if (!image) return {};
  if (gdk_pixbuf_get_width(image.get()) == size && gdk_pixbuf_get_height(image.get()) == size) return image;
  return TRef<GdkPixbuf>(gdk_pixbuf_scale_simple(image.get(), size, size, GDK_INTERP_BILINEAR));
}

}  // namespace

TRef<GdkPixbuf> PixbufFromIco(const std::vector<std::uint8_t>& bytes, int size) {
  // The bytes come from a file anyone may edit: the directory is checked
  // before any image in it is handed to a decoder.
  const TIcoParseResult ico = ParseIco(bytes);
  if (!ico) return {};
  const std::optional<TIcoEntry> best = PickIcoEntry(ico, size);
  if (!best) return {};
  if (best->png) return AtSize(Decode("png", std::span(bytes).subspan(best->offset, best->size)), size);
  // gdk-pixbuf's ICO loader would choose among the DIB images by rules of
  // its own; it is given the chosen one alone, as a one-image icon.
  std::size_t index = 0;
  while (index < ico.images.size() && ico.images[index].offset != best->offset) ++index;
  const std::size_t dirAt = 6 + 16 * index;
  std::vector<std::uint8_t> one = {0, 0, 1, 0, 1, 0};
  one.insert(one.end(), bytes.begin() + static_cast<std::ptrdiff_t>(dirAt),
             bytes.begin() + static_cast<std::ptrdiff_t>(dirAt + 12));
  const std::uint32_t imageAt = 22;
  for (int shift = 0; shift < 32; shift += 8) one.push_back(static_cast<std::uint8_t>(imageAt >> shift));
  const auto image = std::span(bytes).subspan(best->offset, best->size);
  one.insert(one.end(), image.begin(), image.end());
  return AtSize(Decode("ico", one), size);
}

TRef<GdkPixbuf> ThemedFileIcon(const std::string& path, int size) {
  TRef<GFile> file(g_file_new_for_path(path.c_str()));
  TRef<GFileInfo> info(
      g_file_query_info(file.get(), G_FILE_ATTRIBUTE_STANDARD_ICON, G_FILE_QUERY_INFO_NONE, nullptr, nullptr));
  if (!info) return {};
  GIcon* icon = g_file_info_get_icon(info.get());  // owned by info
  if (!icon) return {};
  GtkIconTheme* theme = gtk_icon_theme_get_default();
  if (!theme) return {};
  TRef<GtkIconInfo> found(gtk_icon_theme_lookup_by_gicon(theme, icon, size, GTK_ICON_LOOKUP_FORCE_SIZE));
  if (!found) return {};
  return AtSize(TRef<GdkPixbuf>(gtk_icon_info_load_icon(found.get(), nullptr)), size);
}

}  // namespace dorvane
