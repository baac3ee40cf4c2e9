/*
 * Keeps a Win32 popup menu and a list of item objects in step, joined by command ids. The Add
 * methods put an entry in both, and Sync copies a bound action's caption and state into the menu
 * when the action reports a change. Popup calls OnPopup, gets an id from the system's menu or from
 * the chooser, and passes a non-zero one to Run, which looks the item up through the submenus too.
 */
#include "toolkit/Menu_win.h"

namespace dorvane {

namespace {
// Made on first use. An empty function means that Popup shows the system's menu.
TPopupChooser& Chooser() {
  static TPopupChooser chooser;
  return chooser;
}
}  // namespace

void SetPopupChooserForTesting(TPopupChooser chooser) { Chooser() = std::move(chooser); }

// CreatePopupMenu can fail and leave menu_ null, so methods that touch the system menu later test
// it first.
TPopupMenu::TPopupMenu(std::wstring name, HWND owner)
    : TComponent(std::move(name)), owner_(owner), menu_(::CreatePopupMenu()) {}

TPopupMenu::~TPopupMenu() { Clear(); }

// Counts up before returning, so the first id is 1 and 0 stays free to mean that nothing was
// chosen.
UINT TPopupMenu::NextId() { return ++*lastId_; }

void TPopupMenu::Clear() {
  // Taken out rather than deleted: each submenu's handle belongs to its own
  // object, which destroys it.
  if (menu_)
    while (::GetMenuItemCount(menu_.get()) > 0) ::RemoveMenu(menu_.get(), 0, MF_BYPOSITION);
  // The system menu is empty by now, so a submenu destroyed along with its item leaves no entry
  // behind that refers to its handle.
  items_.clear();
  *lastId_ = 0;
}

TPopupMenu& TPopupMenu::AddSubmenu(std::wstring name, std::wstring caption, bool enabled) {
  items_.push_back(std::make_unique<TMenuItem>(std::move(name), NextId()));
  TMenuItem& item = *items_.back();
  item.Caption = std::move(caption);
  item.Submenu = std::make_unique<TPopupMenu>(item.Name() + L"Menu", owner_);
  // Replaces the submenu's own counter before it has items, so ids stay distinct across both
  // menus. With two items already in the parent, this item has id 3 and the submenu's first entry
  // gets 4.
  item.Submenu->lastId_ = lastId_;
  ::AppendMenuW(menu_.get(), MF_POPUP | (enabled ? MF_ENABLED : MF_GRAYED),
                reinterpret_cast<UINT_PTR>(item.Submenu->Handle()), item.Caption.c_str());
  return *item.Submenu;
}

void TPopupMenu::SetItemEnabled(const TMenuItem& item, bool enabled) {
  if (!menu_ || item.IsLine) return;
  ::EnableMenuItem(menu_.get(), item.Id(), MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

namespace {
// An action's caption with its shortcut's key, after a tab as menus align them.
std::wstring ActionCaption(const TAction& action) {
  // A caption "Save" with key text "Ctrl+S" becomes "Save", a tab and "Ctrl+S"; without a key the
  // caption stands alone.
  const std::wstring key = ShortCutText(action.ShortCut());
  return key.empty() ? action.Caption() : action.Caption() + L"\t" + key;
}
}  // namespace

void TPopupMenu::Sync(const TMenuItem& item) {
  // An inactive subscription means the action may be gone, so its pointer must not be followed.
  if (!menu_ || item.IsLine || (item.Action && !item.Subscription.Active())) return;
  const std::wstring caption = item.Action ? ActionCaption(*item.Action) : item.Caption;
  const bool enabled = item.Action ? item.Action->Enabled() : true;
  MENUITEMINFOW info{};
  info.cbSize = sizeof(info);
  info.fMask = MIIM_STRING | MIIM_STATE;
  info.dwTypeData = const_cast<wchar_t*>(caption.c_str());
  info.fState = enabled ? MFS_ENABLED : MFS_DISABLED;
  ::SetMenuItemInfoW(menu_.get(), item.Id(), FALSE, &info);
}

TMenuItem& TPopupMenu::AddAction(std::wstring name, TAction& action) {
  items_.push_back(std::make_unique<TMenuItem>(std::move(name), NextId()));
  TMenuItem& item = *items_.back();
  item.Action = &action;
  ::AppendMenuW(menu_.get(), MF_STRING, item.Id(), ActionCaption(action).c_str());
  // The callback's reference to the item stays good when items_ grows, because the vector holds
  // pointers and the item itself does not move.
  item.Subscription = action.Subscribe([this, &item](const TAction&) { Sync(item); });
  return item;
}

TMenuItem& TPopupMenu::AddLine(std::wstring name) {
  items_.push_back(std::make_unique<TMenuItem>(std::move(name), NextId()));
  items_.back()->IsLine = true;
  ::AppendMenuW(menu_.get(), MF_SEPARATOR, items_.back()->Id(), nullptr);
  return *items_.back();
}

TMenuItem& TPopupMenu::AddItem(std::wstring name, std::wstring caption, std::wstring hint,
                               std::function<void(TMenuItem&)> onClick) {
  items_.push_back(std::make_unique<TMenuItem>(std::move(name), NextId()));
  TMenuItem& item = *items_.back();
  item.HintText = std::move(hint);
  item.Caption = std::move(caption);
  item.OnClick = std::move(onClick);
  ::AppendMenuW(menu_.get(), MF_STRING, item.Id(), item.Caption.c_str());
  return item;
}

// Searches depth first in menu order and returns the first match; a submenu's own item is compared
// before its contents.
TMenuItem* TPopupMenu::Find(const std::wstring& name) const {
  for (auto& item : items_) {
    if (item->Name() == name) return item.get();
    if (item->Submenu)
      if (TMenuItem* found = item->Submenu->Find(name)) return found;
  }
  return nullptr;
}

TMenuItem* TPopupMenu::FindId(UINT id) const {
  for (auto& item : items_) {
    // An item that opens a submenu is no command itself, so only its contents are searched.
    if (item->Submenu) {
      if (TMenuItem* found = item->Submenu->FindId(id)) return found;
      continue;
    }
    if (item->Id() == id && !item->IsLine) return item.get();
  }
  return nullptr;
}

void TPopupMenu::Popup(int x, int y) {
  if (!menu_) return;
  if (OnPopup) OnPopup();
  if (Chooser()) {
    // A copy: the choice may close the window that resets the chooser.
    const TPopupChooser chooser = Chooser();
    if (const UINT id = chooser(*this, x, y); id != 0) (void)Run(id);
    return;
  }
  // A popup menu of a window that is not in the foreground would not close
  // when the user clicks elsewhere.
  ::SetForegroundWindow(owner_);
  // TPM_RETURNCMD makes the call wait and return the chosen id instead of sending WM_COMMAND, so
  // Run below is what carries out the choice. The empty message posted afterwards is the customary
  // step that lets the owner's next menu close properly.
  const UINT id = static_cast<UINT>(::TrackPopupMenuEx(menu_.get(), TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY,
                                                       x, y, owner_, nullptr));
  ::PostMessageW(owner_, WM_NULL, 0, 0);
  if (id != 0) (void)Run(id);
}

void TPopupMenu::CheckRadioItem(const TMenuItem* item) {
  if (!menu_) return;
  for (const auto& each : items_) {
    if (each->IsLine) continue;
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_FTYPE | MIIM_STATE;
    // The current type and state are read first so that only the radio and check bits change and a
    // greyed item stays grey. An item not found by its id is skipped.
    if (!::GetMenuItemInfoW(menu_.get(), each->Id(), FALSE, &info)) continue;
    info.fType |= MFT_RADIOCHECK;
    info.fState = (info.fState & ~MFS_CHECKED) | (each.get() == item ? MFS_CHECKED : MFS_UNCHECKED);
    ::SetMenuItemInfoW(menu_.get(), each->Id(), FALSE, &info);
  }
}

// False for an unknown id, a lost action or an Execute that returns false. A plain item gives true
// even without a handler.
bool TPopupMenu::Run(UINT id) {
  TMenuItem* item = FindId(id);
  if (!item) return false;
  // An item whose action has gone does nothing.
  if (item->Action) return item->Subscription.Active() && item->Action->Execute();
  if (item->OnClick) item->OnClick(*item);
  return true;
}

}  // namespace dorvane
