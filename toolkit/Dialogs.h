#pragma once
// What a message dialog is asked to show and what it answers; no window types,
// so the window's seams can speak of dialogs on every platform.
namespace dorvane {

enum class TMsgDlgType { Error, Warning, Information, Confirmation };
enum class TMsgDlgButtons { Ok, YesNo };
enum class TModalResult { None, Ok, Yes, No, Cancel };

}  // namespace dorvane
