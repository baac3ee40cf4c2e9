#pragma once
// What the popup's list widget and its accessible share, between their two
// files; nothing else includes this.
#include <gtk/gtk.h>

namespace dorvane {

class TRowList;

namespace rowlist {

// The list that owns the widget; nullptr once it is gone.
TRowList* OwnerOf(GtkWidget* widget);
// The class of the widget's accessible.
GType AccessibleType();

}  // namespace rowlist
}  // namespace dorvane
