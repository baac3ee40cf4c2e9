#pragma once
// A reader of GNU gettext binary message catalogues (.mo). Catalogues come from
// a folder any user can write to, so every offset and length in the file is
// checked before it is followed; a file that fails any check is refused whole.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dorvane {

enum class MoError {
  None,
  Damaged,  // not a catalogue, or a table or string lies outside the file
  NotUtf8,  // the header's Content-Type declares no "charset=utf-8"
};

class MoCatalogue {
 public:
  // Reads a whole catalogue in either byte order. Nothing when the bytes are
  // damaged or the catalogue is not declared UTF-8; *error (when given) says why.
  static std::optional<MoCatalogue> Parse(std::string bytes, MoError* error = nullptr);

  // The translation of msgid (of msgid in context, when one is given), or
  // nothing when the catalogue has no non-empty translation for it. For an
  // entry with plural forms, msgid is the singular and the result its first form.
  std::optional<std::string_view> Find(std::string_view msgid, std::string_view context = {}) const;

  // The header entry (the translation of the empty msgid); never returned by Find.
  std::string_view Header() const { return header_; }
  std::size_t size() const { return entries_.size(); }

 private:
  using Entry = std::pair<std::string_view, std::string_view>;  // key, translation

  // Views below point into *bytes_, which no copy or move of the catalogue relocates.
  std::shared_ptr<const std::string> bytes_;
  std::vector<Entry> entries_;  // sorted by key, one entry per key
  std::string_view header_;
};

// True when the Content-Type field of a catalogue header contains
// "charset=utf-8", compared without regard to ASCII case.
bool HeaderDeclaresUtf8(std::string_view header);

}  // namespace dorvane
