// Asks the system what the per-user installer left behind, the way Windows
// itself reads it, for tests/package/msi-check.sh:
//   dv_install_probe folders            "localappdata<TAB>path", "programs<TAB>path"
//   dv_install_probe shortcut LINK      "target<TAB>path", then "id<TAB>ID" read
//                                       through the link's IPropertyStore, or
//                                       "id-unreadable<TAB>HRESULT" where the
//                                       system's link object cannot read it
//   dv_install_probe related UPGRADECODE  per product installed under that
//                                       upgrade code "product<TAB>code<TAB>version",
//                                       then "name", "publisher" and "icon" lines
//                                       as Apps & features reads them
// Output is UTF-8.
#include <windows.h>
#include <msi.h>
#include <objbase.h>
#include <propkey.h>
#include <propsys.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstdio>
#include <string>

#include "platform/CommandLine.h"
#include "platform/Text.h"

namespace {

void Print(const char* key, const std::wstring& value) {
  std::printf("%s\t%s\n", key, dorvane::ToUtf8(value).c_str());
}

// Returns an empty string when the lookup fails, so the caller still prints its key with nothing
// after the tab. The system allocates the path, so it is copied before being freed; CoTaskMemFree
// accepts null, which lets both outcomes share one call.
std::wstring KnownFolder(REFKNOWNFOLDERID id) {
  PWSTR path = nullptr;
  std::wstring out;
  if (SUCCEEDED(::SHGetKnownFolderPath(id, 0, nullptr, &path))) out = path;
  ::CoTaskMemFree(path);
  return out;
}

// The result is 0 once the target has been read and 1 if the link cannot be created, loaded or
// asked for its target. An unreadable ID is only printed and leaves the result alone.
int Shortcut(const std::wstring& file) {
  IShellLinkW* link = nullptr;
  if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&link))))
    return 1;
  int status = 1;
  IPersistFile* persist = nullptr;
  if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist))) &&
      SUCCEEDED(persist->Load(file.c_str(), STGM_READ))) {
    wchar_t target[MAX_PATH * 4] = L"";
    // SLGP_RAWPATH asks for the path as stored, with environment variables left unexpanded.
    if (SUCCEEDED(link->GetPath(target, static_cast<int>(std::size(target)), nullptr, SLGP_RAWPATH))) {
      Print("target", target);
      status = 0;
    }
    IPropertyStore* store = nullptr;
    HRESULT hr = link->QueryInterface(IID_IPropertyStore, reinterpret_cast<void**>(&store));
    if (SUCCEEDED(hr)) {
      PROPVARIANT value;
      ::PropVariantInit(&value);
      hr = store->GetValue(PKEY_AppUserModel_ID, &value);
      // A property the link lacks is no error: GetValue succeeds with VT_EMPTY, and the line then
      // reads "id-unreadable", tab, 0x00000000. The type must be checked before pwszVal is used,
      // and that string lives only until PropVariantClear.
      if (SUCCEEDED(hr) && value.vt == VT_LPWSTR) {
        Print("id", value.pwszVal);
      } else {
        std::printf("id-unreadable\t0x%08lX\n", static_cast<unsigned long>(hr));
      }
      ::PropVariantClear(&value);
      store->Release();
    } else {
      std::printf("id-unreadable\t0x%08lX\n", static_cast<unsigned long>(hr));
    }
  }
  // Still null if the link gave no IPersistFile.
  if (persist) persist->Release();
  link->Release();
  return status;
}

int Related(const std::wstring& upgradeCode) {
  // A product code is 38 characters with its braces, plus the terminator.
  wchar_t product[39];
  // Captures the buffer by reference, so each call asks about the product the loop has just
  // fetched. A property that cannot be read gives an empty string.
  const auto info = [&product](const wchar_t* property) {
    wchar_t value[MAX_PATH * 2] = L"";
    DWORD size = static_cast<DWORD>(std::size(value));
    return ::MsiGetProductInfoW(product, property, value, &size) == ERROR_SUCCESS ? std::wstring(value) : L"";
  };
  // The index must start at 0 and rise by one per call. Any result but success ends the loop, so
  // an upgrade code with no products prints nothing and still returns 0.
  for (DWORD i = 0; ::MsiEnumRelatedProductsW(upgradeCode.c_str(), 0, i, product) == ERROR_SUCCESS; ++i) {
    std::printf("product\t%s\t%s\n", dorvane::ToUtf8(product).c_str(),
                dorvane::ToUtf8(info(INSTALLPROPERTY_VERSIONSTRING)).c_str());
    Print("name", info(INSTALLPROPERTY_PRODUCTNAME));
    Print("publisher", info(INSTALLPROPERTY_PUBLISHER));
    Print("icon", info(INSTALLPROPERTY_PRODUCTICON));
  }
  return 0;
}

}  // namespace

int main() {
  const std::vector<std::wstring> args = dorvane::ProcessArguments();
  // The shell link object needs COM on this thread. A failed start must not be paired with
  // CoUninitialize, hence the direct return.
  if (FAILED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 1;
  // Stays 2 when no command matches with its exact argument count.
  int status = 2;
  if (args.size() == 1 && args[0] == L"folders") {
    Print("localappdata", KnownFolder(FOLDERID_LocalAppData));
    Print("programs", KnownFolder(FOLDERID_Programs));
    status = 0;
  } else if (args.size() == 2 && args[0] == L"shortcut") {
    status = Shortcut(args[1]);
  } else if (args.size() == 2 && args[0] == L"related") {
    status = Related(args[1]);
  } else {
    std::fprintf(stderr, "usage: dv_install_probe folders | shortcut LINK | related UPGRADECODE\n");
  }
  ::CoUninitialize();
  return status;
}
