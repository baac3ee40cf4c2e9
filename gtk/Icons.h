#pragma once
// The images of the list's rows: an entry's stored ICO bytes, or the icon the
// desktop's theme gives the entry's file.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gio/gio.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gtk/Ref.h"
#include "model/Launch.h"

namespace dorvane {

// The stored icon at size x size pixels: the directory's best image for that
// size, decoded by gdk-pixbuf (its PNG loader for a PNG-compressed image,
// which its ICO loader refuses), scaled when it is another size. Nothing for
// bytes that hold no usable image.
TRef<GdkPixbuf> PixbufFromIco(const std::vector<std::uint8_t>& bytes, int size);

// The themed icon of a file or folder (a path, UTF-8) at size pixels, as a
// file manager shows it; nothing when the file cannot be asked or the theme
// has no such icon.
TRef<GdkPixbuf> ThemedFileIcon(const std::string& path, int size);

// The one-image icon the editor stores for a picture, as the Windows editor
// stores one: scaled to fit 256, square, PNG-compressed above 64 pixels.
// Empty for no picture.
std::vector<std::uint8_t> IcoFromPixbuf(GdkPixbuf* image);

// The icon the icon prompt takes from a chosen file (a path, UTF-8): an
// ICO file's own bytes, every image kept; a picture gdk-pixbuf reads (PNG,
// SVG and the like) made into a one-image icon; for any other file its
// themed icon. Empty when the file gives none.
std::vector<std::uint8_t> IconFromFile(const std::string& path);

// The largest image of an icon, at its own size; nothing for bytes that
// hold no usable image.
TRef<GdkPixbuf> LargestIcoImage(const std::vector<std::uint8_t>& bytes);

// The launcher's own icon as the launcher stores it: one 32-bit image, the
// largest of the icon given. Empty for bytes that hold no usable image.
std::vector<std::uint8_t> OneImageIcon(const std::vector<std::uint8_t>& bytes);

// What the list shows for an entry without an icon of its own: the theme's
// icon of the file it opens, at size pixels; nothing for a URL, a name
// looked for on the search path, or a file that is not there.
TRef<GdkPixbuf> EntryThemedIcon(const TLaunchCommand& command, int size);

// A desktop entry's icon (a theme name or a file) as a one-image icon; empty
// when the theme has no such icon.
std::vector<std::uint8_t> IcoFromGIcon(GIcon* icon);

}  // namespace dorvane
