#include "platform/Reason.h"

namespace dorvane {

std::wstring TReason::Format(const std::function<std::wstring(const std::wstring&)>& translate) const {
  if (verbatim) return text;
  const std::wstring pattern = translate ? translate(text) : text;
  std::wstring out;
  out.reserve(pattern.size());
  std::size_t next = 0;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    // A translation that drops or doubles a "%s" still shows every argument
    // once, in order, rather than losing the path or the system's message.
    if (pattern[i] == L'%' && i + 1 < pattern.size() && pattern[i + 1] == L's') {
      if (next < args.size()) out += args[next++].Format(translate);
      ++i;
    } else {
      out += pattern[i];
    }
  }
  for (; next < args.size(); ++next) out += L" " + args[next].Format(translate);
  return out;
}

std::wstring TReason::English() const { return Format(nullptr); }

}  // namespace dorvane
