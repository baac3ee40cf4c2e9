#include "ui/Icons_win.h"

#include <cstring>

#include "model/EditorLogic.h"
#include "platform/FileSystem.h"
#include "platform/IcoFile.h"
#include "platform/Imaging.h"
#include "platform/Shell_win.h"

namespace dorvane {

UniqueIcon LoadIcoBytes(std::span<const std::uint8_t> bytes, int size) {
  const auto image = PickIcoEntry(ParseIco(bytes), size);
  if (!image) return UniqueIcon();
  // The system reads the image directly from the bytes; the ICO reader has
  // checked that it lies within them.
  auto* data = const_cast<PBYTE>(bytes.data() + image->offset);
  return UniqueIcon(::CreateIconFromResourceEx(data, static_cast<DWORD>(image->size), TRUE, 0x00030000, size, size,
                                               LR_DEFAULTCOLOR));
}

std::vector<std::uint8_t> IconFromChosenFile(const std::wstring& file) {
  switch (IconSourceFor(file)) {
    case IconSource::IcoFile: {
      const auto bytes = ReadFileBytes(file);
      if (!bytes) return {};
      std::vector<std::uint8_t> ico(bytes->begin(), bytes->end());
      if (!PickIcoEntry(ParseIco(ico), 1)) return {};
      return ico;
    }
    case IconSource::PngImage:
      return IcoFromImageFile(file);
    case IconSource::Shell: {
      // A shortcut's icon carries the arrow, as the shell shows it.
      const std::optional<TShellFileInfo> info = ShellFileInfo(file);
      if (!info) return {};
      UniqueIcon icon = ShellIconOf(file, info->isLink);
      return icon ? IcoFromIcon(icon.get()) : std::vector<std::uint8_t>{};
    }
  }
  return {};
}

std::vector<std::uint8_t> OneImageIcon(const std::vector<std::uint8_t>& bytes) {
  const TIcoParseResult ico = ParseIco(bytes);
  if (ico && ico.images.size() == 1 && ico.images[0].bitCount == 32 && ico.images[0].drawable) return bytes;
  const std::optional<TBgraImage> image = DecodeIcoImage(bytes);
  return image ? MakeIcoFile(*image, EncodePng) : std::vector<std::uint8_t>{};
}

bool TIconPainter::Draw(HDC dc, int x, int y, std::span<const std::uint8_t> bytes, int size) {
  const auto image = PickIcoEntry(ParseIco(bytes), size);
  if (!image) return false;
  if (image->width == size && image->height == size && image->bitCount == 32 &&
      Blend(dc, x, y, bytes.data() + image->offset, image->size, size))
    return true;
  UniqueIcon icon = LoadIcoBytes(bytes, size);
  if (!icon) return false;
  ::DrawIconEx(dc, x, y, icon.get(), size, size, 0, nullptr, DI_NORMAL);
  return true;
}

bool TIconPainter::Blend(HDC dc, int x, int y, const std::uint8_t* image, std::size_t imageSize, int size) {
  // An ICO image is a bottom-up DIB of twice its height (colour, then mask).
  BITMAPINFOHEADER h{};
  if (imageSize < sizeof h) return false;
  std::memcpy(&h, image, sizeof h);
  const std::size_t pixelBytes = static_cast<std::size_t>(size) * size * 4;
  if (h.biSize < sizeof h || h.biWidth != size || h.biHeight != 2 * size || h.biBitCount != 32 ||
      h.biCompression != BI_RGB || imageSize < h.biSize || imageSize - h.biSize < pixelBytes)
    return false;
  const std::uint8_t* pixels = image + h.biSize;

  if (size_ != size) {
    dc_.reset(::CreateCompatibleDC(dc));
    void* bits = nullptr;
    bitmap_ = MakeDibSection32(dc, size, size, &bits);  // bottom-up, as the icon's rows are stored
    if (!dc_ || !bitmap_ || !bits) {
      dc_.reset();
      bitmap_.reset();
      size_ = 0;
      return false;
    }
    ::SelectObject(dc_.get(), bitmap_.get());
    bits_ = bits;
    size_ = size;
  }
  ::GdiFlush();
  // Blending wants colours premultiplied by their alpha. An image without
  // any alpha uses its mask instead: the system icon path draws that.
  auto* out = static_cast<std::uint8_t*>(bits_);
  bool anyAlpha = false;
  for (std::size_t i = 0; i < pixelBytes; i += 4) {
    const unsigned a = pixels[i + 3];
    anyAlpha |= a != 0;
    out[i] = static_cast<std::uint8_t>(pixels[i] * a / 255);
    out[i + 1] = static_cast<std::uint8_t>(pixels[i + 1] * a / 255);
    out[i + 2] = static_cast<std::uint8_t>(pixels[i + 2] * a / 255);
    out[i + 3] = static_cast<std::uint8_t>(a);
  }
  if (!anyAlpha) return false;
  const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  return ::GdiAlphaBlend(dc, x, y, size, size, dc_.get(), 0, 0, size, size, blend) != FALSE;
}

}  // namespace dorvane
