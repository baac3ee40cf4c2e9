#pragma once
// Reading one value from a dconf database file without dconf. Through
// GSettings, a read starts dconf's engine: its GIO module, a worker thread
// and a connection to the session bus (or an attempt to autolaunch one),
// which cost a start more than the popup's own work. The file is a GVDB
// table that dconf's service rewrites whole on every change, so reading it
// gives what GSettings would.
#include <glib.h>

#include <memory>
#include <string>

namespace dorvane {

struct TVariantUnref {
  void operator()(GVariant* v) const noexcept { g_variant_unref(v); }
};
using TVariantPtr = std::unique_ptr<GVariant, TVariantUnref>;

// The value stored under key (a full dconf path, "/org/gnome/...") in the
// database file; null when the file is missing, not a GVDB table, or has no
// such key.
TVariantPtr ReadDconfValue(const std::string& file, const char* key);

// The file that holds the user's settings where dconf runs with its default
// profile (the user's database alone, no system databases, no locks); empty
// where it does not, or where GSettings would not use dconf at all: only
// GSettings can tell what it reads there.
std::string DconfUserDatabaseIfSole();

}  // namespace dorvane
