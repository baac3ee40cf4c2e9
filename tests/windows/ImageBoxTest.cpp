// The editor's icon box: what it holds, and which image of an icon file it
// draws for its size at a given DPI.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>

#include "platform/FileSystem.h"
#include "platform/IcoFile.h"
#include "platform/Text.h"
#include "toolkit/Controls_win.h"

namespace dorvane {
namespace {

std::wstring ImagePath(const std::wstring& name) { return FromUtf8(DV_TESTDATA) + L"\\images\\" + name; }

// A plain parent window for one control, removed with the test.
class Host {
 public:
  Host() {
    static const ATOM cls = [] {
      WNDCLASSW wc{};
      wc.lpfnWndProc = ::DefWindowProcW;
      wc.hInstance = ::GetModuleHandleW(nullptr);
      wc.lpszClassName = L"DvImageHost";
      return ::RegisterClassW(&wc);
    }();
    (void)cls;
    hwnd_.reset(::CreateWindowExW(0, L"DvImageHost", L"", WS_POPUP, 0, 0, 400, 400, nullptr, nullptr,
                                  ::GetModuleHandleW(nullptr), nullptr));
  }
  HWND get() const { return hwnd_.get(); }

 private:
  UniqueWindow hwnd_;
};

// Paints the control's box into a white 32-bit bitmap, as its parent would
// on WM_DRAWITEM, and gives the colour at a point of the box given in
// quarters of its width (0xRRGGBB); the centre by default.
unsigned PaintCentre(TImage& image, int quartersAcross = 2) {
  RECT box{};
  ::GetClientRect(image.Handle(), &box);
  BITMAPINFO bi{};
  bi.bmiHeader = {sizeof(BITMAPINFOHEADER), box.right, -box.bottom, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  unsigned* bits = nullptr;
  UniqueMemoryDc dc(::CreateCompatibleDC(nullptr));
  UniqueGdiObject bitmap(::CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0));
  HGDIOBJ old = ::SelectObject(dc.get(), bitmap.get());
  DRAWITEMSTRUCT dis{};
  dis.CtlType = ODT_STATIC;
  dis.hwndItem = image.Handle();
  dis.hDC = dc.get();
  dis.rcItem = box;
  LRESULT result = 0;
  image.Reflect(WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis), result);
  ::GdiFlush();
  const unsigned centre = bits[(box.bottom / 2) * box.right + box.right * quartersAcross / 4] & 0xFFFFFF;
  ::SelectObject(dc.get(), old);
  return centre;
}

TEST(ImageBox, DrawsTheImageThatSuitsTheBoxAtEachDpi) {
  // ImageMagick's file: 16 red, 32 lime and 48 blue pixels.
  const struct {
    int dpi;
    int boxWidth, boxHeight;
    int imageWidth;
    unsigned colour;
  } cases[] = {{96, 29, 30, 32, 0x00FF00}, {144, 44, 45, 48, 0x0000FF}, {48, 15, 15, 16, 0xFF0000}};
  for (const auto& c : cases) {
    Host host;
    TImage image(L"imgIcon", {45, 295, 29, 30}, akLeft | akBottom);
    image.CreateIn(host.get(), 100);
    image.Layout(c.dpi, {253, 336}, ::MulDiv(253, c.dpi, 96), ::MulDiv(336, c.dpi, 96));
    RECT box{};
    ::GetClientRect(image.Handle(), &box);
    ASSERT_EQ(box.right, c.boxWidth) << c.dpi;
    ASSERT_EQ(box.bottom, c.boxHeight) << c.dpi;
    ASSERT_TRUE(image.LoadFromFile(ImagePath(L"sizes-16-32-48.ico")));
    EXPECT_EQ(PaintCentre(image), c.colour) << c.dpi;
    EXPECT_EQ(image.DrawnImageWidth(), c.imageWidth) << c.dpi;
  }
}

TEST(ImageBox, KeepsTheBytesItWasGivenAndRefusesWhatItCannotDraw) {
  Host host;
  TImage image(L"imgIcon", {45, 295, 29, 30}, akLeft | akBottom);
  image.CreateIn(host.get(), 100);
  image.Layout(96, {253, 336}, 253, 336);
  const std::string file = ReadFileBytes(ImagePath(L"sizes-16-32-48.ico")).value_or("");
  ASSERT_TRUE(image.LoadFromFile(ImagePath(L"sizes-16-32-48.ico")));
  EXPECT_EQ(std::string(image.Bytes().begin(), image.Bytes().end()), file);

  // No stale icon stays behind a failed load.
  EXPECT_FALSE(image.LoadFromBytes({0, 0, 1, 0, 0, 0}));
  EXPECT_TRUE(image.Empty());
  const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
  const unsigned faceRgb = GetRValue(face) << 16 | GetGValue(face) << 8 | GetBValue(face);
  EXPECT_EQ(PaintCentre(image), faceRgb);
  EXPECT_EQ(image.DrawnImageWidth(), 0);
  EXPECT_FALSE(image.LoadFromFile(ImagePath(L"missing.ico")));
  EXPECT_TRUE(image.Empty());

  // A native icon becomes a one-image 32-bit ICO of its own size.
  const std::wstring pngIco = ImagePath(L"png-256.ico");
  const std::string pngBytes = ReadFileBytes(pngIco).value_or("");
  HICON handle = ::CreateIconFromResourceEx(reinterpret_cast<PBYTE>(const_cast<char*>(pngBytes.data() + 22)),
                                            static_cast<DWORD>(pngBytes.size() - 22), TRUE, 0x00030000, 48, 48,
                                            LR_DEFAULTCOLOR);
  ASSERT_TRUE(handle);
  ASSERT_TRUE(image.SetIconHandle(UniqueIcon(handle)));
  const auto parsed = ParseIco(image.Bytes());
  ASSERT_TRUE(parsed);
  ASSERT_EQ(parsed.images.size(), 1u);
  EXPECT_EQ(parsed.images[0].width, 48);
  EXPECT_EQ(parsed.images[0].bitCount, 32);
  // Its left half is opaque red, its right half transparent over the box.
  EXPECT_EQ(PaintCentre(image, 1), 0xFF0000u);
  EXPECT_EQ(PaintCentre(image, 3), faceRgb);
}

}  // namespace
}  // namespace dorvane
