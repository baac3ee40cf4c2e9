#pragma once
// A window of ours brought to the front for the user, when the request came
// from elsewhere (another start of the launcher) and no event of ours goes
// with it.
#include <gtk/gtk.h>

namespace dorvane {

// Presents window with a time a window manager that guards the focus
// accepts: one later than the user's last action, which is what started
// the request.
void PresentAsUser(GtkWindow* window);

}  // namespace dorvane
