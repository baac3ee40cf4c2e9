#pragma once
// What a message dialog or a file prompt is asked to show and what it answers;
// no window types, so the window's seams can speak of dialogs on every platform.
#include <string>

namespace dorvane {

enum class TMsgDlgType { Error, Warning, Information, Confirmation };
enum class TMsgDlgButtons { Ok, YesNo };
enum class TModalResult { None, Ok, Yes, No, Cancel };

// A file prompt. Texts arrive translated.
struct TFilePrompt {
  std::wstring title;
  // Pairs of description and patterns, all joined by '|':
  // "Programs|*.exe;*.lnk|All files|*.*". The first pair is selected.
  std::wstring filter;
  // Added to a typed name that has none, with or without its dot (".exe").
  std::wstring defaultExtension;
  std::wstring initialFolder;
  std::wstring fileName;
};

}  // namespace dorvane
