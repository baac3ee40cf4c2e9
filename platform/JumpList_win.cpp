#include "platform/JumpList.h"

#include <windows.h>
#include <objectarray.h>
#include <propkey.h>
#include <shobjidl.h>

#include <cstring>

#include "platform/Handles_win.h"

namespace dorvane {

namespace {

// A text property set by hand: the helpers that would do it live in
// propsys and shlwapi, which every start would then load for one rare step.
HRESULT SetText(IPropertyStore& store, const PROPERTYKEY& key, const std::wstring& text) {
  PROPVARIANT value;
  ::PropVariantInit(&value);
  const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  auto* copy = static_cast<wchar_t*>(::CoTaskMemAlloc(bytes));
  if (!copy) return E_OUTOFMEMORY;
  std::memcpy(copy, text.c_str(), bytes);
  value.vt = VT_LPWSTR;
  value.pwszVal = copy;
  const HRESULT hr = store.SetValue(key, value);
  ::PropVariantClear(&value);
  return hr;
}

HRESULT SetTrue(IPropertyStore& store, const PROPERTYKEY& key) {
  PROPVARIANT value;
  ::PropVariantInit(&value);
  value.vt = VT_BOOL;
  value.boolVal = VARIANT_TRUE;
  return store.SetValue(key, value);
}

// The shell link a task is: the entry's file with its parameters and
// working folder, its icon from the file itself, and the title shown.
ComPtr<IShellLinkW> TaskLink(const TJumpTask& task) {
  ComPtr<IShellLinkW> link;
  if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.put_void())))
    return {};
  auto store = link.as<IPropertyStore>(IID_IPropertyStore);
  if (!store) return {};
  HRESULT hr = S_OK;
  if (task.separator) {
    hr = SetTrue(*store.get(), PKEY_AppUserModel_IsDestListSeparator);
  } else {
    hr = link->SetPath(task.file.c_str());
    if (SUCCEEDED(hr)) hr = link->SetArguments(task.parameters.c_str());
    if (SUCCEEDED(hr)) hr = link->SetWorkingDirectory(task.workingDir.c_str());
    if (SUCCEEDED(hr)) hr = link->SetIconLocation(task.file.c_str(), 0);
    if (SUCCEEDED(hr)) hr = SetText(*store.get(), PKEY_Title, task.title);
  }
  if (SUCCEEDED(hr)) hr = store->Commit();
  if (FAILED(hr)) return {};
  return link;
}

}  // namespace

bool CommitJumpList(const std::wstring& appId, const std::vector<TJumpTask>& tasks) {
  ComScope com;
  ComPtr<ICustomDestinationList> list;
  if (FAILED(::CoCreateInstance(CLSID_DestinationList, nullptr, CLSCTX_INPROC_SERVER, IID_ICustomDestinationList,
                                list.put_void())))
    return false;
  if (FAILED(list->SetAppID(appId.c_str()))) return false;
  UINT slots = 0;
  ComPtr<IObjectArray> removed;
  if (FAILED(list->BeginList(&slots, IID_IObjectArray, removed.put_void()))) return false;
  ComPtr<IObjectCollection> collection;
  bool ok = SUCCEEDED(::CoCreateInstance(CLSID_EnumerableObjectCollection, nullptr, CLSCTX_INPROC_SERVER,
                                         IID_IObjectCollection, collection.put_void()));
  for (std::size_t i = 0; ok && i < tasks.size(); ++i) {
    ComPtr<IShellLinkW> link = TaskLink(tasks[i]);
    ok = link && SUCCEEDED(collection->AddObject(link.get()));
  }
  // A launcher without entries commits an empty list: its old tasks go.
  if (ok && !tasks.empty()) {
    ComPtr<IObjectArray> array = collection.as<IObjectArray>(IID_IObjectArray);
    ok = array && SUCCEEDED(list->AddUserTasks(array.get()));
  }
  ok = ok && SUCCEEDED(list->CommitList());
  // A list begun and not committed is given up, so the old one stays.
  if (!ok) list->AbortList();
  return ok;
}

}  // namespace dorvane
