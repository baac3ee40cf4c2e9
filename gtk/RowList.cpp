/*
 * Draws the rows of a launcher model in one GTK widget, a drawing area that scrolls itself. The
 * widget's class functions hold little logic: each finds the TRowList behind the widget and passes
 * the event on, so they do little once that owner is gone. ReadRows turns the model's row heights
 * into running tops, and hit testing, drawing and scrolling work from those tops and the vertical
 * adjustment's value. Changes of size, of mapping and of scroll position meet in Allocated, which
 * sets the adjustments' ranges and reports which rows show. Icons and style contexts are made at
 * first use and kept until a reload, a change of scale or a change of style drops them.
 */
#include "gtk/RowList.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "gtk/Icons.h"
#include "gtk/RowListParts.h"
#include "gtk/Services.h"
#include "i18n/Messages.h"
#include "i18n/Translation.h"
#include "model/Design.h"
#include "model/Launch.h"
#include "platform/Text.h"

namespace dorvane {
namespace {

// GDK's coordinates are the desktop's logical pixels, which its scale factor
// maps onto the screen: the designed sizes apply as they are.
constexpr int kDpi = design::Dpi;

int Px(int designed) { return ScaleDesign(designed, kDpi); }

// ---- the widget ----

enum { kPropHAdjustment = 1, kPropVAdjustment, kPropHScrollPolicy, kPropVScrollPolicy };

// The parent instance must stay the first field, since GObject and the casts here take a pointer
// to one as a pointer to the other.
struct DvRowList {
  GtkDrawingArea parent;
  // Null until TRowList's constructor sets it and again after its destructor. The widget can
  // outlive its owner when a container still holds a reference, so the class functions test it.
  TRowList* owner;
  // One owned reference each, taken in SetAdjustment and dropped there or in dispose.
  GtkAdjustment* adjustment[2];  // horizontal, vertical
  GtkScrollablePolicy policy[2];
};
struct DvRowListClass {
  GtkDrawingAreaClass parent;
};

GType dv_row_list_get_type();

// An unchecked cast: the pointer must be to a DvRowList.
DvRowList* AsList(gpointer widget) { return reinterpret_cast<DvRowList*>(widget); }
using rowlist::OwnerOf;

// Also defines dv_row_list_parent_class, through which the functions below chain up. The interface
// needs no init function, because the list takes part in GtkScrollable through the four properties
// overridden in class_init.
G_DEFINE_TYPE_WITH_CODE(DvRowList, dv_row_list, GTK_TYPE_DRAWING_AREA,
                        G_IMPLEMENT_INTERFACE(GTK_TYPE_SCROLLABLE, nullptr))

void AdjustmentMoved(GtkAdjustment*, gpointer widget) {
  // Rows are drawn at an offset taken from the adjustment, so a new value means a repaint, and
  // other rows may now show.
  gtk_widget_queue_draw(GTK_WIDGET(widget));
  if (TRowList* owner = OwnerOf(GTK_WIDGET(widget))) owner->Allocated();
}

// Puts an adjustment in slot which, 0 for horizontal and 1 for vertical. The slot is never left
// empty: null brings a fresh adjustment with all values 0.
void SetAdjustment(DvRowList* list, int which, GtkAdjustment* adjustment) {
  GtkAdjustment*& slot = list->adjustment[which];
  // Setting the same adjustment again must not go on, as the unref below could free the object
  // about to be stored.
  if (adjustment && adjustment == slot) return;
  if (slot) {
    // The handler carries a bare pointer to the list, so it has to go before the list lets go of
    // an adjustment that others may keep alive.
    g_signal_handlers_disconnect_by_data(slot, list);
    g_object_unref(slot);
  }
  if (!adjustment) adjustment = gtk_adjustment_new(0, 0, 0, 0, 0, 0);
  // Sinks the floating reference of a new adjustment, or adds one to an adjustment someone else
  // owns. Either way the list holds exactly one to release.
  slot = GTK_ADJUSTMENT(g_object_ref_sink(adjustment));
  g_signal_connect(slot, "value-changed", G_CALLBACK(AdjustmentMoved), list);
  // A new adjustment knows nothing of the rows yet; Allocated gives it their range and the page
  // size.
  if (list->owner) list->owner->Allocated();
}

// Runs inside g_object_new, before the constructor can set owner.
void dv_row_list_init(DvRowList* list) {
  list->owner = nullptr;
  list->adjustment[0] = list->adjustment[1] = nullptr;
  list->policy[0] = list->policy[1] = GTK_SCROLL_MINIMUM;
  gtk_widget_set_can_focus(GTK_WIDGET(list), TRUE);
  // The wheel's events go by way of the list to the scrolled window around it.
  gtk_widget_add_events(GTK_WIDGET(list), GDK_POINTER_MOTION_MASK | GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK |
                                              GDK_SCROLL_MASK | GDK_SMOOTH_SCROLL_MASK);
}

void RowListSetProperty(GObject* object, guint id, const GValue* value, GParamSpec* property) {
  DvRowList* list = AsList(object);
  switch (id) {
    case kPropHAdjustment:
    case kPropVAdjustment:
      // The comparison gives 0 or 1, which is the index into adjustment; the policy cases do the
      // same.
      SetAdjustment(list, id == kPropVAdjustment, GTK_ADJUSTMENT(g_value_get_object(value)));
      break;
    case kPropHScrollPolicy:
    case kPropVScrollPolicy:
      list->policy[id == kPropVScrollPolicy] = static_cast<GtkScrollablePolicy>(g_value_get_enum(value));
      gtk_widget_queue_resize(GTK_WIDGET(list));
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, property);
  }
}

void RowListGetProperty(GObject* object, guint id, GValue* value, GParamSpec* property) {
  DvRowList* list = AsList(object);
  switch (id) {
    case kPropHAdjustment:
    case kPropVAdjustment:
      g_value_set_object(value, list->adjustment[id == kPropVAdjustment]);
      break;
    case kPropHScrollPolicy:
    case kPropVScrollPolicy:
      g_value_set_enum(value, list->policy[id == kPropVScrollPolicy]);
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, property);
  }
}

// GObject may dispose an object more than once, so each slot is set to null after its release and
// a second run skips it.
void RowListDispose(GObject* object) {
  DvRowList* list = AsList(object);
  for (GtkAdjustment*& adjustment : list->adjustment) {
    if (!adjustment) continue;
    g_signal_handlers_disconnect_by_data(adjustment, list);
    g_object_unref(adjustment);
    adjustment = nullptr;
  }
  G_OBJECT_CLASS(dv_row_list_parent_class)->dispose(object);
}

// The list needs no width of its own (titles end in an ellipsis); its
// height is all its rows', which the scrolled window shows a part of.
void RowListPreferredWidth(GtkWidget*, gint* minimum, gint* natural) { *minimum = *natural = 0; }
void RowListPreferredHeight(GtkWidget* widget, gint* minimum, gint* natural) {
  const TRowList* owner = OwnerOf(widget);
  *minimum = 0;
  *natural = owner ? owner->Height() : 0;
}

void RowListSizeAllocate(GtkWidget* widget, GtkAllocation* allocation) {
  // The parent stores the new allocation, which Allocated then reads back, so it must go first.
  GTK_WIDGET_CLASS(dv_row_list_parent_class)->size_allocate(widget, allocation);
  if (TRowList* owner = OwnerOf(widget)) owner->Allocated();
}

gboolean RowListDraw(GtkWidget* widget, cairo_t* cr) {
  if (TRowList* owner = OwnerOf(widget)) owner->Draw(cr);
  // FALSE lets other handlers of the draw signal run.
  return FALSE;
}

void RowListStyleUpdated(GtkWidget* widget) {
  // The parent goes first, so the list's own style is up to date before styles for its rows are
  // made from it.
  GTK_WIDGET_CLASS(dv_row_list_parent_class)->style_updated(widget);
  if (TRowList* owner = OwnerOf(widget)) owner->StyleChanged();
}

// Serves both focus signals, with event->in choosing the parent's function. The repaint is needed
// because the selected row's focus mark depends on the focus.
gboolean RowListFocus(GtkWidget* widget, GdkEventFocus* event) {
  const gboolean handled = event->in ? GTK_WIDGET_CLASS(dv_row_list_parent_class)->focus_in_event(widget, event)
                                     : GTK_WIDGET_CLASS(dv_row_list_parent_class)->focus_out_event(widget, event);
  gtk_widget_queue_draw(widget);
  if (TRowList* owner = OwnerOf(widget)) owner->FocusChanged();
  return handled;
}

void RowListMapped(GtkWidget* widget) {
  GTK_WIDGET_CLASS(dv_row_list_parent_class)->map(widget);
  // Showing counts no row as visible while the widget is unmapped, so mapping and unmapping both
  // change the answer without any change of size.
  if (TRowList* owner = OwnerOf(widget)) owner->Allocated();
}

void RowListUnmapped(GtkWidget* widget) {
  GTK_WIDGET_CLASS(dv_row_list_parent_class)->unmap(widget);
  if (TRowList* owner = OwnerOf(widget)) owner->Allocated();
}

// The row under the pointer, lit as a list box lights it.
gboolean RowListMotion(GtkWidget* widget, GdkEventMotion* event) {
  if (TRowList* owner = OwnerOf(widget)) owner->Hover(owner->RowAt(event->y));
  return FALSE;
}

// A title cut short by the row's width is shown whole beside the pointer.
gboolean RowListQueryTooltip(GtkWidget* widget, gint, gint y, gboolean keyboard, GtkTooltip* tooltip) {
  TRowList* owner = OwnerOf(widget);
  // A tooltip asked for by keyboard has no pointer position to find a row by.
  if (!owner || keyboard) return FALSE;
  GdkRectangle area{};
  const std::optional<std::wstring> title = owner->CutTitleAt(y, &area);
  if (!title) return FALSE;
  gtk_tooltip_set_text(tooltip, ToUtf8(*title).c_str());
  // Ties the tip to this row's rectangle, so that it does not stay up over the next row with the
  // wrong title.
  gtk_tooltip_set_tip_area(tooltip, &area);
  return TRUE;
}

gboolean RowListCrossing(GtkWidget* widget, GdkEventCrossing* event) {
  // Leaving the widget passes -1, which puts out the lit row.
  if (TRowList* owner = OwnerOf(widget)) owner->Hover(event->type == GDK_ENTER_NOTIFY ? owner->RowAt(event->y) : -1);
  return FALSE;
}

void dv_row_list_class_init(DvRowListClass* type) {
  GObjectClass* object = G_OBJECT_CLASS(type);
  // The accessors are set before the properties are overridden, since GObject refuses a readable
  // or writable property on a class without them.
  object->set_property = RowListSetProperty;
  object->get_property = RowListGetProperty;
  object->dispose = RowListDispose;
  g_object_class_override_property(object, kPropHAdjustment, "hadjustment");
  g_object_class_override_property(object, kPropVAdjustment, "vadjustment");
  g_object_class_override_property(object, kPropHScrollPolicy, "hscroll-policy");
  g_object_class_override_property(object, kPropVScrollPolicy, "vscroll-policy");
  GtkWidgetClass* widget = GTK_WIDGET_CLASS(type);
  widget->get_preferred_width = RowListPreferredWidth;
  widget->get_preferred_height = RowListPreferredHeight;
  widget->size_allocate = RowListSizeAllocate;
  widget->draw = RowListDraw;
  widget->style_updated = RowListStyleUpdated;
  widget->focus_in_event = RowListFocus;
  widget->focus_out_event = RowListFocus;
  widget->map = RowListMapped;
  widget->motion_notify_event = RowListMotion;
  widget->enter_notify_event = RowListCrossing;
  widget->leave_notify_event = RowListCrossing;
  widget->unmap = RowListUnmapped;
  widget->query_tooltip = RowListQueryTooltip;
  // Styled as GTK's own list, so the theme's rules for lists apply.
  gtk_widget_class_set_css_name(widget, "list");
  gtk_widget_class_set_accessible_type(widget, rowlist::AccessibleType());
}

// ---- drawing ----

// A style context for a node below the list: the widget's path and parent
// give it the theme's rules for "list row ..." and what it inherits.
GtkStyleContext* NodeContext(GtkWidgetPath* path, GtkStyleContext* parent, GtkStateFlags state,
                             GdkScreen* screen) {
  // The caller owns the returned context; ForgetStyles releases those kept in styles_.
  GtkStyleContext* context = gtk_style_context_new();
  gtk_style_context_set_screen(context, screen);
  gtk_style_context_set_path(context, path);
  gtk_style_context_set_parent(context, parent);
  gtk_style_context_set_state(context, state);
  return context;
}

// Adds one node at the path's end and returns its position, which a caller needs to set a state on
// that node.
gint AppendNode(GtkWidgetPath* path, GType type, const char* name, const char* styleClass = nullptr) {
  const gint at = gtk_widget_path_append_type(path, type);
  gtk_widget_path_iter_set_object_name(path, at, name);
  if (styleClass) gtk_widget_path_iter_add_class(path, at, styleClass);
  return at;
}

// The states a row shares with the list: the window in the background, the
// text direction, the list insensitive.
constexpr int kSharedStates =
    GTK_STATE_FLAG_BACKDROP | GTK_STATE_FLAG_DIR_LTR | GTK_STATE_FLAG_DIR_RTL | GTK_STATE_FLAG_INSENSITIVE;

}  // namespace

TRowList* rowlist::OwnerOf(GtkWidget* widget) { return widget ? AsList(widget)->owner : nullptr; }

// ---- TRowList ----

TRowList::TRowList(TLauncherModel& model) : model_(model) {
  // g_object_new returns a floating reference; sinking it makes it the one widget_ owns, whether
  // or not a container later adds its own.
  widget_.reset(GTK_WIDGET(g_object_ref_sink(g_object_new(dv_row_list_get_type(), nullptr))));
  AsList(widget_.get())->owner = this;
  // Without this GTK would not ask for a tooltip and RowListQueryTooltip would not run.
  gtk_widget_set_has_tooltip(widget_.get(), TRUE);
  ReadRows();
}

TRowList::~TRowList() {
  DetachAccessibles();
  ForgetIcons();
  ForgetStyles();
  // Done while widget_ still holds its reference, which goes after this body. From here on,
  // callbacks of a widget kept alive elsewhere find no owner.
  AsList(widget_.get())->owner = nullptr;
}

// Builds tops_ as running sums with one entry more than there are rows. Heights 40, 40 and 9 give
// 0, 40, 80, 89, so Count is 3 and Height 89. With no rows it is just 0, which keeps tops_.back()
// valid.
void TRowList::ReadRows() {
  separatorName_ = TranslateText(msg::SeparatorName);
  const int count = model_.RowCount();
  tops_.assign(1, 0);
  tops_.reserve(static_cast<std::size_t>(count) + 1);
  for (int i = 0; i < count; ++i) tops_.push_back(tops_.back() + model_.RowHeight(i, kDpi));
  // Overwrites the slots without destroying their surfaces, so ForgetIcons must come first
  // whenever icons may exist.
  icons_.assign(static_cast<std::size_t>(count), TIcon{});
  decoded_ = 0;
  selected_ = -1;
  hover_ = -1;
  scrollPending_ = -1;
}

// The old rows' accessibles and icons are dropped while the old rows still stand, then the new
// ones are read. Selection, hover and pending scroll are lost, so a caller who wants a row
// selected must select it again.
void TRowList::Reload() {
  DetachAccessibles();
  ForgetIcons();
  ReadRows();
  gtk_widget_queue_resize(Widget());
  if (accessible_) {
    for (int i = 0; i < Count(); ++i)
      g_signal_emit_by_name(accessible_, "children-changed::add", i, AccessibleChild(i));
  }
}

// Keeps one slot per row but marks each untried, so the next drawing of a row decodes its icon
// again.
void TRowList::ForgetIcons() {
  for (TIcon& icon : icons_) {
    if (icon.surface) cairo_surface_destroy(icon.surface);
    icon = TIcon{};
  }
  decoded_ = 0;
}

void TRowList::ForgetStyles() {
  for (auto& kind : styles_) {
    for (TStyle& style : kind) {
      // The part's context holds its row's as its parent: let go first.
      for (GtkStyleContext** context : {&style.inner, &style.row}) {
        if (*context) g_object_unref(*context);
        *context = nullptr;
      }
    }
  }
}

GdkRectangle TRowList::RowBounds(int index) const {
  if (index < 0 || index >= Count()) return GdkRectangle{0, 0, 0, 0};
  const auto i = static_cast<std::size_t>(index);
  // Rounded down just as RowAt does, so that a row is hit exactly where it is drawn. With tops 0,
  // 40, 80, 89 and an offset of 50.5, row 1 lies at y -10 with height 40.
  const int offset = static_cast<int>(std::floor(Offset()));
  return GdkRectangle{0, tops_[i] - offset, gtk_widget_get_allocated_width(Widget()), tops_[i + 1] - tops_[i]};
}

int TRowList::RowAt(double y) const {
  const double at = y + std::floor(Offset());
  if (at < 0 || at >= tops_.back()) return -1;
  // Finds the first top beyond the point; the row before it holds the point. With tops 0, 40, 80,
  // 89, a point at 55 finds 80 at position 2 and gives row 1, while 80 itself already belongs to
  // row 2.
  const auto next = std::upper_bound(tops_.begin(), tops_.end(), static_cast<int>(std::floor(at)));
  return static_cast<int>(next - tops_.begin()) - 1;
}

double TRowList::Offset() const {
  GtkAdjustment* vertical = AsList(widget_.get())->adjustment[1];
  return vertical ? gtk_adjustment_get_value(vertical) : 0.0;
}

bool TRowList::HasFocus() const { return gtk_widget_has_focus(Widget()) != FALSE; }

// A row that merely touches an edge does not show. The test of the height also rejects an index
// out of range, for which RowBounds is empty.
bool TRowList::Showing(int index) const {
  if (!gtk_widget_get_mapped(Widget())) return false;
  const GdkRectangle bounds = RowBounds(index);
  return bounds.height > 0 && bounds.y + bounds.height > 0 && bounds.y < gtk_widget_get_allocated_height(Widget());
}

// Does not decode. The surface stays the list's own and is destroyed by a reload or a change of
// scale.
cairo_surface_t* TRowList::Icon(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return icons_[static_cast<std::size_t>(index)].surface;
}

void TRowList::SetSelected(int index) {
  if (index < -1 || index >= Count()) index = -1;
  const int was = std::exchange(selected_, index);
  // Comes before the test for a change, so selecting the same row again still brings it back into
  // view.
  if (index >= 0) ScrollIntoView(index);
  if (was == index) return;
  gtk_widget_queue_draw(Widget());
  if (!accessible_) return;
  // selected_ already holds the new row here. The old row's change is told first, then the new
  // row's, and last the change of the list's selection as a whole.
  if (was >= 0) NotifyRowStates(was, false);
  if (index >= 0) {
    NotifyRowStates(index, true);
    g_signal_emit_by_name(accessible_, "active-descendant-changed", AccessibleChild(index));
  }
  g_signal_emit_by_name(accessible_, "selection-changed");
}

// Moves as little as it can. With value 50 and page 100, a row from 40 to 80 sets the value to 40,
// and one from 120 to 160 sets it to 60. The index must be that of an existing row.
void TRowList::ScrollIntoView(int index) {
  GtkAdjustment* vertical = AsList(widget_.get())->adjustment[1];
  const double page = vertical ? gtk_adjustment_get_page_size(vertical) : 0;
  if (page <= 0) {
    // Not laid out yet: the row comes into view once the list has a height.
    scrollPending_ = index;
    return;
  }
  const auto i = static_cast<std::size_t>(index);
  const double value = gtk_adjustment_get_value(vertical);
  if (tops_[i] < value)
    gtk_adjustment_set_value(vertical, tops_[i]);
  else if (tops_[i + 1] > value + page)
    gtk_adjustment_set_value(vertical, tops_[i + 1] - page);
}

// Fits both adjustments to the widget's size and the rows' height. A new value comes back here
// through AdjustmentMoved, so the work must settle: a second pass finds nothing to change.
void TRowList::Allocated() {
  DvRowList* list = AsList(widget_.get());
  const int width = gtk_widget_get_allocated_width(Widget()), height = gtk_widget_get_allocated_height(Widget());
  // The range equals the page, so there is nothing to scroll sideways.
  if (GtkAdjustment* horizontal = list->adjustment[0])
    gtk_adjustment_configure(horizontal, 0, 0, width, width * 0.1, width * 0.9, width);
  if (GtkAdjustment* vertical = list->adjustment[1]) {
    // A list shorter than its window fills it, as a list box does, so the
    // scrolled window sees nothing further to scroll to.
    const int upper = std::max(tops_.back(), height);
    // Keeps the last page full. Rows 400 high in a height of 100 allow values up to 300, so an old
    // value of 350 becomes 300. As upper is at least height, the bounds are never reversed.
    const double value = std::clamp(gtk_adjustment_get_value(vertical), 0.0, double(upper - height));
    // configure emits value-changed, which comes back here: only on a change.
    if (gtk_adjustment_get_upper(vertical) != upper || gtk_adjustment_get_page_size(vertical) != height ||
        gtk_adjustment_get_value(vertical) != value)
      gtk_adjustment_configure(vertical, value, 0, upper, Px(design::ItemHeight),
                               std::max(1, height - Px(design::ItemHeight)), height);
  }
  // GTK reports a height of 1 before the first allocation, so that does not count as laid out. The
  // pending row is cleared before the call, because scrolling re-enters this function.
  if (scrollPending_ >= 0 && height > 1) ScrollIntoView(std::exchange(scrollPending_, -1));
  NotifyShowing();
}

void TRowList::StyleChanged() {
  ForgetStyles();
  gtk_widget_queue_draw(Widget());
}

const TRowList::TStyle& TRowList::StyleFor(bool separator, bool selected, bool hover) {
  // The first index is the kind, the second adds 1 for selected and 2 for hover: a selected entry
  // under the pointer uses styles_[0][3]. The reference holds good until ForgetStyles empties the
  // slot.
  TStyle& style = styles_[separator ? 1 : 0][(selected ? 1 : 0) | (hover ? 2 : 0)];
  if (style.row) return style;
  GtkWidget* widget = Widget();
  // Read when the style is made and kept with it, so a cached style shows these flags as they were
  // until StyleChanged drops it.
  const auto shared = static_cast<GtkStateFlags>(gtk_widget_get_state_flags(widget) & kSharedStates);
  const auto state = static_cast<GtkStateFlags>(shared | (selected ? GTK_STATE_FLAG_SELECTED : 0) |
                                                (hover ? GTK_STATE_FLAG_PRELIGHT : 0));
  GdkScreen* screen = gtk_widget_get_screen(widget);
  // A copy, as nodes are added to it. The row's context is made while the path ends at the row,
  // the inner one after the path has grown further.
  GtkWidgetPath* path = gtk_widget_path_copy(gtk_widget_get_path(widget));
  // An entry's row is an activatable row holding a box of image and label;
  // a separator's, a plain row holding a horizontal separator line.
  const gint row = AppendNode(path, GTK_TYPE_LIST_BOX_ROW, "row", separator ? nullptr : "activatable");
  gtk_widget_path_iter_set_state(path, row, state);
  style.row = NodeContext(path, gtk_widget_get_style_context(widget), state, screen);
  if (separator) {
    AppendNode(path, GTK_TYPE_SEPARATOR, "separator", "horizontal");
  } else {
    AppendNode(path, GTK_TYPE_BOX, "box", "horizontal");
    AppendNode(path, GTK_TYPE_LABEL, "label");
  }
  // Selection and hover are not set on the inner node itself; they reach it through the row's
  // state in the path and through the parent context.
  style.inner = NodeContext(path, style.row, shared, screen);
  gtk_widget_path_free(path);
  return style;
}

void TRowList::Hover(int index) {
  // As a list box does: the row under the pointer lit, when it can be clicked.
  if (index >= 0 && model_.IsSeparatorRow(index)) index = -1;
  // Motion events arrive for each small move, and moving within one row needs no repaint.
  if (index == hover_) return;
  hover_ = index;
  gtk_widget_queue_draw(Widget());
}

cairo_surface_t* TRowList::IconFor(int index, int scale) {
  // Icons are made for one scale, so a window moved to a screen of another scale starts all of
  // them over.
  if (scale != iconScale_) {
    ForgetIcons();
    iconScale_ = scale;
  }
  TIcon& icon = icons_[static_cast<std::size_t>(index)];
  if (icon.tried) return icon.surface;
  // Set before the attempt, so a row for which no image is found is not tried again at each paint.
  // decoded_ counts that attempt as well.
  icon.tried = true;
  ++decoded_;
  // The stored icon, else the theme's icon of the file the entry opens. On a
  // screen of scale 2 the image has twice the pixels of its logical size, so
  // it stays sharp instead of being magnified.
  const int size = Px(design::IconSize) * scale;
  TRef<GdkPixbuf> image = PixbufFromIco(model_.IconAt(index), size);
  if (!image) {
    // The fallback applies just to rows whose click launches something, as it looks the icon up by
    // their command.
    const TClick click = model_.Click(index);
    if (click.action == TClick::Action::Launch) image = EntryThemedIcon(click.command, size);
  }
  // The surface carries the scale: a 64 pixel image at scale 2 covers 32 logical pixels, and
  // DrawRow can place it in logical sizes.
  if (image) icon.surface = gdk_cairo_surface_create_from_pixbuf(image.get(), scale, nullptr);
  return icon.surface;
}

void TRowList::Draw(cairo_t* cr) {
  GtkWidget* widget = Widget();
  const int width = gtk_widget_get_allocated_width(widget), height = gtk_widget_get_allocated_height(widget);
  GtkStyleContext* list = gtk_widget_get_style_context(widget);
  gtk_render_background(list, cr, 0, 0, width, height);
  GdkRectangle clip{0, 0, width, height};
  // An empty clip leaves nothing to paint.
  if (!gdk_cairo_get_clip_rectangle(cr, &clip)) return;
  const int scale = std::max(1, gtk_widget_get_scale_factor(widget));
  // Starts at the row under the clip's top edge and stops at the first row below its bottom. With
  // tops 0, 40, 80, 89 unscrolled and a clip from 45 to 75, just row 1 is drawn. A clip below the
  // last row finds none, and Count() then skips the loop.
  int first = RowAt(std::max(0, clip.y));
  if (first < 0) first = Count();
  for (int i = first; i < Count(); ++i) {
    const GdkRectangle bounds = RowBounds(i);
    if (bounds.y >= clip.y + clip.height) break;
    DrawRow(cr, i, bounds, scale);
  }
  gtk_render_frame(list, cr, 0, 0, width, height);
}

// Used both to draw a title and to judge whether it is cut, so the tooltip agrees with what is on
// screen. The index must name an existing row, since row is not tested.
TRef<PangoLayout> TRowList::TitleLayout(int index, GtkStyleContext* label, int inner) {
  const TRow* row = model_.Row(index);
  TRef<PangoLayout> layout(gtk_widget_create_pango_layout(Widget(), ToUtf8(row->title).c_str()));
  PangoFontDescription* font = nullptr;
  gtk_style_context_get(label, gtk_style_context_get_state(label), GTK_STYLE_PROPERTY_FONT, &font, nullptr);
  if (font) {
    pango_layout_set_font_description(layout.get(), font);
    // The style context hands out a copy of the font, which the caller must free.
    pango_font_description_free(font);
  }
  // Keeps a title with a line break in it on one line.
  pango_layout_set_single_paragraph_mode(layout.get(), TRUE);
  pango_layout_set_ellipsize(layout.get(), PANGO_ELLIPSIZE_END);
  // Leaves TextLeft free before the title and IconLeft after it. The floor of 0 matters in a very
  // narrow list, because Pango takes a width of -1 as no limit and would not shorten the title.
  pango_layout_set_width(layout.get(), std::max(0, inner - Px(design::TextLeft) - Px(design::IconLeft)) * PANGO_SCALE);
  return layout;
}

std::optional<std::wstring> TRowList::CutTitleAt(double y, GdkRectangle* area) {
  const int index = RowAt(y);
  const TRow* row = model_.Row(index);
  if (!row || row->kind == TRowKind::Separator) return std::nullopt;
  // The same style DrawRow picks for this row now, since the font, padding and border may differ
  // between states and change the room for the title.
  const TStyle& style = StyleFor(false, index == selected_, index == hover_);
  GtkBorder padding{}, border{};
  const GtkStateFlags state = gtk_style_context_get_state(style.row);
  gtk_style_context_get_padding(style.row, state, &padding);
  gtk_style_context_get_border(style.row, state, &border);
  const GdkRectangle bounds = RowBounds(index);
  const int inner = bounds.width - padding.left - padding.right - border.left - border.right;
  if (!pango_layout_is_ellipsized(TitleLayout(index, style.inner, inner).get())) return std::nullopt;
  if (area) *area = bounds;
  return row->title;
}

void TRowList::DrawRow(cairo_t* cr, int index, const GdkRectangle& bounds, int scale) {
  const TRow* row = model_.Row(index);
  const bool separator = row->kind == TRowKind::Separator;
  const bool selected = index == selected_;
  const TStyle& style = StyleFor(separator, selected, index == hover_);
  GtkStyleContext* context = style.row;
  const GtkStateFlags state = gtk_style_context_get_state(context);
  gtk_render_background(context, cr, bounds.x, bounds.y, bounds.width, bounds.height);
  gtk_render_frame(context, cr, bounds.x, bounds.y, bounds.width, bounds.height);
  GtkBorder padding{}, border{};
  gtk_style_context_get_padding(context, state, &padding);
  gtk_style_context_get_border(context, state, &border);
  // Contents go inside the theme's padding and border. With 4 of padding and 1 of border on each
  // side, a row 300 by 40 leaves inner 290 and tall 30, starting 5 in from its corner.
  const int left = bounds.x + padding.left + border.left, top = bounds.y + padding.top + border.top;
  const int inner = bounds.width - padding.left - padding.right - border.left - border.right;
  const int tall = bounds.height - padding.top - padding.bottom - border.top - border.bottom;
  if (separator) {
    GtkStyleContext* line = style.inner;
    const GtkStateFlags lineState = gtk_style_context_get_state(line);
    int thickness = 1;
    gtk_style_context_get(line, lineState, "min-height", &thickness, nullptr);
    thickness = std::max(1, thickness);
    const int x = left + Px(design::IconLeft), y = top + (tall - thickness) / 2;
    gtk_render_background(line, cr, x, y, inner - 2 * Px(design::IconLeft), thickness);
    gtk_render_frame(line, cr, x, y, inner - 2 * Px(design::IconLeft), thickness);
  } else {
    // Other kinds of row with a title get no icon, yet their text starts at the same TextLeft.
    if (row->kind == TRowKind::Entry) {
      if (cairo_surface_t* icon = IconFor(index, scale)) {
        const int x = left + Px(design::IconLeft), y = top + Px(design::IconTop);
        // Keeps the icon from staying the context's source for what is drawn next.
        cairo_save(cr);
        cairo_set_source_surface(cr, icon, x, y);
        cairo_rectangle(cr, x, y, Px(design::IconSize), Px(design::IconSize));
        cairo_fill(cr);
        cairo_restore(cr);
      }
    }
    GtkStyleContext* label = style.inner;
    TRef<PangoLayout> layout = TitleLayout(index, label, inner);
    const int textLeft = left + Px(design::TextLeft);
    PangoRectangle logical{};
    pango_layout_get_pixel_extents(layout.get(), nullptr, &logical);
    // Centred on the row, as a label that fills it draws its one line.
    gtk_render_layout(label, cr, textLeft, top + (tall - logical.height) / 2, layout.get());
  }
  // Drawn last, so the row's contents do not cover it, and just while GTK wants the focus to be
  // visible.
  if (selected && gtk_widget_has_visible_focus(Widget()))
    gtk_render_focus(context, cr, bounds.x, bounds.y, bounds.width, bounds.height);
}

}  // namespace dorvane
