#pragma once
// ICO files as bytes: reading their directory without trusting it, choosing
// the image for a size, and writing the one-image icons the editor stores.
// Stored icons come from configuration files anyone may edit, so every size
// and offset is checked against the bytes before it is used. No window types:
// the toolkit, the list and a later front end on another system share this.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace dorvane {

// The largest image side the ICO directory can state.
inline constexpr int kIcoMaxSide = 256;
// Images larger than this are stored PNG-compressed. Up to 64 pixels (the
// list's row icon at twice the designed DPI) they stay uncompressed 32-bit
// DIBs, which the list blends straight from the bytes; a 64 x 64 DIB is 17 KB,
// a 256 x 256 one 260 KB, which PNG usually shrinks several times over.
inline constexpr int kIcoPngAbove = 64;

enum class IcoStatus {
  Ok,
  TooShort,       // fewer bytes than the header or the directory needs
  NotIco,         // reserved word not 0 or type not 1 (icon)
  NoImages,       // the directory lists no image
  ImageOutside,   // an image's offset or size reaches outside the bytes or into the directory
};

struct TIcoEntry {
  int width = 0;   // 1..256 (a stored 0 means 256)
  int height = 0;  // 1..256
  int bitCount = 0;
  std::size_t offset = 0;
  std::size_t size = 0;
  bool png = false;       // the image is PNG-compressed
  bool drawable = false;  // a PNG, or a DIB whose header, palette and both masks fit
};

struct TIcoParseResult {
  IcoStatus status = IcoStatus::TooShort;
  std::vector<TIcoEntry> images;  // in directory order; empty unless status is Ok
  explicit operator bool() const noexcept { return status == IcoStatus::Ok; }
  const char* description() const noexcept;
};

// Reads the directory. Every entry is checked to lie inside bytes and after
// the directory; one that does not makes the whole file unusable.
TIcoParseResult ParseIco(std::span<const std::uint8_t> bytes);

// The image to draw at wanted pixels: the smallest drawable one at least that
// wide, else the widest; among equal widths the deepest colour; the first of
// equals. Nothing without a drawable image.
std::optional<TIcoEntry> PickIcoEntry(const TIcoParseResult& ico, int wanted);

// Pixels as 32-bit BGRA with straight (not premultiplied) alpha, rows from the top.
struct TBgraImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // width * height * 4
  bool Valid() const noexcept;
};

// Scaled down by area averaging so that neither side exceeds maxSide, with
// the proportions kept (a side never drops below 1). An image that fits is
// returned as it is; an invalid one gives an invalid (empty) image.
TBgraImage ScaleDownToFit(const TBgraImage& image, int maxSide);
// Centred on a transparent square canvas of its longer side, so that the
// icon keeps its proportions wherever it is drawn square (the list's rows).
TBgraImage CentreOnSquare(const TBgraImage& image);

// A one-image ICO of a 32-bit DIB with alpha and an AND mask that marks fully
// transparent pixels. Empty when the image is invalid or larger than 256.
std::vector<std::uint8_t> WriteIcoDib(const TBgraImage& image);
// A one-image ICO whose image is the given PNG file of width x height pixels.
// Empty when a side is outside 1..256 or png is no PNG signature.
std::vector<std::uint8_t> WriteIcoPng(int width, int height, std::span<const std::uint8_t> png);

// Makes the PNG bytes of an image, or nothing when it cannot.
using TPngEncoder = std::function<std::optional<std::vector<std::uint8_t>>(const TBgraImage&)>;
// The icon the editor stores for pixels from a handle or an image: scaled to
// fit 256, made square, and written PNG-compressed above kIcoPngAbove pixels
// when an encoder is given and succeeds, else as a DIB. Empty for an invalid image.
std::vector<std::uint8_t> MakeIcoFile(const TBgraImage& image, const TPngEncoder& encodePng);
// An ICO of several images in the order given, each written as MakeIcoFile
// writes its one: PNG-compressed above kIcoPngAbove when the encoder gives a
// PNG, else a 32-bit DIB. Empty when there is none, or one is invalid or
// larger than 256.
std::vector<std::uint8_t> WriteIcoImages(std::span<const TBgraImage> images, const TPngEncoder& encodePng);

}  // namespace dorvane
