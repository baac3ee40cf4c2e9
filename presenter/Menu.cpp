#include "presenter/Menu.h"

#include <algorithm>

#include "i18n/Messages.h"
#include "i18n/Translation.h"
#include "platform/Text.h"

namespace dorvane {

namespace {

// The menu's rows in order; a line stands before the groups that start one.
struct TMenuRow {
  TCommandId id;
  bool lineBefore;
  const wchar_t* shortcut;  // never translated: a key's name
};
constexpr TMenuRow kMenu[] = {
    {TCommandId::New, false, nullptr},          {TCommandId::Like, false, nullptr},
    {TCommandId::Separator, false, nullptr},    {TCommandId::Edit, true, nullptr},
    {TCommandId::Location, false, nullptr},     {TCommandId::Delete, true, nullptr},
    {TCommandId::Launcher, true, nullptr},      {TCommandId::LauncherIcon, false, nullptr},
    {TCommandId::Language, true, nullptr},      {TCommandId::Help, false, L"F1"},
};

}  // namespace

const wchar_t* MenuCaption(TCommandId id) noexcept {
  switch (id) {
    case TCommandId::New:
      return msg::AddNewItem;
    case TCommandId::Like:
      return msg::NewLikeThis;
    case TCommandId::Separator:
      return msg::AddSeparator;
    case TCommandId::Edit:
      return msg::EditItem;
    case TCommandId::Location:
      return msg::OpenFileLocation;
    case TCommandId::Delete:
      return msg::RemoveItem;
    case TCommandId::Launcher:
      return msg::MakeNewLauncher;
    case TCommandId::LauncherIcon:
      return msg::ChangeLauncherIcon;
    case TCommandId::Language:
      return msg::SelectLanguage;
    case TCommandId::Help:
      return msg::GettingHelp;
    case TCommandId::Navigate:
      return msg::Navigate;
    case TCommandId::Icon:
      return msg::IconActionCaption;
    case TCommandId::Dialog:
      return msg::Ellipsis;
    case TCommandId::Cancel:
    case TCommandId::Save:
      break;
  }
  return L"";
}

std::vector<TMenuEntry> ContextMenu(const TLauncherModel& model, int selected,
                                    const std::vector<std::wstring>& languages, const std::wstring& current) {
  std::vector<TMenuEntry> menu;
  for (const TMenuRow& row : kMenu) {
    if (row.lineBefore) {
      TMenuEntry line;
      line.kind = TMenuEntry::Kind::Line;
      menu.push_back(std::move(line));
    }
    TMenuEntry entry;
    entry.id = row.id;
    entry.caption = TranslateText(MenuCaption(row.id));
    if (row.shortcut) entry.shortcut = row.shortcut;
    entry.enabled = model.Enabled(row.id, selected);
    if (row.id == TCommandId::Language) {
      for (const std::wstring& code : languages) entry.languages.push_back({code, code == current});
      // The catalogues' folders may be spelled in other case than the
      // language in use ("pt_br" for pt_BR): without an exact match, the
      // first one that differs only in case is the language shown.
      const bool exact = std::any_of(entry.languages.begin(), entry.languages.end(),
                                     [](const TLanguageChoice& l) { return l.current; });
      if (!exact) {
        for (TLanguageChoice& l : entry.languages) {
          if (EqualsAsciiNoCase(l.code, current)) {
            l.current = true;
            break;
          }
        }
      }
      // Nothing to choose from is nothing to offer.
      if (languages.empty()) entry.enabled = false;
    }
    menu.push_back(std::move(entry));
  }
  return menu;
}

}  // namespace dorvane
