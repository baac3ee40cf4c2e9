#pragma once
// Why something failed, kept as an English message ID with its arguments
// instead of a finished sentence, so that the layers below the translation
// layer can say why without knowing the user's language: the window formats
// it through the catalogue when it shows it. Arguments are themselves
// reasons (a cause inside a sentence) or texts shown as they are (a path,
// the system's own message).
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// Marks an English message ID for the catalogue template (xgettext
// --keyword=N_) without translating it. The layers below the translation
// layer write their reasons with it; i18n/Messages.h defines the same.
#ifndef N_
#define N_(text) text
#endif

namespace dorvane {

struct TReason {
  // An English message ID, marked N_ where it is written; each "%s" takes the
  // next argument. With verbatim set, a text shown as it stands.
  std::wstring text;
  std::vector<TReason> args;
  bool verbatim = false;

  TReason() = default;
  TReason(std::wstring id, std::vector<TReason> arguments = {})
      : text(std::move(id)), args(std::move(arguments)) {}
  // Message IDs are mostly literals: N_(L"...").
  TReason(const wchar_t* id, std::vector<TReason> arguments = {})
      : TReason(std::wstring(id), std::move(arguments)) {}
  // A text that is never translated: a path, a name, the system's message.
  static TReason Verbatim(std::wstring shown) {
    TReason r(std::move(shown));
    r.verbatim = true;
    return r;
  }

  bool empty() const noexcept { return text.empty(); }
  bool operator==(const TReason&) const = default;

  // The sentence with every message ID passed through translate.
  std::wstring Format(const std::function<std::wstring(const std::wstring&)>& translate) const;
  // The sentence in English, for tests and anything that is not shown.
  std::wstring English() const;
};

// An error that leaves an operation and carries why, so that whoever reports
// it can say so in the user's language; what() is the English sentence.
class EReasonError : public std::runtime_error {
 public:
  EReasonError(TReason why, const std::string& english)
      : std::runtime_error(english), reason_(std::move(why)) {}
  const TReason& reason() const noexcept { return reason_; }

 private:
  TReason reason_;
};

}  // namespace dorvane
