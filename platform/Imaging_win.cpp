#include "platform/Imaging.h"

#include <wincodec.h>

#include "platform/Handles_win.h"

namespace dorvane {

namespace {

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
  if (FAILED(frame->WritePixels(static_cast<UINT>(image.height), stride, static_cast<UINT>(image.pixels.size()),
                                const_cast<BYTE*>(image.pixels.data()))) ||
      FAILED(frame->Commit()) || FAILED(encoder->Commit()))
    return std::nullopt;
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

}  // namespace dorvane
