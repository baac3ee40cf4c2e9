#pragma once
// Checks shared by the tests of the configuration store.
#include <gtest/gtest.h>

#include <string>

#include "TestUtil.h"
#include "config/uXMLConfig.h"

namespace dorvane::test {

// A file holding bytes is refused with the load error, whose message mentions
// mustMention; the file stays as it was and nothing is written beside it.
inline void ExpectUnreadable(const std::string& what, const std::string& bytes, const wchar_t* mustMention) {
  TempDir dir;
  const auto path = dir.File(L"bad.dvx");
  WriteAll(path, bytes);
  try {
    TXMLConfig store(path, false);
    ADD_FAILURE() << what << ": no load error";
  } catch (const EXMLConfigError& e) {
    EXPECT_EQ(e.kind(), EXMLConfigError::Kind::Load) << what;
    EXPECT_NE(e.message().find(mustMention), std::wstring::npos) << what << ": " << ToUtf8(e.message());
    // The file, what is wrong, the line: what is wrong is one of our message
    // IDs, so that it is shown in the user's language, never a fixed text.
    const TReason& reason = e.reason();
    if (reason.args.size() < 2) {
      ADD_FAILURE() << what << ": no reason inside the load error";
    } else {
      EXPECT_FALSE(reason.args[1].verbatim) << what << ": " << ToUtf8(reason.args[1].text);
      EXPECT_FALSE(reason.args[1].text.empty()) << what;
    }
  }
  EXPECT_EQ(ReadAll(path), bytes) << what;
  EXPECT_EQ(ListDirectory(dir.path().wstring()).size(), 1u) << what;
}

}  // namespace dorvane::test
