#include "platform/Shell_win.h"

#include <knownfolders.h>
#include <propkey.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstring>
#include <cwchar>

#include "platform/AppUserModelId.h"
#include "platform/AtomicFile.h"
#include "platform/FileSystem.h"
#include "platform/Imaging.h"
#include "platform/ShellLinkFile.h"
#include "platform/Text.h"

namespace dorvane {

namespace {

// Long enough for any path the system can name; the link interface has no
// way to ask for the length first.
constexpr int kLinkBuffer = 32768;

// A step of a shell call (writing a shortcut, opening a folder), marked for
// the catalogue: the step is translated where it is shown, the system's
// message stays as the system gives it, in the system's language.
TReason StepFailed(const wchar_t* step, HRESULT hr) {
  wchar_t* text = nullptr;
  const DWORD n = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      static_cast<DWORD>(hr), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring message = n ? std::wstring(text, n) : std::wstring();
  if (text) ::LocalFree(text);
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' '))
    message.pop_back();
  wchar_t code[16];
  std::swprintf(code, 16, L"0x%08lX", static_cast<unsigned long>(hr));
  const std::wstring system = message.empty() ? std::wstring(code) : message + L" (" + code + L")";
  // TRANSLATORS: the first %s is a step of a shell call ("Saving the
  // shortcut", "Opening its folder"), the second the system's own message
  // with its error code.
  return TReason(N_(L"%s failed: %s"), {TReason(step), TReason::Verbatim(system)});
}

template <class Getter>
std::wstring ReadLinkText(Getter get) {
  std::wstring buffer(kLinkBuffer, L'\0');
  if (FAILED(get(buffer.data(), kLinkBuffer))) return {};
  buffer.back() = L'\0';
  buffer.resize(std::wcslen(buffer.c_str()));
  return buffer;
}

}  // namespace

std::optional<TShortcut> ReadShortcut(const std::wstring& path) {
  ComScope com;
  ComPtr<IShellLinkW> link;
  if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.put_void())))
    return std::nullopt;
  auto file = link.as<IPersistFile>(IID_IPersistFile);
  if (!file || FAILED(file->Load(path.c_str(), STGM_READ))) return std::nullopt;
  // A moved target is looked for without a dialog, for at most a second, and
  // what is found is not written back into the user's shortcut. A target not
  // found leaves the stored path, which is still what the shortcut says.
  link->Resolve(nullptr, MAKELONG(SLR_ANY_MATCH | SLR_NO_UI | SLR_NOUPDATE, 1000));
  TShortcut shortcut;
  shortcut.target = ReadLinkText([&](wchar_t* b, int n) { return link->GetPath(b, n, nullptr, SLGP_UNCPRIORITY); });
  // No Windows path holds a '?'. One here stands for characters lost to the
  // ANSI code page: some link writers (Wine's among them) store the plain
  // path in ANSI only. The item list keeps every name in Unicode.
  if (shortcut.target.find(L'?') != std::wstring::npos) {
    CoTaskMemPtr<ITEMIDLIST> items;
    if (SUCCEEDED(link->GetIDList(items.put())) && items) {
      std::wstring fromItems(kLinkBuffer, L'\0');
      if (::SHGetPathFromIDListEx(items.get(), fromItems.data(), kLinkBuffer, GPFIDL_DEFAULT)) {
        fromItems.resize(std::wcslen(fromItems.c_str()));
        if (!fromItems.empty() && fromItems.find(L'?') == std::wstring::npos) shortcut.target = std::move(fromItems);
      }
    }
  }
  shortcut.workingDir = ReadLinkText([&](wchar_t* b, int n) { return link->GetWorkingDirectory(b, n); });
  shortcut.arguments = ReadLinkText([&](wchar_t* b, int n) { return link->GetArguments(b, n); });
  return shortcut;
}

TShellResult ShowInFolder(const std::wstring& path) {
  // The shell parses no "." or ".." steps: the path it is given is the full one.
  std::wstring full(kLinkBuffer, L'\0');
  const DWORD n = ::GetFullPathNameW(path.c_str(), kLinkBuffer, full.data(), nullptr);
  if (n == 0 || n >= static_cast<DWORD>(kLinkBuffer))
    return {false, StepFailed(N_(L"Finding the file"), HRESULT_FROM_WIN32(::GetLastError()))};
  full.resize(n);
  ComScope com;
  CoTaskMemPtr<ITEMIDLIST> item;
  HRESULT hr = ::SHParseDisplayName(full.c_str(), nullptr, item.put(), 0, nullptr);
  if (FAILED(hr)) return {false, StepFailed(N_(L"Finding the file"), hr)};
  // One absolute item and no children: the shell opens the item's parent
  // and selects it, for a folder as for a file.
  if (FAILED(hr = ::SHOpenFolderAndSelectItems(item.get(), 0, nullptr, 0)))
    return {false, StepFailed(N_(L"Opening its folder"), hr)};
  return {true, {}};
}

TShellResult WriteShortcut(const std::wstring& linkPath, const std::wstring& target, const std::wstring& arguments,
                           const std::wstring& workingDir, const std::wstring& appUserModelId,
                           const std::wstring& iconPath) {
  ComScope com;
  ComPtr<IShellLinkW> link;
  HRESULT hr = ::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.put_void());
  if (FAILED(hr)) return {false, StepFailed(N_(L"Creating the shell link object"), hr)};
  if (FAILED(hr = link->SetPath(target.c_str()))) return {false, StepFailed(N_(L"Setting the target"), hr)};
  if (FAILED(hr = link->SetArguments(arguments.c_str()))) return {false, StepFailed(N_(L"Setting the arguments"), hr)};
  if (FAILED(hr = link->SetWorkingDirectory(workingDir.c_str())))
    return {false, StepFailed(N_(L"Setting the working folder"), hr)};
  if (!iconPath.empty() && FAILED(hr = link->SetIconLocation(iconPath.c_str(), 0)))
    return {false, StepFailed(N_(L"Setting the shortcut's icon"), hr)};
  if (!appUserModelId.empty()) {
    auto store = link.as<IPropertyStore>(IID_IPropertyStore);
    if (!store) return {false, StepFailed(N_(L"Opening the shortcut's properties"), E_NOINTERFACE)};
    // Built by hand: the helper that would do it lives in shlwapi, a library
    // every start would then load for the sake of one rare command.
    PROPVARIANT value;
    ::PropVariantInit(&value);
    const std::size_t bytes = (appUserModelId.size() + 1) * sizeof(wchar_t);
    if (auto* text = static_cast<wchar_t*>(::CoTaskMemAlloc(bytes))) {
      std::memcpy(text, appUserModelId.c_str(), bytes);
      value.vt = VT_LPWSTR;
      value.pwszVal = text;
      hr = S_OK;
    } else {
      hr = E_OUTOFMEMORY;
    }
    if (SUCCEEDED(hr)) hr = store->SetValue(PKEY_AppUserModel_ID, value);
    ::PropVariantClear(&value);
    if (SUCCEEDED(hr)) hr = store->Commit();
    if (FAILED(hr)) return {false, StepFailed(N_(L"Setting the application id"), hr)};
  }
  auto file = link.as<IPersistFile>(IID_IPersistFile);
  if (!file) return {false, StepFailed(N_(L"Saving the shortcut"), E_NOINTERFACE)};
  if (FAILED(hr = file->Save(linkPath.c_str(), FALSE))) return {false, StepFailed(N_(L"Saving the shortcut"), hr)};
  return {true, {}};
}

std::vector<TShortcutFolder> LauncherShortcutFolders() {
  std::vector<TShortcutFolder> folders;
  auto known = [](REFKNOWNFOLDERID id) {
    CoTaskMemPtr<wchar_t> path;
    // Not made when missing: a folder that is not there holds no shortcut.
    if (FAILED(::SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, path.put())) || !path) return std::wstring();
    std::wstring folder = path.get();
    while (folder.size() > 3 && IsPathDelimiter(folder.back())) folder.pop_back();
    return folder;
  };
  if (std::wstring desktop = known(FOLDERID_Desktop); !desktop.empty()) folders.push_back({desktop, false});
  if (std::wstring programs = known(FOLDERID_Programs); !programs.empty()) folders.push_back({programs, true});
  // The taskbar keeps its own copy of each pinned shortcut here; the
  // ImplicitAppShortcuts subfolders hold the ones it made itself.
  if (std::wstring roaming = known(FOLDERID_RoamingAppData); !roaming.empty())
    folders.push_back({roaming + L"\\Microsoft\\Internet Explorer\\Quick Launch\\User Pinned\\TaskBar", true});
  return folders;
}

namespace {

// The shortcut files of a folder and, when asked, of its subfolders. A
// folder that leads elsewhere (a junction, a symbolic link) is not entered,
// so no loop of links can keep the walk going.
void CollectShortcuts(const std::wstring& folder, bool recursive, int depth, std::vector<std::wstring>& out) {
  for (const DirEntry& entry : ListDirectory(folder)) {
    const std::wstring path = folder + L'\\' + entry.name;
    if (entry.isDirectory) {
      if (!recursive || depth >= 32) continue;
      const DWORD attributes = ::GetFileAttributesW(ExtendedPath(path).c_str());
      if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) continue;
      CollectShortcuts(path, true, depth + 1, out);
    } else if (EqualsAsciiNoCase(ExtensionPart(entry.name), L".lnk")) {
      out.push_back(path);
    }
  }
}

bool IsAbsoluteWindowsPath(const std::wstring& path) {
  return (path.size() >= 3 && path[1] == L':' && IsPathDelimiter(path[2])) ||
         (path.size() >= 2 && IsPathDelimiter(path[0]) && IsPathDelimiter(path[1]));
}

// What one shortcut says, read through the shell's link object.
struct TLinkFields {
  std::wstring target;
  std::wstring arguments;
  std::wstring workingDir;
  std::wstring iconLocation;  // environment variables expanded
  int iconIndex = 0;
};

std::optional<TLinkFields> ReadLinkFields(const std::wstring& path, HRESULT& created) {
  ComPtr<IShellLinkW> link;
  created = ::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.put_void());
  if (FAILED(created)) return std::nullopt;
  auto file = link.as<IPersistFile>(IID_IPersistFile);
  // Read only: a shortcut that turns out to be another program's is never
  // opened for writing.
  if (!file || FAILED(file->Load(path.c_str(), STGM_READ))) return std::nullopt;
  TLinkFields fields;
  fields.target = ReadLinkText([&](wchar_t* b, int n) { return link->GetPath(b, n, nullptr, 0); });
  fields.arguments = ReadLinkText([&](wchar_t* b, int n) { return link->GetArguments(b, n); });
  fields.workingDir = ReadLinkText([&](wchar_t* b, int n) { return link->GetWorkingDirectory(b, n); });
  int index = 0;
  const std::wstring icon = ReadLinkText([&](wchar_t* b, int n) { return link->GetIconLocation(b, n, &index); });
  fields.iconIndex = index;
  if (!icon.empty()) {
    std::wstring expanded(kLinkBuffer, L'\0');
    const DWORD n = ::ExpandEnvironmentStringsW(icon.c_str(), expanded.data(), kLinkBuffer);
    fields.iconLocation = n > 0 && n <= static_cast<DWORD>(kLinkBuffer) ? expanded.substr(0, n - 1) : icon;
  }
  return fields;
}

// The launcher file a shortcut's argument names: the whole argument, quotes
// taken off, counted from the shortcut's working folder when relative.
std::wstring ArgumentFile(const TLinkFields& fields) {
  std::wstring argument = fields.arguments;
  while (!argument.empty() && argument.back() == L' ') argument.pop_back();
  while (!argument.empty() && argument.front() == L' ') argument.erase(0, 1);
  if (argument.size() >= 2 && argument.front() == L'"' && argument.back() == L'"')
    argument = argument.substr(1, argument.size() - 2);
  if (argument.empty() || argument.find(L'"') != std::wstring::npos) return {};
  if (!IsAbsoluteWindowsPath(argument) && !fields.workingDir.empty()) {
    std::wstring folder = fields.workingDir;
    if (!IsPathDelimiter(folder.back())) folder += L'\\';
    argument = folder + argument;
  }
  return argument;
}

}  // namespace

TShellResult SetLauncherShortcutIcons(const std::vector<TShortcutFolder>& folders, const std::wstring& configPath,
                                      const std::wstring& iconPath, TShortcutIconChange* change) {
  TShortcutIconChange found;
  const std::optional<TFileKey> config = FileKeyOf(configPath);
  if (!config) return {false, StepFailed(N_(L"Finding the file"), HRESULT_FROM_WIN32(::GetLastError()))};
  const std::optional<TFileKey> icon = FileKeyOf(iconPath);
  if (!icon) return {false, StepFailed(N_(L"Finding the file"), HRESULT_FROM_WIN32(::GetLastError()))};
  const std::wstring program = ExecutablePath();
  const std::optional<TFileKey> programKey = FileKeyOf(program);
  ComScope com;

  std::vector<std::wstring> links;
  for (const TShortcutFolder& folder : folders) {
    std::wstring path = folder.path;
    while (path.size() > 3 && IsPathDelimiter(path.back())) path.pop_back();
    CollectShortcuts(path, folder.recursive, 0, links);
  }
  // What the shell showed each changed shortcut with: the old icon's place
  // and its image in the system's image list; and the shortcuts changed.
  struct TShownImage {
    std::wstring file;
    int index = 0;
    int image = -1;
  };
  std::vector<TShownImage> shown;
  std::vector<std::wstring> changed;
  // A shortcut that cannot take the icon (read-only, say) leaves the others
  // to take it; the first failure is what the user is told.
  TShellResult result{true, {}};
  for (const std::wstring& path : links) {
    HRESULT created = S_OK;
    const std::optional<TLinkFields> fields = ReadLinkFields(path, created);
    if (FAILED(created)) return {false, StepFailed(N_(L"Creating the shell link object"), created)};
    // Another program's shortcut that cannot be read is none of ours.
    if (!fields) continue;
    const std::wstring argument = ArgumentFile(*fields);
    // The launcher's, by the file its argument opens; started by this
    // program (or a copy of it by the same name), not by an editor the user
    // opens launcher files with.
    const bool launcher = !argument.empty() && FileKeyOf(argument) == config &&
                          ((programKey && FileKeyOf(fields->target) == programKey) ||
                           EqualsAsciiNoCase(FileNameOf(fields->target), FileNameOf(program)));
    if (!launcher) {
      if (!fields->iconLocation.empty()) found.iconsInUse.push_back(fields->iconLocation);
      continue;
    }
    // The icon file lies beside the launcher file: named through the same
    // folder the shortcut names the launcher by, it keeps working wherever
    // that spelling does (another drive letter for it may be gone at the
    // next sign-in). A hard link elsewhere gets the path as given.
    std::wstring location = FolderOf(argument) + FileNameOf(iconPath);
    if (FileKeyOf(location) != icon) location = iconPath;
    if (!fields->iconLocation.empty()) found.formerIcons.push_back(fields->iconLocation);
    found.iconsInUse.push_back(location);
    if (fields->iconLocation == location && fields->iconIndex == 0) continue;

    // A shortcut without an icon of its own shows its target's first one.
    TShownImage before{fields->iconLocation.empty() ? fields->target : fields->iconLocation,
                       fields->iconLocation.empty() ? 0 : fields->iconIndex};
    SHFILEINFOW info{};
    if (::SHGetFileInfoW(path.c_str(), 0, &info, sizeof info, SHGFI_SYSICONINDEX)) before.image = info.iIcon;
    const std::optional<std::string> bytes = ReadFileBytes(path);
    const std::optional<std::string> withIcon =
        bytes ? LinkWithIconLocation(*bytes, location, 0) : std::optional<std::string>();
    if (!withIcon) {
      if (result) result = {false, StepFailed(N_(L"Setting the shortcut's icon"), HRESULT_FROM_WIN32(ERROR_READ_FAULT))};
      continue;
    }
    if (const TFileResult written = WriteFileAtomically(path, *withIcon); !written) {
      if (result) result = {false, TReason(N_(L"%s failed: %s"), {TReason(N_(L"Saving the shortcut")), written.reason})};
      continue;
    }
    if (before.image >= 0) shown.push_back(std::move(before));
    changed.push_back(path);
    ++found.updated;
  }
  // The pictures the old icons left in the system's image list are stale
  // wherever they are still shown, the pinned buttons among them: each is
  // marked so by the place it was taken from, as the shell asks.
  for (const TShownImage& image : shown) ::SHUpdateImageW(image.file.c_str(), image.index, 0, image.image);
  // Each changed shortcut is read again by whatever shows it (the desktop,
  // the Start menu, the taskbar's pinned button) and found to name an icon
  // file its cache has no picture for. The last notice waits until all are
  // delivered: the program may end right after.
  for (std::size_t i = 0; i < changed.size(); ++i)
    ::SHChangeNotify(SHCNE_UPDATEITEM, SHCNF_PATHW | (i + 1 == changed.size() ? SHCNF_FLUSH : SHCNF_FLUSHNOWAIT),
                     changed[i].c_str(), nullptr);
  if (change) *change = std::move(found);
  return result;
}

std::optional<TShellFileInfo> ShellFileInfo(const std::wstring& path) {
  ComScope com;
  SHFILEINFOW sfi{};
  sfi.dwAttributes = SFGAO_LINK;
  if (!::SHGetFileInfoW(path.c_str(), 0, &sfi, sizeof sfi,
                        SHGFI_TYPENAME | SHGFI_DISPLAYNAME | SHGFI_ATTRIBUTES | SHGFI_ATTR_SPECIFIED))
    return std::nullopt;
  TShellFileInfo info;
  info.typeName.assign(sfi.szTypeName, ::wcsnlen(sfi.szTypeName, std::size(sfi.szTypeName)));
  info.displayName.assign(sfi.szDisplayName, ::wcsnlen(sfi.szDisplayName, std::size(sfi.szDisplayName)));
  info.isLink = (sfi.dwAttributes & SFGAO_LINK) != 0 || EqualsAsciiNoCase(ExtensionPart(path), L".lnk");
  return info;
}

UniqueIcon ShellIconOf(const std::wstring& path, bool linkOverlay) {
  ComScope com;
  SHFILEINFOW sfi{};
  const UINT flags = SHGFI_ICON | SHGFI_LARGEICON | (linkOverlay ? SHGFI_LINKOVERLAY : 0u);
  if (!::SHGetFileInfoW(path.c_str(), 0, &sfi, sizeof sfi, flags)) return UniqueIcon();
  return UniqueIcon(sfi.hIcon);
}

std::wstring DesktopFolder() {
  CoTaskMemPtr<wchar_t> path;
  if (FAILED(::SHGetKnownFolderPath(FOLDERID_Desktop, KF_FLAG_DEFAULT, nullptr, path.put())) || !path) return {};
  std::wstring folder = path.get();
  while (folder.size() > 3 && IsPathDelimiter(folder.back())) folder.pop_back();
  return folder;
}

std::wstring TakeFirstDroppedFile(HDROP drop) {
  UniqueDrop owned(drop);
  if (!owned || ::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0) == 0) return {};
  const UINT length = ::DragQueryFileW(drop, 0, nullptr, 0);
  std::wstring name(static_cast<std::size_t>(length) + 1, L'\0');
  const UINT copied = ::DragQueryFileW(drop, 0, name.data(), length + 1);
  name.resize(copied <= length ? copied : length);
  return name;
}

std::optional<TBgraImage> IconPixels(HICON icon) {
  ICONINFO info{};
  if (!icon || !::GetIconInfo(icon, &info)) return std::nullopt;
  UniqueGdiObject colour(info.hbmColor), mask(info.hbmMask);
  BITMAP bm{};
  if (!mask || !::GetObjectW(colour ? colour.get() : mask.get(), sizeof bm, &bm)) return std::nullopt;
  const int width = bm.bmWidth;
  // A monochrome icon keeps both of its masks in one bitmap of twice the height.
  const int height = colour ? bm.bmHeight : bm.bmHeight / 2;
  if (width <= 0 || height <= 0 || width > 4096 || height > 4096) return std::nullopt;

  WindowDc screen(nullptr);
  auto read = [&](HBITMAP bitmap, int rows, std::vector<std::uint8_t>& out) {
    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -rows, 1, 32, BI_RGB, 0, 0, 0, 0, 0};  // top-down
    out.assign(static_cast<std::size_t>(width) * rows * 4, 0);
    return ::GetDIBits(screen.get(), bitmap, 0, static_cast<UINT>(rows), out.data(), &bi, DIB_RGB_COLORS) == rows;
  };
  std::vector<std::uint8_t> maskPixels;
  if (!read(static_cast<HBITMAP>(mask.get()), colour ? height : 2 * height, maskPixels)) return std::nullopt;

  TBgraImage image;
  image.width = width;
  image.height = height;
  if (colour) {
    if (!read(static_cast<HBITMAP>(colour.get()), height, image.pixels)) return std::nullopt;
  } else {
    // The lower half is the colour (XOR) mask: black or white.
    image.pixels.assign(maskPixels.begin() + static_cast<std::ptrdiff_t>(maskPixels.size() / 2), maskPixels.end());
    maskPixels.resize(maskPixels.size() / 2);
  }
  bool anyAlpha = false;
  for (std::size_t i = 3; i < image.pixels.size(); i += 4) anyAlpha |= image.pixels[i] != 0;
  if (!anyAlpha) {
    for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
      const bool transparent = maskPixels[i] != 0;  // a set AND bit keeps the background
      if (transparent) image.pixels[i] = image.pixels[i + 1] = image.pixels[i + 2] = 0;
      image.pixels[i + 3] = transparent ? 0 : 255;
    }
  }
  return image;
}

std::vector<std::uint8_t> IcoFromIcon(HICON icon) {
  const auto pixels = IconPixels(icon);
  return pixels ? MakeIcoFile(*pixels, EncodePng) : std::vector<std::uint8_t>{};
}

}  // namespace dorvane
