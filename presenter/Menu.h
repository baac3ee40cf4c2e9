#pragma once
// The context menu as data: which commands, in which order and groups, their
// captions in the language in use, their keys, and whether each is offered.
// Every front end builds its menu widget from this list and nothing else.
#include <string>
#include <vector>

#include "model/LauncherModel.h"

namespace dorvane {

struct TLanguageChoice {
  std::wstring code;
  bool current = false;  // the language in use: marked, as the one a click keeps
};

struct TMenuEntry {
  enum class Kind { Command, Line };
  Kind kind = Kind::Command;
  TCommandId id = TCommandId::New;
  std::wstring caption;   // translated
  std::wstring shortcut;  // the key that runs it too, as the menu shows it ("F1"); empty for none
  bool enabled = false;
  // Select language: its submenu, the shipped languages in the order given.
  std::vector<TLanguageChoice> languages;
};

// The menu's untranslated caption of a command, as the actions carry it.
const wchar_t* MenuCaption(TCommandId id) noexcept;

// The menu for the row selected (-1: none), in the model's current state,
// built as it opens: Open file location looks at the disk for its state,
// which is done only then. languages: the shipped codes; current: the one
// in use, marked where a code matches it exactly, else where one differs
// only in case.
std::vector<TMenuEntry> ContextMenu(const TLauncherModel& model, int selected,
                                    const std::vector<std::wstring>& languages, const std::wstring& current);

}  // namespace dorvane
