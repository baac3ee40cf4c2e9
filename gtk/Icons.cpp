/*
 * Moves icons between stored ICO bytes, pixbufs and the desktop's icon theme. On the way in, a
 * chosen picture, a theme icon or an existing icon becomes a pixbuf, which IcoFromPixbuf turns
 * into BGRA pixels for MakeIcoFile; a usable ICO file skips this and keeps its bytes. On the way
 * out, PixbufFromIco picks one image from the directory, and Decode and AtSize bring it to the
 * asked size. Nothing is kept between calls, and callers see a failure as an empty reference or an
 * empty vector.
 */
#include "gtk/Icons.h"

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <span>

#include "gtk/Services.h"
#include "model/EditorLogic.h"
#include "platform/FileSystem.h"
#include "platform/IcoFile.h"
#include "platform/Text.h"

namespace dorvane {

namespace {

TRef<GdkPixbuf> Decode(const char* type, std::span<const std::uint8_t> bytes) {
  TGError error;
  TRef<GdkPixbufLoader> loader(gdk_pixbuf_loader_new_with_type(type, error.out()));
  if (!loader) return {};
  const bool written = gdk_pixbuf_loader_write(loader.get(), bytes.data(), bytes.size(), error.out());
  // Closed in every case, or the loader complains when it is freed.
  const bool closed = gdk_pixbuf_loader_close(loader.get(), error.out());
  // Both results count: data cut short can pass the write and fail only at the close.
  if (!written || !closed) return {};
  // The pixbuf belongs to the loader, which goes at the end of this function, so it is shared here
  // rather than adopted.
  return TRef<GdkPixbuf>::Share(gdk_pixbuf_loader_get_pixbuf(loader.get()));
}

// The result is square whatever the proportions were: a 64 x 32 image asked for at 32 comes out 32
// x 32, its width halved and its height kept.
TRef<GdkPixbuf> AtSize(TRef<GdkPixbuf> image, int size) {
  if (!image) return {};
  if (gdk_pixbuf_get_width(image.get()) == size && gdk_pixbuf_get_height(image.get()) == size) return image;
  return TRef<GdkPixbuf>(gdk_pixbuf_scale_simple(image.get(), size, size, GDK_INTERP_BILINEAR));
}

// The size a themed icon is taken at for storing: the list's icon at scale 2.
constexpr int kStoredThemeIcon = 64;

// The encoder IcoFromPixbuf hands to MakeIcoFile; nullopt tells it that no PNG could be made.
std::optional<std::vector<std::uint8_t>> PngOf(const TBgraImage& image) {
  TRef<GdkPixbuf> pixbuf(gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, image.width, image.height));
  if (!pixbuf) return std::nullopt;
  guchar* pixels = gdk_pixbuf_get_pixels(pixbuf.get());
  const int stride = gdk_pixbuf_get_rowstride(pixbuf.get());
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      // The source rows are packed while the pixbuf's may be padded, hence the stride on one side
      // only. With width 3, the pixel at x 1, y 2 starts at byte (2 * 3 + 1) * 4 = 28.
      const std::uint8_t* from = &image.pixels[static_cast<std::size_t>((y * image.width + x) * 4)];
      guchar* to = pixels + y * stride + x * 4;
      to[0] = from[2];
      to[1] = from[1];
      to[2] = from[0];
      to[3] = from[3];
    }
  gchar* buffer = nullptr;
  gsize size = 0;
  if (!gdk_pixbuf_save_to_buffer(pixbuf.get(), &buffer, &size, "png", nullptr, nullptr)) return std::nullopt;
  std::vector<std::uint8_t> png(buffer, buffer + size);
  g_free(buffer);
  return png;
}

}  // namespace

std::vector<std::uint8_t> IcoFromPixbuf(GdkPixbuf* image) {
  // The loop below reads one byte per colour in RGB order, so any other layout is turned away
  // first.
  if (!image || gdk_pixbuf_get_colorspace(image) != GDK_COLORSPACE_RGB || gdk_pixbuf_get_bits_per_sample(image) != 8)
    return {};
  TBgraImage bgra;
  bgra.width = gdk_pixbuf_get_width(image);
  bgra.height = gdk_pixbuf_get_height(image);
  const int channels = gdk_pixbuf_get_n_channels(image);
  const bool alpha = gdk_pixbuf_get_has_alpha(image);
  const int stride = gdk_pixbuf_get_rowstride(image);
  const guchar* pixels = gdk_pixbuf_read_pixels(image);
  bgra.pixels.reserve(static_cast<std::size_t>(bgra.width) * static_cast<std::size_t>(bgra.height) * 4);
  for (int y = 0; y < bgra.height; ++y)
    for (int x = 0; x < bgra.width; ++x) {
      const guchar* p = pixels + y * stride + x * channels;
      // Pixels without alpha are stored opaque: RGB 255, 0, 0 becomes 0, 0, 255, 255.
      bgra.pixels.insert(bgra.pixels.end(), {p[2], p[1], p[0], static_cast<std::uint8_t>(alpha ? p[3] : 255)});
    }
  return MakeIcoFile(bgra, PngOf);
}

std::vector<std::uint8_t> IconFromFile(const std::string& path) {
  switch (IconSourceFor(FromUtf8(path), PathStyle::Posix)) {
    case IconSource::IcoFile: {
      const std::optional<std::string> bytes = ReadFileBytes(FromUtf8(path));
      if (!bytes) return {};
      std::vector<std::uint8_t> ico(bytes->begin(), bytes->end());
      // Kept as it is only when it is an icon the list can draw.
      const TIcoParseResult parsed = ParseIco(ico);
      // The size 32 only tests that some image can be picked; the choice itself is dropped and the
      // whole file returned.
      if (!parsed || !PickIcoEntry(parsed, 32)) return {};
      return ico;
    }
    case IconSource::PngImage:
    case IconSource::Shell:
      break;
  }
  // A picture of any format gdk-pixbuf reads is its own icon; an SVG is
  // drawn at the largest size an icon stores, a larger picture scaled down
  // to it, a smaller one kept at its size rather than blurred.
  gint width = 0, height = 0;
  if (GdkPixbufFormat* format = gdk_pixbuf_get_file_info(path.c_str(), &width, &height)) {
    const bool fits = !gdk_pixbuf_format_is_scalable(format) && width > 0 && height > 0 && width <= kIcoMaxSide &&
                      height <= kIcoMaxSide;
    // Scaling keeps the proportions, so a picture twice kIcoMaxSide wide and kIcoMaxSide high ends
    // up kIcoMaxSide wide and half as high.
    TRef<GdkPixbuf> image(fits ? gdk_pixbuf_new_from_file(path.c_str(), nullptr)
                               : gdk_pixbuf_new_from_file_at_scale(path.c_str(), kIcoMaxSide, kIcoMaxSide, TRUE, nullptr));
    if (image) return IcoFromPixbuf(image.get());
  }
  // Reached also when the format was recognised but the picture failed to load.
  TRef<GdkPixbuf> themed = ThemedFileIcon(path, kStoredThemeIcon);
  return themed ? IcoFromPixbuf(themed.get()) : std::vector<std::uint8_t>{};
}

std::vector<std::uint8_t> IcoFromGIcon(GIcon* icon) {
  GtkIconTheme* theme = gtk_icon_theme_get_default();
  if (!icon || !theme) return {};
  TRef<GtkIconInfo> found(
      gtk_icon_theme_lookup_by_gicon(theme, icon, kStoredThemeIcon, GTK_ICON_LOOKUP_FORCE_SIZE));
  if (!found) return {};
  TRef<GdkPixbuf> image = AtSize(TRef<GdkPixbuf>(gtk_icon_info_load_icon(found.get(), nullptr)), kStoredThemeIcon);
  return image ? IcoFromPixbuf(image.get()) : std::vector<std::uint8_t>{};
}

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
  // A 6-byte header comes before 16-byte entries, so index 2 starts at 6 + 32 = 38. This holds
  // only while ico.images follows the order of the directory, one image per entry.
  const std::size_t dirAt = 6 + 16 * index;
  std::vector<std::uint8_t> one = {0, 0, 1, 0, 1, 0};
  // The first 12 bytes of the entry, its image size among them, stay true for the new icon; the
  // last 4 hold the offset, which changes.
  one.insert(one.end(), bytes.begin() + static_cast<std::ptrdiff_t>(dirAt),
             bytes.begin() + static_cast<std::ptrdiff_t>(dirAt + 12));
  // One header and one entry, 6 + 16 bytes, so the image follows at once. The offset is written
  // low byte first: 22, 0, 0, 0.
  const std::uint32_t imageAt = 22;
  for (int shift = 0; shift < 32; shift += 8) one.push_back(static_cast<std::uint8_t>(imageAt >> shift));
  const auto image = std::span(bytes).subspan(best->offset, best->size);
  one.insert(one.end(), image.begin(), image.end());
  return AtSize(Decode("ico", one), size);
}

TRef<GdkPixbuf> LargestIcoImage(const std::vector<std::uint8_t>& bytes) {
  const TIcoParseResult ico = ParseIco(bytes);
  if (!ico) return {};
  const std::optional<TIcoEntry> best = PickIcoEntry(ico, kIcoMaxSide);
  if (!best) return {};
  // PixbufFromIco picks again, now for this width, and a square image of that width passes AtSize
  // unscaled.
  return PixbufFromIco(bytes, best->width);
}

std::vector<std::uint8_t> OneImageIcon(const std::vector<std::uint8_t>& bytes) {
  TRef<GdkPixbuf> image = LargestIcoImage(bytes);
  return image ? IcoFromPixbuf(image.get()) : std::vector<std::uint8_t>{};
}

TRef<GdkPixbuf> EntryThemedIcon(const TLaunchCommand& command, int size) {
  const TLaunchPlan plan = PlanLaunch(command, SystemProbe());
  // Only an absolute path can be asked for its icon; the test for an empty target must come before
  // front().
  if (plan.uri || plan.target.empty() || plan.target.front() != L'/') return {};
  return ThemedFileIcon(ToUtf8(plan.target), size);
}

TRef<GdkPixbuf> ThemedFileIcon(const std::string& path, int size) {
  TRef<GFile> file(g_file_new_for_path(path.c_str()));
  // This asks the file system and waits for the answer, so a slow mount holds up the caller.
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
