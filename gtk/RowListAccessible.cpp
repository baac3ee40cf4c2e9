// What a screen reader sees of the popup's list: the list as a list box
// whose selection can be read and set, and one list item per row, made
// when first asked for, with its states, its rectangle and a click.
#include <gtk/gtk-a11y.h>

#include "gtk/RowList.h"
#include "gtk/RowListParts.h"
#include "platform/Text.h"

namespace dorvane {
namespace {

using rowlist::OwnerOf;

GType dv_row_list_accessible_get_type();
GType dv_row_accessible_get_type();

// The parent struct stays the first member, here and in DvRowAccessible: GObject casts between a
// type and its parent by address alone.
struct DvRowListAccessible {
  GtkWidgetAccessible parent;
};
struct DvRowListAccessibleClass {
  GtkWidgetAccessibleClass parent;
};

// The list keeps one reference to a row in children_, and a screen reader may hold more, so a row
// can outlive its list. owner is a plain pointer that DetachAccessibles clears, so test it before
// use.
struct DvRowAccessible {
  AtkObject parent;
  TRowList* owner;  // nullptr once the rows were read again or the list is gone
  int index;
  bool showing;
};
struct DvRowAccessibleClass {
  AtkObjectClass parent;
};

TRowList* OwnerOf(AtkObject* list) {
  return OwnerOf(gtk_accessible_get_widget(GTK_ACCESSIBLE(list)));
}
DvRowAccessible* AsRow(gpointer object) { return reinterpret_cast<DvRowAccessible*>(object); }

void SelectionInit(AtkSelectionIface* iface);

G_DEFINE_TYPE_WITH_CODE(DvRowListAccessible, dv_row_list_accessible, GTK_TYPE_WIDGET_ACCESSIBLE,
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_SELECTION, SelectionInit))

void dv_row_list_accessible_init(DvRowListAccessible*) {}

void ListAccessibleInitialize(AtkObject* accessible, gpointer widget) {
  ATK_OBJECT_CLASS(dv_row_list_accessible_parent_class)->initialize(accessible, widget);
  accessible->role = ATK_ROLE_LIST_BOX;
  if (TRowList* owner = OwnerOf(GTK_WIDGET(widget))) owner->AccessibleAttached(accessible);
}

void ListAccessibleFinalize(GObject* object) {
  // Looked up before the parent class finalizes the object, as the lookup still needs it whole. No
  // owner means the widget went first and there is nobody to tell.
  if (TRowList* owner = OwnerOf(ATK_OBJECT(object))) owner->AccessibleAttached(nullptr);
  G_OBJECT_CLASS(dv_row_list_accessible_parent_class)->finalize(object);
}

gint ListAccessibleChildren(AtkObject* accessible) {
  const TRowList* owner = OwnerOf(accessible);
  return owner ? owner->Count() : 0;
}

// ATK expects a reference that the caller will drop, while AccessibleChild only lends the one kept
// in children_. Without the extra g_object_ref, the caller's unref could free a row that is still
// cached.
AtkObject* ListAccessibleChild(AtkObject* accessible, gint index) {
  TRowList* owner = OwnerOf(accessible);
  AtkObject* child = owner ? owner->AccessibleChild(index) : nullptr;
  return child ? ATK_OBJECT(g_object_ref(child)) : nullptr;
}

void dv_row_list_accessible_class_init(DvRowListAccessibleClass* type) {
  G_OBJECT_CLASS(type)->finalize = ListAccessibleFinalize;
  AtkObjectClass* atk = ATK_OBJECT_CLASS(type);
  atk->initialize = ListAccessibleInitialize;
  atk->get_n_children = ListAccessibleChildren;
  atk->ref_child = ListAccessibleChild;
}

// At most one row is selected, and changes go through OnSelectRequest. Two kinds of number come
// in: index is a row, while i counts among the selected rows. With row 4 selected,
// ref_selection(0) returns row 4, but ref_selection(4) returns nullptr and remove_selection(4)
// returns FALSE.
void SelectionInit(AtkSelectionIface* iface) {
  iface->add_selection = [](AtkSelection* selection, gint index) -> gboolean {
    TRowList* owner = OwnerOf(ATK_OBJECT(selection));
    if (!owner || index < 0 || index >= owner->Count() || !owner->OnSelectRequest) return FALSE;
    owner->OnSelectRequest(index);
    // The handler may leave the selection as it was, so the answer is read back from the list.
    return owner->Selected() == index;
  };
  iface->clear_selection = [](AtkSelection* selection) -> gboolean {
    TRowList* owner = OwnerOf(ATK_OBJECT(selection));
    if (!owner || !owner->OnSelectRequest) return FALSE;
    owner->OnSelectRequest(-1);
    return TRUE;
  };
  iface->ref_selection = [](AtkSelection* selection, gint i) -> AtkObject* {
    TRowList* owner = OwnerOf(ATK_OBJECT(selection));
    if (!owner || i != 0 || owner->Selected() < 0) return nullptr;
    AtkObject* child = owner->AccessibleChild(owner->Selected());
    return child ? ATK_OBJECT(g_object_ref(child)) : nullptr;
  };
  iface->get_selection_count = [](AtkSelection* selection) -> gint {
    const TRowList* owner = OwnerOf(ATK_OBJECT(selection));
    return owner && owner->Selected() >= 0 ? 1 : 0;
  };
  iface->is_child_selected = [](AtkSelection* selection, gint index) -> gboolean {
    const TRowList* owner = OwnerOf(ATK_OBJECT(selection));
    // Selected() is negative while nothing is selected, so without the index test a negative index
    // could match it.
    return owner && index >= 0 && owner->Selected() == index;
  };
  iface->remove_selection = [](AtkSelection* selection, gint i) -> gboolean {
    TRowList* owner = OwnerOf(ATK_OBJECT(selection));
    if (!owner || i != 0 || owner->Selected() < 0 || !owner->OnSelectRequest) return FALSE;
    owner->OnSelectRequest(-1);
    return TRUE;
  };
  iface->select_all_selection = [](AtkSelection*) -> gboolean { return FALSE; };
}

void ComponentInit(AtkComponentIface* iface);
void ActionInit(AtkActionIface* iface);

G_DEFINE_TYPE_WITH_CODE(DvRowAccessible, dv_row_accessible, ATK_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_COMPONENT, ComponentInit)
                            G_IMPLEMENT_INTERFACE(ATK_TYPE_ACTION, ActionInit))

void dv_row_accessible_init(DvRowAccessible* row) {
  row->owner = nullptr;
  row->index = -1;
  row->showing = false;
}

AtkStateSet* RowStates(AtkObject* accessible) {
  AtkStateSet* states = atk_state_set_new();
  const DvRowAccessible* row = AsRow(accessible);
  const TRowList* owner = row->owner;
  if (!owner) {
    atk_state_set_add_state(states, ATK_STATE_DEFUNCT);
    return states;
  }
  const bool separator = owner->Model().IsSeparatorRow(row->index);
  const bool selected = owner->Selected() == row->index;
  for (AtkStateType state : {ATK_STATE_ENABLED, ATK_STATE_SENSITIVE, ATK_STATE_VISIBLE})
    atk_state_set_add_state(states, state);
  if (owner->Showing(row->index)) atk_state_set_add_state(states, ATK_STATE_SHOWING);
  // The keyboard passes over a separator; a right click still selects it
  // for its commands, which the selected state then says.
  if (!separator) {
    atk_state_set_add_state(states, ATK_STATE_SELECTABLE);
    atk_state_set_add_state(states, ATK_STATE_FOCUSABLE);
  }
  if (selected) atk_state_set_add_state(states, ATK_STATE_SELECTED);
  // Rows have no keyboard focus of their own: the selected row stands for it while the list has
  // it. NotifyRowStates and FocusChanged announce the state by the same rule.
  if (selected && owner->HasFocus()) atk_state_set_add_state(states, ATK_STATE_FOCUSED);
  return states;
}

gint RowIndexInParent(AtkObject* accessible) { return AsRow(accessible)->index; }

void dv_row_accessible_class_init(DvRowAccessibleClass* type) {
  AtkObjectClass* atk = ATK_OBJECT_CLASS(type);
  atk->ref_state_set = RowStates;
  atk->get_index_in_parent = RowIndexInParent;
}

void ComponentInit(AtkComponentIface* iface) {
  // All four values stay -1 when the row is detached or the list has no GdkWindow.
  iface->get_extents = [](AtkComponent* component, gint* x, gint* y, gint* width, gint* height,
                          AtkCoordType coords) {
    *x = *y = *width = *height = -1;
    const DvRowAccessible* row = AsRow(component);
    if (!row->owner) return;
    GdkWindow* window = gtk_widget_get_window(row->owner->Widget());
    if (!window) return;
    const GdkRectangle bounds = row->owner->RowBounds(row->index);
    int left = 0, top = 0;
    // RowBounds is used as it stands for parent coordinates. Say the list's window lies at 300,200
    // on the screen, its toplevel at 280,150, and the row at 0,48: the screen answer is 300,248,
    // the window answer 20,98 and the parent answer 0,48.
    if (coords != ATK_XY_PARENT) {
      gdk_window_get_origin(window, &left, &top);
      if (coords == ATK_XY_WINDOW) {
        int windowLeft = 0, windowTop = 0;
        gdk_window_get_origin(gdk_window_get_toplevel(window), &windowLeft, &windowTop);
        left -= windowLeft;
        top -= windowTop;
      }
    }
    *x = left + bounds.x;
    *y = top + bounds.y;
    *width = bounds.width;
    *height = bounds.height;
  };
  iface->grab_focus = [](AtkComponent* component) -> gboolean {
    const DvRowAccessible* row = AsRow(component);
    if (!row->owner || !row->owner->OnSelectRequest || row->owner->Model().IsSeparatorRow(row->index)) return FALSE;
    row->owner->OnSelectRequest(row->index);
    return TRUE;
  };
}

void ActionInit(AtkActionIface* iface) {
  iface->get_n_actions = [](AtkAction*) -> gint { return 1; };
  iface->get_name = [](AtkAction*, gint i) -> const gchar* { return i == 0 ? "click" : nullptr; };
  iface->do_action = [](AtkAction* action, gint i) -> gboolean {
    if (i != 0 || !AsRow(action)->owner) return FALSE;
    // Run once the screen reader's call has returned: a click may close the
    // popup or bring up a message of its own.
    g_idle_add_full(
        G_PRIORITY_DEFAULT_IDLE,
        [](gpointer data) -> gboolean {
          // The row may have been detached since the click was queued, so owner is tested again.
          // The reference taken for the idle source keeps the row itself alive until the source is
          // removed.
          const DvRowAccessible* row = AsRow(data);
          if (row->owner && row->owner->OnActivateRequest) row->owner->OnActivateRequest(row->index);
          return G_SOURCE_REMOVE;
        },
        g_object_ref(action), g_object_unref);
    return TRUE;
  };
}

}  // namespace

GType rowlist::AccessibleType() { return dv_row_list_accessible_get_type(); }

// The newly selected row is made if need be, so that there is an object to announce; the row that
// loses the selection is told only if it was made before.
void TRowList::NotifyRowStates(int index, bool selected) {
  // A row never asked for needs no word: whoever asks gets its states then.
  AtkObject* child = selected ? AccessibleChild(index) : CachedChild(index);
  if (!child) return;
  atk_object_notify_state_change(child, ATK_STATE_SELECTED, selected);
  if (HasFocus()) atk_object_notify_state_change(child, ATK_STATE_FOCUSED, selected);
}

void TRowList::FocusChanged() {
  if (!accessible_ || selected_ < 0) return;
  if (AtkObject* child = CachedChild(selected_))
    atk_object_notify_state_change(child, ATK_STATE_FOCUSED, HasFocus());
}

// The pointer returned is lent: children_ keeps the reference from g_object_new until
// DetachAccessibles drops it.
AtkObject* TRowList::AccessibleChild(int index) {
  if (index < 0 || index >= Count()) return nullptr;
  // Comes before the reference into children_ is taken, since a resize can move the elements. It
  // changes nothing while Count() stays the same.
  children_.resize(static_cast<std::size_t>(Count()), nullptr);
  AtkObject*& child = children_[static_cast<std::size_t>(index)];
  if (!child) {
    child = ATK_OBJECT(g_object_new(dv_row_accessible_get_type(), nullptr));
    DvRowAccessible* row = AsRow(child);
    row->owner = this;
    row->index = index;
    row->showing = Showing(index);
    atk_object_set_role(child, ATK_ROLE_LIST_ITEM);
    atk_object_set_name(child, ToUtf8(model_.AccessibleName(index, separatorName_)).c_str());
    // The list may have no accessible yet, as when NotifyRowStates makes a row before a screen
    // reader asked for the list; gtk_widget_get_accessible then makes it.
    atk_object_set_parent(child, accessible_ ? accessible_ : gtk_widget_get_accessible(Widget()));
  }
  return child;
}

AtkObject* TRowList::CachedChild(int index) const {
  // Measured against children_, not Count(): the vector is empty until the first AccessibleChild
  // and again after DetachAccessibles.
  if (index < 0 || static_cast<std::size_t>(index) >= children_.size()) return nullptr;
  return children_[static_cast<std::size_t>(index)];
}

void TRowList::DetachAccessibles() {
  // Goes from the last row to the first, so that a removal leaves the lower indices right for the
  // listener: 2, 1, 0 for three rows.
  for (std::size_t i = children_.size(); i-- > 0;) {
    AtkObject* child = children_[i];
    if (!child) continue;
    // Cleared before the notifications, so that a listener that asks for the states at once gets
    // defunct and does not reach back into the list.
    AsRow(child)->owner = nullptr;
    atk_object_notify_state_change(child, ATK_STATE_DEFUNCT, TRUE);
    if (accessible_) g_signal_emit_by_name(accessible_, "children-changed::remove", static_cast<gint>(i), child);
    g_object_unref(child);
  }
  children_.clear();
}

void TRowList::NotifyShowing() {
  // Rows scrolled in or out of view, or the list shown or hidden: a screen
  // reader that keeps states hears of it.
  for (AtkObject* child : children_) {
    if (!child) continue;
    DvRowAccessible* row = AsRow(child);
    const bool showing = Showing(row->index);
    // row->showing is what was last told, or the state when the row was made. A row still in view
    // after a scroll sends nothing.
    if (showing == row->showing) continue;
    row->showing = showing;
    atk_object_notify_state_change(child, ATK_STATE_SHOWING, showing);
  }
}

}  // namespace dorvane
