#pragma once
// Context menus whose items are bound to actions (an item shows its action's
// caption and is enabled exactly when its action is), or built anew from
// plain items each time they open, with submenus.
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Handles_win.h"
#include "toolkit/Actions_win.h"
#include "toolkit/Component_win.h"

namespace dorvane {

class TPopupMenu;

class TMenuItem : public TComponent {
 public:
  TMenuItem(std::wstring name, UINT id) : TComponent(std::move(name)), id_(id) {}
  UINT Id() const noexcept { return id_; }
  TAction* Action = nullptr;          // bound action, or none
  bool IsLine = false;                // a separator line
  std::wstring Caption;               // items without an action
  std::wstring HintText;
  std::function<void(TMenuItem&)> OnClick;
  // Follows the bound action for as long as the item lives.
  TSubscription Subscription;
  // The menu this item opens, or none.
  std::unique_ptr<TPopupMenu> Submenu;

 private:
  UINT id_;
};

class TPopupMenu : public TComponent {
 public:
  TPopupMenu(std::wstring name, HWND owner);
  ~TPopupMenu() override;
  TPopupMenu(const TPopupMenu&) = delete;
  TPopupMenu& operator=(const TPopupMenu&) = delete;
  TMenuItem& AddAction(std::wstring name, TAction& action);
  TMenuItem& AddLine(std::wstring name);
  TMenuItem& AddItem(std::wstring name, std::wstring caption, std::wstring hint, std::function<void(TMenuItem&)> onClick);
  // An item that opens a menu of its own, which is returned; a disabled one
  // does not open.
  TPopupMenu& AddSubmenu(std::wstring name, std::wstring caption, bool enabled);
  // Greys an item without an action out, or offers it again.
  void SetItemEnabled(const TMenuItem& item, bool enabled);
  // Takes every item away, submenus and all; the ids start again from one.
  void Clear();

  HMENU Handle() const noexcept { return menu_.get(); }
  // The window that receives the menu's messages while it is shown.
  void SetOwner(HWND owner) noexcept { owner_ = owner; }
  const std::vector<std::unique_ptr<TMenuItem>>& Items() const noexcept { return items_; }
  // The item of that name, in this menu or one of its submenus.
  TMenuItem* Find(const std::wstring& name) const;
  // Shows the menu at a screen point and runs the chosen item.
  void Popup(int x, int y);
  // Just before the menu shows: the owner brings its items' states up to date.
  std::function<void()> OnPopup;
  // Marks one item, and only that one, as the current choice of the menu's
  // items (a radio mark); nullptr marks none.
  void CheckRadioItem(const TMenuItem* item);
  // Runs the item with this command id, in this menu or a submenu, as a
  // click on it would.
  [[nodiscard]] bool Run(UINT id);

 private:
  UINT NextId();
  void Sync(const TMenuItem& item);
  TMenuItem* FindId(UINT id) const;

  HWND owner_;
  UniqueMenu menu_;
  std::vector<std::unique_ptr<TMenuItem>> items_;
  // The ids handed out in this menu and its submenus: the system reports a
  // choice in any of them by id alone.
  std::shared_ptr<UINT> lastId_ = std::make_shared<UINT>(0);
};

// Stands in for the user at a shown menu: given the menu and the screen point
// it would appear at, the command id of the chosen item, or 0 for a menu
// dismissed. The system's menu is modal and waits for a real mouse; tests
// choose through this instead.
using TPopupChooser = std::function<UINT(const TPopupMenu& menu, int x, int y)>;
// Every Popup asks chooser instead of the system until it is reset (nullptr).
void SetPopupChooserForTesting(TPopupChooser chooser);

}  // namespace dorvane
