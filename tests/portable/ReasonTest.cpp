#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/Reason.h"

namespace dorvane {
namespace {

// A stand-in catalogue: the German sentences a translator would write.
std::wstring German(const std::wstring& id) {
  static const std::map<std::wstring, std::wstring> catalogue = {
      {L"Cannot save \"%s\": %s", L"\"%s\" kann nicht gespeichert werden: %s"},
      {L"It is a folder.", L"Es ist ein Ordner."},
      {L"Two: %s %s", L"Nur eins: %s"},
  };
  const auto it = catalogue.find(id);
  return it == catalogue.end() ? id : it->second;
}

TEST(Reason, FormatsNestedReasonsAndLeavesVerbatimTextsAlone) {
  const TReason folder(L"It is a folder.");
  const TReason save(L"Cannot save \"%s\": %s", {TReason::Verbatim(L"C:\\a\\It is a folder.dvx"), folder});
  EXPECT_EQ(save.English(), L"Cannot save \"C:\\a\\It is a folder.dvx\": It is a folder.");
  // The path is shown as it is even where it happens to equal a message ID.
  EXPECT_EQ(save.Format(German), L"\"C:\\a\\It is a folder.dvx\" kann nicht gespeichert werden: Es ist ein Ordner.");
}

TEST(Reason, ATranslationMissingAPlaceholderStillShowsEveryArgument) {
  const TReason r(L"Two: %s %s", {TReason::Verbatim(L"a"), TReason::Verbatim(L"b")});
  EXPECT_EQ(r.Format(German), L"Nur eins: a b");
  EXPECT_EQ(TReason(L"100%% sure %d").English(), L"100%% sure %d");
  EXPECT_TRUE(TReason().empty());
}

}  // namespace
}  // namespace dorvane
