/*
 * Reads and writes icon files in memory. Reading checks the header and every directory entry
 * against the bytes, notes which images can be drawn, and leaves the choice of one for a wanted
 * width to a separate step. Writing takes BGRA pixels, four bytes each with rows from the top,
 * shrinks and squares them where asked, encodes them as PNG or DIB and puts the header and
 * directory in front. Image data must follow in the same order as the directory entries, because
 * the offsets are computed from that order. Writers return an empty vector when they refuse their
 * input.
 */
#include "platform/IcoFile.h"

#include <algorithm>
#include <cmath>

namespace dorvane {

namespace {

constexpr std::size_t kHeaderSize = 6, kEntrySize = 16, kInfoHeaderSize = 40;
constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// Goes from the highest byte down: the bytes 0x28 0x01 give (0x01 << 8) | 0x28 = 296. The caller
// must have checked that the bytes exist, and a width above 4 would lose the upper ones.
std::uint32_t ReadLe(std::span<const std::uint8_t> b, std::size_t at, int width) {
  std::uint32_t v = 0;
  for (int i = width - 1; i >= 0; --i) v = (v << 8) | b[at + static_cast<std::size_t>(i)];
  return v;
}

bool IsPng(std::span<const std::uint8_t> data) {
  // The size comes first because std::equal reads eight bytes without looking at where data ends.
  return data.size() >= sizeof kPngSignature && std::equal(kPngSignature, kPngSignature + 8, data.begin());
}

// A DIB image is drawable when its header, palette, colour rows and mask rows
// all lie inside it; its stated sizes are bounded before any arithmetic.
bool DibDrawable(std::span<const std::uint8_t> image) {
  // Makes the fixed header fields below readable; the last one used ends at byte 36.
  if (image.size() < kInfoHeaderSize) return false;
  const std::uint32_t headerSize = ReadLe(image, 0, 4);
  const auto width = static_cast<std::int32_t>(ReadLe(image, 4, 4));
  const auto height = static_cast<std::int32_t>(ReadLe(image, 8, 4));
  const std::uint32_t planes = ReadLe(image, 12, 2), bits = ReadLe(image, 14, 2);
  const std::uint32_t usedColours = ReadLe(image, 32, 4);
  if (headerSize < kInfoHeaderSize || headerSize > image.size() || planes != 1) return false;
  // The stated height counts colour rows and mask rows together, so 2048 means 1024 drawn rows. A
  // top-down image has a negative height and is refused here.
  if (width <= 0 || width > 1024 || height <= 0 || height > 2048) return false;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
  // Up to 8 bits, a colour count of 0 means a full palette: 16 entries at 4 bits. Above that a
  // palette is optional, and only the stated entries count.
  const std::uint64_t paletteEntries = bits <= 8 ? (usedColours ? usedColours : (1u << bits)) : usedColours;
  if (paletteEntries > 256) return false;
  const std::uint64_t rows = static_cast<std::uint64_t>(height) / 2;
  // Rows are padded to whole 32-bit units: 17 pixels at 24 bits are 408 bits, which take 13 units
  // or 52 bytes. The mask has one bit per pixel, so its rows take 4 bytes here.
  const std::uint64_t colourStride = ((static_cast<std::uint64_t>(width) * bits + 31) / 32) * 4;
  const std::uint64_t maskStride = ((static_cast<std::uint64_t>(width) + 31) / 32) * 4;
  // A 16 by 16 image at 32 bits needs 40 + 0 + 64 * 16 + 4 * 16 = 1128 bytes. With the limits
  // above, the sum is far from overflowing 64 bits.
  const std::uint64_t needed = headerSize + paletteEntries * 4 + colourStride * rows + maskStride * rows;
  return needed <= image.size();
}

// The reverse of ReadLe, lowest byte first: 256 at width 2 appends 0x00 and then 0x01.
void PutLe(std::vector<std::uint8_t>& out, std::uint32_t v, int width) {
  for (int i = 0; i < width; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// The header and directory of an icon whose images follow the directory in
// the order given, each entry with its side and size in bytes.
struct TImageSlot {
  int width = 0;
  int height = 0;
  std::size_t size = 0;
};
std::vector<std::uint8_t> IcoHeader(std::span<const TImageSlot> slots, std::size_t imagesSize) {
  std::vector<std::uint8_t> out;
  // imagesSize serves only this reservation, so that callers can append the images without the
  // vector growing again.
  out.reserve(kHeaderSize + kEntrySize * slots.size() + imagesSize);
  PutLe(out, 0, 2);  // reserved
  PutLe(out, 1, 2);  // icon
  PutLe(out, static_cast<std::uint32_t>(slots.size()), 2);
  // Offsets count from the start of the file. For two images of 1128 and 500 bytes, the first
  // starts at 6 + 2 * 16 = 38 and the second at 1166.
  std::size_t offset = kHeaderSize + kEntrySize * slots.size();
  for (const TImageSlot& slot : slots) {
    out.push_back(static_cast<std::uint8_t>(slot.width & 0xFF));  // 256 is stored as 0
    out.push_back(static_cast<std::uint8_t>(slot.height & 0xFF));
    out.push_back(0);  // no palette
    out.push_back(0);
    PutLe(out, 1, 2);   // planes
    PutLe(out, 32, 2);  // bits per pixel
    PutLe(out, static_cast<std::uint32_t>(slot.size), 4);
    PutLe(out, static_cast<std::uint32_t>(offset), 4);
    offset += slot.size;
  }
  return out;
}

std::vector<std::uint8_t> OneImageHeader(int width, int height, std::size_t imageSize) {
  const TImageSlot slot{width, height, imageSize};
  return IcoHeader(std::span<const TImageSlot>(&slot, 1), imageSize);
}

// The image of a 32-bit icon entry as a DIB: header, colour rows and an AND
// mask that marks fully transparent pixels, both bottom-up.
std::vector<std::uint8_t> DibImage(const TBgraImage& image) {
  // Expects a valid image, which the writers check beforehand. A 32 by 32 one gives 40 + 4096 +
  // 128 = 4264 bytes.
  const int w = image.width, h = image.height;
  const std::size_t rowBytes = static_cast<std::size_t>(w) * 4;
  const std::size_t maskStride = ((static_cast<std::size_t>(w) + 31) / 32) * 4;
  const std::size_t colourBytes = rowBytes * h, maskBytes = maskStride * h;
  std::vector<std::uint8_t> out;
  out.reserve(kInfoHeaderSize + colourBytes + maskBytes);
  PutLe(out, kInfoHeaderSize, 4);
  PutLe(out, static_cast<std::uint32_t>(w), 4);
  PutLe(out, static_cast<std::uint32_t>(2 * h), 4);  // colour rows and mask rows
  PutLe(out, 1, 2);
  PutLe(out, 32, 2);
  PutLe(out, 0, 4);  // uncompressed
  PutLe(out, static_cast<std::uint32_t>(colourBytes + maskBytes), 4);
  for (int i = 0; i < 4; ++i) PutLe(out, 0, 4);  // resolution and palette: unused
  for (int y = h - 1; y >= 0; --y) {  // bottom-up
    const auto* row = image.pixels.data() + static_cast<std::size_t>(y) * rowBytes;
    out.insert(out.end(), row, row + rowBytes);
  }
  // The mask marks fully transparent pixels, for whoever draws without alpha.
  for (int y = h - 1; y >= 0; --y) {
    std::vector<std::uint8_t> maskRow(maskStride, 0);
    // The leftmost pixel is the highest bit of its byte: x = 10 sets 0x80 >> 2 = 0x20 in byte 1.
    // The + 3 picks the alpha byte of the pixel.
    for (int x = 0; x < w; ++x)
      if (image.pixels[(static_cast<std::size_t>(y) * w + x) * 4 + 3] == 0)
        maskRow[static_cast<std::size_t>(x) / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    out.insert(out.end(), maskRow.begin(), maskRow.end());
  }
  return out;
}

// The image bytes of one entry as the editor stores it: PNG above
// kIcoPngAbove when the encoder gives a PNG, a DIB otherwise.
std::vector<std::uint8_t> EntryImage(const TBgraImage& image, const TPngEncoder& encodePng) {
  if (image.width > kIcoPngAbove && encodePng) {
    // The encoder may give nothing, or bytes without the PNG signature. Both fall through to the
    // DIB, so an entry still gets an image.
    if (auto png = encodePng(image); png && IsPng(*png)) return std::move(*png);
  }
  return DibImage(image);
}

// Which source cells make one destination cell, and by how much: area
// averaging, so that every source pixel counts once in total.
struct Contribution {
  // weights[k] belongs to source cell first + k, and the weights of one destination cell add up to
  // 1, apart from rounding.
  int first = 0;
  std::vector<double> weights;
};
std::vector<Contribution> AreaWeights(int sourceCount, int destCount) {
  std::vector<Contribution> out(static_cast<std::size_t>(destCount));
  // Width of a destination cell in source cells. For 3 cells into 2 it is 1.5: cell 0 covers 0 to
  // 1.5 and takes weights 2/3 and 1/3 of sources 0 and 1, and cell 1 takes 1/3 and 2/3 of sources
  // 1 and 2. destCount must be above 0.
  const double scale = static_cast<double>(sourceCount) / destCount;
  for (int d = 0; d < destCount; ++d) {
    const double lo = d * scale, hi = std::min<double>((d + 1) * scale, sourceCount);
    const int first = static_cast<int>(std::floor(lo));
    // Rounding in hi could otherwise name a source cell past the last one, and the caller indexes
    // pixels with it.
    const int last = std::min(sourceCount - 1, static_cast<int>(std::ceil(hi)) - 1);
    auto& c = out[static_cast<std::size_t>(d)];
    c.first = first;
    for (int s = first; s <= last; ++s) {
      const double w = std::min<double>(hi, s + 1) - std::max<double>(lo, s);
      c.weights.push_back(w > 0 ? w / scale : 0.0);
    }
  }
  return out;
}

}  // namespace

const char* TIcoParseResult::description() const noexcept {
  switch (status) {
    case IcoStatus::Ok: return "No error";
    case IcoStatus::TooShort: return "The bytes end inside the icon header or directory";
    case IcoStatus::NotIco: return "The bytes are not an icon file";
    case IcoStatus::NoImages: return "The icon file holds no image";
    case IcoStatus::ImageOutside: return "An image of the icon file lies outside its bytes";
  }
  // Reached only by a status value outside the named ones. The texts are literals, so the pointers
  // stay valid.
  return "Unknown error";
}

// Images are handed over only when the whole directory passes; one entry outside the bytes fails
// the file. Returns that set no status leave the one TIcoParseResult starts with.
TIcoParseResult ParseIco(std::span<const std::uint8_t> bytes) {
  TIcoParseResult result;
  if (bytes.size() < kHeaderSize) return result;
  // The first field is reserved and must be 0, and type 1 means icon. A cursor file has type 2 and
  // so ends up as NotIco.
  if (ReadLe(bytes, 0, 2) != 0 || ReadLe(bytes, 2, 2) != 1) {
    result.status = IcoStatus::NotIco;
    return result;
  }
  const std::size_t count = ReadLe(bytes, 4, 2);
  if (count == 0) {
    result.status = IcoStatus::NoImages;
    return result;
  }
  // At most 65535 entries of 16 bytes: no overflow, and nothing is reserved
  // before the bytes are known to hold the whole directory.
  const std::size_t directoryEnd = kHeaderSize + count * kEntrySize;
  if (directoryEnd > bytes.size()) return result;

  std::vector<TIcoEntry> images;
  images.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = kHeaderSize + i * kEntrySize;
    TIcoEntry e;
    // One byte cannot hold 256, so the format stores that side as 0.
    e.width = bytes[at] == 0 ? 256 : bytes[at];
    e.height = bytes[at + 1] == 0 ? 256 : bytes[at + 1];
    e.bitCount = static_cast<int>(ReadLe(bytes, at + 6, 2));
    e.size = ReadLe(bytes, at + 8, 4);
    e.offset = ReadLe(bytes, at + 12, 4);
    // The offset is checked before the subtraction, which therefore cannot wrap, and offset + size
    // is never formed. In a file of 1000 bytes, offset 900 with size 101 fails because only 100
    // bytes remain. An image may not overlap the directory either.
    if (e.size == 0 || e.offset < directoryEnd || e.offset > bytes.size() || e.size > bytes.size() - e.offset) {
      result.status = IcoStatus::ImageOutside;
      return result;
    }
    const auto data = bytes.subspan(e.offset, e.size);
    e.png = IsPng(data);
    // A PNG is judged by its signature alone and is not decoded. An image that cannot be drawn
    // does not fail the file; PickIcoEntry passes over it.
    e.drawable = e.png || DibDrawable(data);
    images.push_back(e);
  }
  result.status = IcoStatus::Ok;
  result.images = std::move(images);
  return result;
}

// Prefers the narrowest image at least as wide as wanted, and failing that the widest: from 16, 32
// and 48, wanted 24 gives 32 and wanted 64 gives 48. Equal widths go to the higher bit count, and
// on a full tie the earlier entry stays. Empty when no image is drawable.
std::optional<TIcoEntry> PickIcoEntry(const TIcoParseResult& ico, int wanted) {
  std::optional<TIcoEntry> best;
  auto better = [wanted](const TIcoEntry& a, const TIcoEntry& b) {
    const bool aFits = a.width >= wanted, bFits = b.width >= wanted;
    if (aFits != bFits) return aFits;
    if (a.width != b.width) return aFits ? a.width < b.width : a.width > b.width;
    return a.bitCount > b.bitCount;
  };
  for (const auto& e : ico.images) {
    if (!e.drawable) continue;
    if (!best || better(e, *best)) best = e;
  }
  return best;
}

bool TBgraImage::Valid() const noexcept {
  // The sides are tested first, so a negative one never reaches the unsigned product.
  return width > 0 && height > 0 &&
         pixels.size() == static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
}

TBgraImage ScaleDownToFit(const TBgraImage& image, int maxSide) {
  if (!image.Valid() || maxSide < 1) return {};
  // Never enlarges: an image that already fits comes back unchanged.
  if (image.width <= maxSide && image.height <= maxSide) return image;
  const int sw = image.width, sh = image.height;
  int dw, dh;
  if (sw >= sh) {
    dw = maxSide;
    // The longer side becomes maxSide and the other follows in proportion: 1000 by 300 into 256
    // gives 76.8, rounded to 77. The floor of 1 keeps a very thin image from losing a side
    // altogether.
    dh = std::max(1, static_cast<int>(std::lround(static_cast<double>(sh) * maxSide / sw)));
  } else {
    dh = maxSide;
    dw = std::max(1, static_cast<int>(std::lround(static_cast<double>(sw) * maxSide / sh)));
  }
  // Averaged with colours weighted by their alpha, so that the colour of an
  // invisible pixel does not bleed into the edge of a visible one.
  const auto columns = AreaWeights(sw, dw);
  const auto rows = AreaWeights(sh, dh);
  // Result of the first pass, already narrowed to dw but still sh rows high. It stays in doubles
  // and weighted by alpha, so rounding happens only once, at the end.
  std::vector<double> across(static_cast<std::size_t>(dw) * sh * 4, 0.0);
  for (int y = 0; y < sh; ++y) {
    const std::uint8_t* src = image.pixels.data() + static_cast<std::size_t>(y) * sw * 4;
    double* dst = across.data() + static_cast<std::size_t>(y) * dw * 4;
    for (int x = 0; x < dw; ++x) {
      const auto& c = columns[static_cast<std::size_t>(x)];
      double acc[4] = {0, 0, 0, 0};
      for (std::size_t k = 0; k < c.weights.size(); ++k) {
        const std::uint8_t* p = src + (static_cast<std::size_t>(c.first) + k) * 4;
        const double a = p[3] * c.weights[k];
        acc[0] += p[0] * a;
        acc[1] += p[1] * a;
        acc[2] += p[2] * a;
        acc[3] += a;
      }
      std::copy(acc, acc + 4, dst + static_cast<std::size_t>(x) * 4);
    }
  }
  TBgraImage out;
  out.width = dw;
  out.height = dh;
  out.pixels.resize(static_cast<std::size_t>(dw) * dh * 4);
  for (int y = 0; y < dh; ++y) {
    const auto& r = rows[static_cast<std::size_t>(y)];
    for (int x = 0; x < dw; ++x) {
      double acc[4] = {0, 0, 0, 0};
      for (std::size_t k = 0; k < r.weights.size(); ++k) {
        const double* p = across.data() + ((static_cast<std::size_t>(r.first) + k) * dw + x) * 4;
        for (int ch = 0; ch < 4; ++ch) acc[ch] += p[ch] * r.weights[k];
      }
      std::uint8_t* o = out.pixels.data() + (static_cast<std::size_t>(y) * dw + x) * 4;
      const double alpha = acc[3];
      for (int ch = 0; ch < 3; ++ch) {
        // Dividing by the summed alpha undoes the weighting. An opaque pixel of colour 200 and a
        // transparent one of 50, in equal shares, give 25500 / 127.5 = 200 with alpha 128. Where
        // all is transparent there is nothing to divide by, and the colour becomes 0.
        const double v = alpha > 0 ? acc[ch] / alpha : 0.0;
        o[ch] = static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
      }
      o[3] = static_cast<std::uint8_t>(std::clamp(std::lround(alpha), 0L, 255L));
    }
  }
  return out;
}

TBgraImage CentreOnSquare(const TBgraImage& image) {
  if (!image.Valid()) return {};
  if (image.width == image.height) return image;
  const int side = std::max(image.width, image.height);
  TBgraImage out;
  out.width = out.height = side;
  // Zero bytes are fully transparent pixels, so the added margin is invisible.
  out.pixels.assign(static_cast<std::size_t>(side) * side * 4, 0);
  // An odd remainder goes to the right or the bottom: 256 by 77 gets 89 rows above and 90 below.
  const int left = (side - image.width) / 2, top = (side - image.height) / 2;
  const std::size_t rowBytes = static_cast<std::size_t>(image.width) * 4;
  for (int y = 0; y < image.height; ++y)
    std::copy_n(image.pixels.data() + static_cast<std::size_t>(y) * rowBytes, rowBytes,
                out.pixels.data() + (static_cast<std::size_t>(top + y) * side + left) * 4);
  return out;
}

std::vector<std::uint8_t> WriteIcoDib(const TBgraImage& image) {
  // Refuses an oversized image without scaling it, because the directory's one-byte sides cannot
  // state it.
  if (!image.Valid() || image.width > kIcoMaxSide || image.height > kIcoMaxSide) return {};
  const std::vector<std::uint8_t> dib = DibImage(image);
  auto out = OneImageHeader(image.width, image.height, dib.size());
  out.insert(out.end(), dib.begin(), dib.end());
  return out;
}

// The sides are written to the directory as the caller gives them, and are not compared with those
// inside the PNG.
std::vector<std::uint8_t> WriteIcoPng(int width, int height, std::span<const std::uint8_t> png) {
  if (width < 1 || width > kIcoMaxSide || height < 1 || height > kIcoMaxSide || !IsPng(png)) return {};
  // The format keeps sizes and offsets in 32 bits. Subtracting from the limit avoids a sum that
  // could wrap.
  if (png.size() > 0xFFFFFFFFu - kHeaderSize - kEntrySize) return {};
  auto out = OneImageHeader(width, height, png.size());
  out.insert(out.end(), png.begin(), png.end());
  return out;
}

std::vector<std::uint8_t> MakeIcoFile(const TBgraImage& image, const TPngEncoder& encodePng) {
  // Shrinking comes first, so the square is at most kIcoMaxSide wide. An invalid image passes
  // through both steps as an empty one and is caught below.
  const TBgraImage icon = CentreOnSquare(ScaleDownToFit(image, kIcoMaxSide));
  if (!icon.Valid()) return {};
  if (icon.width > kIcoPngAbove && encodePng) {
    if (const auto png = encodePng(icon)) {
      auto bytes = WriteIcoPng(icon.width, icon.height, *png);
      // An empty result means WriteIcoPng refused the encoder's bytes, and the DIB is written in
      // its place.
      if (!bytes.empty()) return bytes;
    }
  }
  return WriteIcoDib(icon);
}

// Unlike MakeIcoFile it neither shrinks nor squares: one invalid or oversized image refuses the
// whole set. The count is limited because the header holds it in 16 bits.
std::vector<std::uint8_t> WriteIcoImages(std::span<const TBgraImage> images, const TPngEncoder& encodePng) {
  if (images.empty() || images.size() > 0xFFFF) return {};
  std::vector<TImageSlot> slots;
  std::vector<std::vector<std::uint8_t>> bodies;
  std::size_t total = 0;
  for (const TBgraImage& image : images) {
    if (!image.Valid() || image.width > kIcoMaxSide || image.height > kIcoMaxSide) return {};
    bodies.push_back(EntryImage(image, encodePng));
    // Slots and bodies grow together, which keeps each directory entry matched to its image when
    // the bodies are appended.
    slots.push_back({image.width, image.height, bodies.back().size()});
    total += bodies.back().size();
  }
  // Checked before the header is built, since IcoHeader cuts sizes and offsets to 32 bits without
  // a test of its own.
  if (total > 0xFFFFFFFFu - kHeaderSize - kEntrySize * images.size()) return {};
  auto out = IcoHeader(slots, total);
  for (const auto& body : bodies) out.insert(out.end(), body.begin(), body.end());
  return out;
}

}  // namespace dorvane
