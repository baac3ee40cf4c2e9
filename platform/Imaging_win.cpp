/*
 * Turns image files and icon bytes into straight-alpha BGRA pixels, and such pixels into PNG bytes
 * or a larger image. The file decoder, the PNG encoder and the scaler each open a COM scope,
 * create their own imaging factory and chain WIC objects on it, so nothing is kept between calls.
 * The icon path needs no factory: it relies on ParseIco and PickIcoEntry for the bounds and on
 * user32 for the decoding. A step that fails ends the function with nothing rather than a partial
 * image.
 */
#include "platform/Imaging.h"

#include <wincodec.h>

#include <algorithm>

#include "platform/Handles_win.h"
#include "platform/Shell_win.h"

namespace dorvane {

namespace {

// The call's result is not looked at, since a failure leaves the pointer null and the callers test
// that. COM must already be initialised on the thread, so callers declare their ComScope first;
// being declared first, it is also destroyed after the COM pointers.
ComPtr<IWICImagingFactory> Factory() {
  ComPtr<IWICImagingFactory> factory;
  ::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                     factory.put_void());
  return factory;
}

}  // namespace

std::optional<TBgraImage> DecodeImageFile(const std::wstring& path) {
  ComScope com;
  auto factory = Factory();
  if (!factory) return std::nullopt;
  ComPtr<IWICBitmapDecoder> decoder;
  if (FAILED(factory->CreateDecoderFromFilename(path.c_str(), nullptr, GENERIC_READ, WICDecodeMetadataCacheOnDemand,
                                                decoder.put())))
    return std::nullopt;
  ComPtr<IWICBitmapFrameDecode> frame;
  if (FAILED(decoder->GetFrame(0, frame.put()))) return std::nullopt;
  // Every source format is converted to straight-alpha BGRA; one without
  // transparency comes out opaque.
  ComPtr<IWICFormatConverter> converter;
  if (FAILED(factory->CreateFormatConverter(converter.put())) ||
      FAILED(converter->Initialize(frame.get(), GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                   WICBitmapPaletteTypeCustom)))
    return std::nullopt;
  UINT width = 0, height = 0;
  // Checked before the buffer is allocated, and multiplied in 64 bits because two UINTs could
  // wrap. 8192 x 8192 is exactly the limit and passes; its 268,435,456 bytes still fit the UINT
  // sizes CopyPixels takes.
  if (FAILED(converter->GetSize(&width, &height)) || width == 0 || height == 0 ||
      static_cast<std::uint64_t>(width) * height > kMaxDecodedPixels)
    return std::nullopt;
  TBgraImage image;
  image.width = static_cast<int>(width);
  image.height = static_cast<int>(height);
  image.pixels.resize(static_cast<std::size_t>(width) * height * 4);
  if (FAILED(converter->CopyPixels(nullptr, width * 4, static_cast<UINT>(image.pixels.size()), image.pixels.data())))
    return std::nullopt;
  return image;
}

std::optional<std::vector<std::uint8_t>> EncodePng(const TBgraImage& image) {
  if (!image.Valid()) return std::nullopt;
  ComScope com;
  auto factory = Factory();
  if (!factory) return std::nullopt;
  ComPtr<IStream> stream;
  // TRUE makes the stream own its memory block and free it on release, so the handle fetched below
  // is not freed here.
  if (FAILED(::CreateStreamOnHGlobal(nullptr, TRUE, stream.put()))) return std::nullopt;
  ComPtr<IWICBitmapEncoder> encoder;
  if (FAILED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.put())) ||
      FAILED(encoder->Initialize(stream.get(), WICBitmapEncoderNoCache)))
    return std::nullopt;
  ComPtr<IWICBitmapFrameEncode> frame;
  ComPtr<IPropertyBag2> options;
  if (FAILED(encoder->CreateNewFrame(frame.put(), options.put())) || FAILED(frame->Initialize(options.get())) ||
      FAILED(frame->SetSize(static_cast<UINT>(image.width), static_cast<UINT>(image.height))))
    return std::nullopt;
  WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGRA;
  // The encoder may only offer something else; then the alpha would be lost.
  if (FAILED(frame->SetPixelFormat(&format)) || format != GUID_WICPixelFormat32bppBGRA) return std::nullopt;
  const UINT stride = static_cast<UINT>(image.width) * 4;
  // The frame must be committed before the encoder, and both before the stream holds a complete
  // PNG.
  if (FAILED(frame->WritePixels(static_cast<UINT>(image.height), stride, static_cast<UINT>(image.pixels.size()),
                                const_cast<BYTE*>(image.pixels.data()))) ||
      FAILED(frame->Commit()) || FAILED(encoder->Commit()))
    return std::nullopt;
  // A move of zero from the current position reports how far the encoder has written. The block
  // itself may be larger than that, so its size would not do as the length.
  ULARGE_INTEGER end{};
  if (FAILED(stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_CUR, &end))) return std::nullopt;
  HGLOBAL memory = nullptr;
  if (FAILED(::GetHGlobalFromStream(stream.get(), &memory))) return std::nullopt;
  const void* data = ::GlobalLock(memory);
  if (!data) return std::nullopt;
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  std::vector<std::uint8_t> png(bytes, bytes + end.QuadPart);
  ::GlobalUnlock(memory);
  return png;
}

std::optional<TBgraImage> DecodeIcoImage(std::span<const std::uint8_t> ico) {
  // Asking for 256 gives the largest image of an ordinary icon: with 16, 32 and 48 stored, none
  // reaches 256 and the widest, 48, is taken. Bytes that fail to parse list no images and end here
  // too.
  const std::optional<TIcoEntry> image = PickIcoEntry(ParseIco(ico), kIcoMaxSide);
  if (!image) return std::nullopt;
  // The system reads the image at its own size, PNG or DIB, from the bytes
  // the ICO reader has checked.
  auto* data = const_cast<PBYTE>(ico.data() + image->offset);
  UniqueIcon icon(::CreateIconFromResourceEx(data, static_cast<DWORD>(image->size), TRUE, 0x00030000, image->width,
                                             image->height, LR_DEFAULTCOLOR));
  if (!icon) return std::nullopt;
  return IconPixels(icon.get());
}

// Expects a square image, which ScaleToSide checks first; another shape would be stretched to side
// x side.
std::optional<TBgraImage> ScaleUpToSide(const TBgraImage& image, int side) {
  if (!image.Valid() || side < 1 || side > kIcoMaxSide) return std::nullopt;
  ComScope com;
  auto factory = Factory();
  if (!factory) return std::nullopt;
  // Scaled with premultiplied colours, so that the colour of a transparent
  // pixel does not bleed into the visible edge.
  std::vector<std::uint8_t> premultiplied = image.pixels;
  for (std::size_t i = 0; i < premultiplied.size(); i += 4)
    for (std::size_t c = 0; c < 3; ++c)
      premultiplied[i + c] = static_cast<std::uint8_t>((premultiplied[i + c] * premultiplied[i + 3] + 127) / 255);
  const UINT stride = static_cast<UINT>(image.width) * 4;
  ComPtr<IWICBitmap> source;
  if (FAILED(factory->CreateBitmapFromMemory(static_cast<UINT>(image.width), static_cast<UINT>(image.height),
                                             GUID_WICPixelFormat32bppPBGRA, stride,
                                             static_cast<UINT>(premultiplied.size()), premultiplied.data(),
                                             source.put())))
    return std::nullopt;
  ComPtr<IWICBitmapScaler> scaler;
  if (FAILED(factory->CreateBitmapScaler(scaler.put())) ||
      FAILED(scaler->Initialize(source.get(), static_cast<UINT>(side), static_cast<UINT>(side),
                                WICBitmapInterpolationModeFant)))
    return std::nullopt;
  TBgraImage out;
  out.width = out.height = side;
  out.pixels.resize(static_cast<std::size_t>(side) * side * 4);
  if (FAILED(scaler->CopyPixels(nullptr, static_cast<UINT>(side) * 4, static_cast<UINT>(out.pixels.size()),
                                out.pixels.data())))
    return std::nullopt;
  // Back to straight alpha, rounded to nearest: colour 100 at alpha 128 becomes 199. Rounding can
  // leave a colour above its alpha, and 130 at 128 would give 259, which the cast would wrap to 3
  // without the limit of 255. Alpha 0 would divide by zero, so those pixels become black.
  for (std::size_t i = 0; i < out.pixels.size(); i += 4) {
    const unsigned a = out.pixels[i + 3];
    for (std::size_t c = 0; c < 3; ++c)
      out.pixels[i + c] = a ? static_cast<std::uint8_t>(std::min(255u, (out.pixels[i + c] * 255u + a / 2) / a)) : 0;
  }
  return out;
}

}  // namespace dorvane
