/*
 * Checks the platform layer on Windows and elsewhere: text conversion and ordering, command line
 * splitting, atomic file replacement and content digests. Tables of cases drive the checks where
 * one rule has many inputs. The file tests work in a temporary directory of their own, and several
 * count its entries as well as reading the target, so a stray temporary shows up as an extra
 * entry. SetWriteFaultForTesting sets state that outlives the call, so a test that sets a fault
 * puts WriteFault::None back before it goes on. The blocks under _WIN32 ask the system itself for
 * the expected answer or use its file attributes.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#endif

#include <cstring>

#include "platform/AtomicFile.h"
#include "platform/Collation.h"
#include "platform/CommandLine.h"
#include "platform/FileSystem.h"
#include "platform/Text.h"
#include "TestUtil.h"

namespace dorvane {
namespace {

TEST(Text, Utf8RoundTripsEveryPlane) {
  // The text needs sequences of one, two, three and four bytes. Where wchar_t has 16 bits, U+1F600
  // is a surrogate pair, and the two halves must still join into the single sequence F0 9F 98 80.
  const std::wstring text = L"Caf\u00e9 \u65e5\u672c \U0001F600 &<>";
  EXPECT_EQ(ToUtf8(text), "Caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80 &<>");
  EXPECT_EQ(FromUtf8(ToUtf8(text)), text);
}

TEST(Text, InvalidUtf8IsFoundAndReplaced) {
  struct Case {
    std::string bytes;
    bool valid;
    // Offset of the first byte of the bad sequence, so "ab\xC0\xAF" gives 2. It is compared only
    // when valid is false.
    std::size_t badAt;
  };
  const Case cases[] = {
      {"plain", true, 0},
      {"a\xC3", false, 1},              // truncated sequence
      {"ab\xC0\xAF", false, 2},         // overlong "/"
      {"\xED\xA0\x80", false, 0},       // a surrogate
      {"\xF4\x90\x80\x80", false, 0},   // above U+10FFFF
      {"x\x80y", false, 1},             // lone continuation byte
  };
  for (const auto& c : cases) {
    // No case expects 99, so a call that reports bad bytes without storing their offset fails the
    // comparison below.
    std::size_t bad = 99;
    EXPECT_EQ(IsValidUtf8(c.bytes, &bad), c.valid) << c.bytes;
    if (!c.valid) {
      EXPECT_EQ(bad, c.badAt) << c.bytes;
    }
  }
  // One bad byte becomes one U+FFFD, and the valid "y" after it must survive.
  EXPECT_EQ(FromUtf8("x\x80y"), L"x\uFFFDy");
}

TEST(Collation, OrdersKeysByTheirDigitsAndOtherTextsAsTheLocaleDoes) {
  const struct {
    const wchar_t* a;
    const wchar_t* b;
    int sign;
  } cases[] = {
      {L"E20240101120000", L"E20240101120001", -1},
      {L"E20240101120009", L"E20240101120010", -1},
      {L"E9", L"E10", 1},  // character by character, not as numbers
      {L"E1", L"E1", 0},
      {L"e5", L"E5", 0},  // case is ignored
      {L"E1", L"E1a", -1},
      {L"E2a", L"E10", 1},
      {L"Apple", L"banana", -1},
      {L"", L"E1", -1},
  };
  // Only the sign of a comparison counts, not its size, so results are reduced to -1, 0 or 1
  // before they are compared.
  const auto sign = [](int v) { return (v > 0) - (v < 0); };
  for (const auto& c : cases) {
    EXPECT_EQ(sign(CompareTextIgnoreCase(c.a, c.b)), c.sign) << ToUtf8(c.a) << " / " << ToUtf8(c.b);
    // Swapping the arguments must flip the sign; a sort that relies on the comparison needs this
    // to give a consistent order.
    EXPECT_EQ(sign(CompareTextIgnoreCase(c.b, c.a)), -c.sign) << ToUtf8(c.b) << " / " << ToUtf8(c.a);
  }
#ifdef _WIN32
  // Keys that differ first in a digit are ordered as the system orders them.
  const wchar_t* keys[] = {L"E20240101120000", L"E20240101120001", L"E2024010112000", L"E20231231235959",
                           L"E9", L"E10", L"E1-2", L"E1x", L"Ex1", L"E0", L"E19991231000000a"};
  // Each key meets every key in both orders, itself included. The user's locale decides the
  // expected order, so it is asked for at run time and not written in a table.
  for (const wchar_t* a : keys) {
    for (const wchar_t* b : keys) {
      // CompareStringW returns 1, 2 or 3 for less, equal or greater, so taking off CSTR_EQUAL (2)
      // leaves -1, 0 or 1. The lengths of -1 mean that the strings end at their null.
      const int system = ::CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a, -1, b, -1) - CSTR_EQUAL;
      EXPECT_EQ(sign(CompareTextIgnoreCase(a, b)), sign(system)) << ToUtf8(a) << " / " << ToUtf8(b);
    }
  }
#endif
}

TEST(CommandLine, SplitsAsWindowsDoes) {
  struct Case {
    std::wstring line;
    std::vector<std::wstring> args;
  };
  const Case cases[] = {
      {L"", {}},
      {L"a.dvx", {L"a.dvx"}},
      {L"\"C:\\My Launchers\\Work.dvx\" extra", {L"C:\\My Launchers\\Work.dvx", L"extra"}},
      {L"  spaced\targs  ", {L"spaced", L"args"}},
      {L"a\\\\\"b c\"", {L"a\\b c"}},
      {L"a\\\"b", {L"a\"b"}},
      {L"C:\\path\\ \"\"", {L"C:\\path\\", L""}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitWindowsArguments(c.line), c.args);
}

TEST(AtomicFile, ReplacesContentAndLeavesNoTemporaryFiles) {
  test::TempDir dir;
  const auto path = dir.File(L"a.dvx");
  ASSERT_TRUE(WriteFileAtomically(path, "one"));
  // The first write creates the file and this one goes over an existing file, so both paths are
  // covered.
  ASSERT_TRUE(WriteFileAtomically(path, "two"));
  EXPECT_EQ(test::ReadAll(path), "two");
  EXPECT_EQ(ListDirectory(dir.path().wstring()).size(), 1u);
}

TEST(AtomicFile, EveryFailingStepKeepsTheOldFile) {
  test::TempDir dir;
  const auto path = dir.File(L"a.dvx");
  ASSERT_TRUE(WriteFileAtomically(path, "old"));
  for (WriteFault f : {WriteFault::Create, WriteFault::Write, WriteFault::Flush, WriteFault::Replace}) {
    SetWriteFaultForTesting(f);
    EXPECT_FALSE(WriteFileAtomically(path, "new"));
    // Put back before the checks, so the fault cannot reach beyond the one write it is meant for.
    SetWriteFaultForTesting(WriteFault::None);
    EXPECT_EQ(test::ReadAll(path), "old");
    EXPECT_EQ(ListDirectory(dir.path().wstring()).size(), 1u) << "temporary file left behind";
  }
}

// Bytes made while they are written: every piece lands in order, and a
// maker that gives up or throws leaves the old file and no temporary.
TEST(AtomicFile, BytesMadeWhileWrittenGoInWholeOrNotAtAll) {
  test::TempDir dir;
  const auto path = dir.File(L"a.dvx");
  ASSERT_TRUE(WriteFileAtomically(path, "old"));
  struct Case {
    const char* what;
    bool giveUp;
    bool fail;  // throws
    const char* expected;
  };
  const Case cases[] = {
      {"three pieces", false, false, "one two three"},
      {"gives up after a piece", true, false, "old"},
      {"throws after a piece", false, true, "old"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The first case succeeds and changes the file, so the old content is restored for the cases
    // that expect to find "old".
    ASSERT_TRUE(WriteFileAtomically(path, "old"));
    // The maker pushes its bytes through write and returns false to call the save off. It also
    // stops when write fails. Both failing cases get "one" out first, so they end with the output
    // already begun.
    const auto produce = [&](const TByteSink& write) {
      if (!write("one")) return false;
      if (c.giveUp) return false;
      if (c.fail) throw std::runtime_error("maker failed");
      // The empty piece must count as a success; if write returned false for it, the chain would
      // stop and " three" would be missing.
      return write(" two") && write("") && write(" three");
    };
    if (c.fail) {
      // The exception must reach the caller unchanged, and the checks after this branch still
      // require the old content and no temporary.
      EXPECT_THROW((void)WriteFileAtomicallyFrom(path, produce), std::runtime_error);
    } else {
      EXPECT_EQ(static_cast<bool>(WriteFileAtomicallyFrom(path, produce)), !c.giveUp);
    }
    EXPECT_EQ(test::ReadAll(path), c.expected);
    EXPECT_EQ(ListDirectory(dir.path().wstring()).size(), 1u) << "temporary file left behind";
  }
}

// What the operating system itself says for an error, asked directly.
std::wstring OsMessage([[maybe_unused]] int posixCode, [[maybe_unused]] unsigned long windowsCode) {
#ifdef _WIN32
  wchar_t buf[512] = {};
  // FORMAT_MESSAGE_IGNORE_INSERTS leaves placeholders such as %1 alone, since no arguments are
  // passed for them. System messages end in a line break, which the loop below strips so that the
  // text can be found inside a longer reason. On failure n is 0 and the result is empty.
  DWORD n = ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, windowsCode, 0, buf,
                             512, nullptr);
  while (n > 0 && (buf[n - 1] == L'\r' || buf[n - 1] == L'\n' || buf[n - 1] == L' ')) --n;
  return std::wstring(buf, n);
#else
  return FromUtf8(std::strerror(posixCode));
#endif
}

TEST(AtomicFile, AFailureSaysWhyAndWhere) {
  test::TempDir dir;
  const auto path = dir.File(L"a.dvx");
  ASSERT_TRUE(WriteFileAtomically(path, "old"));
  struct Case {
    WriteFault fault;
    int posixCode;
    unsigned long windowsCode;
  };
  const Case cases[] = {
      {WriteFault::Create, EACCES, 5 /* access denied */},
      {WriteFault::Write, ENOSPC, 112 /* disk full */},
      {WriteFault::Flush, EIO, 29 /* write fault */},
      {WriteFault::Replace, EACCES, 5},
  };
  for (const auto& c : cases) {
    SetWriteFaultForTesting(c.fault);
    const TFileResult r = WriteFileAtomically(path, "new");
    SetWriteFaultForTesting(WriteFault::None);
    EXPECT_FALSE(r.ok);
    const std::wstring message = OsMessage(c.posixCode, c.windowsCode);
    // An empty string is found in every string, so without this check the search for the message
    // below would pass whatever the reason said.
    ASSERT_FALSE(message.empty());
    EXPECT_NE(r.reason.English().find(L"\"" + path + L"\""), std::wstring::npos) << ToUtf8(r.reason.English());
    EXPECT_NE(r.reason.English().find(message), std::wstring::npos) << ToUtf8(r.reason.English()) << " / " << ToUtf8(message);
  }
  // With the fault cleared the same write must succeed, and a success carries no reason.
  const TFileResult good = WriteFileAtomically(path, "new");
  EXPECT_TRUE(good.ok);
  EXPECT_TRUE(good.reason.empty());
}

TEST(AtomicFile, RefusesAFolderAndAReadOnlyFile) {
  test::TempDir dir;
  std::filesystem::create_directory(dir.path() / "folder.dvx");
  EXPECT_FALSE(WriteFileAtomically(dir.File(L"folder.dvx"), "x"));
  const auto ro = dir.File(L"ro.dvx");
  ASSERT_TRUE(WriteFileAtomically(ro, "keep"));
  // This takes away write permission for everyone. On POSIX, renaming over a file asks for
  // permission on its directory and not on the file, so these bits alone would not stop a rename.
  std::filesystem::permissions(ro, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                       std::filesystem::perms::others_read);
  EXPECT_FALSE(WriteFileAtomically(ro, "lost"));
  EXPECT_EQ(test::ReadAll(ro), "keep");
}

TEST(AtomicFile, TemporaryNamesSayWhoseTheyAre) {
  struct Case {
    const wchar_t* target;
    const wchar_t* candidate;
    bool ours;
  };
  // A match is the whole target name, then ".~tmp-", then exactly eight lower-case hexadecimal
  // digits. An empty target owns nothing, even when the rest fits.
  const Case cases[] = {
      {L"Work.dvx", L"Work.dvx.~tmp-0123abcd", true},
      {L"Work.dvx", L"Work.dvx.~tmp-0123abc", false},     // seven digits
      {L"Work.dvx", L"Work.dvx.~tmp-0123abcde", false},   // nine digits
      {L"Work.dvx", L"Work.dvx.~tmp-0123ABCD", false},    // we write lower case only
      {L"Work.dvx", L"Work.dvx.~tmp-0123abcg", false},    // not hexadecimal
      {L"Work.dvx", L"Work.dvxx.~tmp-0123abcd", false},   // another launcher's
      {L"Work.dvx", L"Home.dvx.~tmp-0123abcd", false},
      {L"Work.dvx", L"Work.dvx", false},
      {L"Work.dvx", L"Work.dvx.bak", false},
      {L"Work.dvx", L"Work.dvx.~tmp-", false},
      {L"", L".~tmp-0123abcd", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsTemporaryNameOf(c.target, c.candidate), c.ours) << c.candidate;
}

TEST(AtomicFile, TheSaveLockHolderRemovesOnlyOurLeftoverTemporaries) {
  test::TempDir dir;
  const auto path = dir.File(L"Work.dvx");
  // What a killed save leaves, and files that only look alike.
  test::WriteAll(dir.File(L"Work.dvx.~tmp-00000001"), "half a save");
  test::WriteAll(dir.File(L"Work.dvx.~tmp-deadbeef"), "another");
  // "notours!" has the right length of eight, so only its characters rule it out.
  test::WriteAll(dir.File(L"Work.dvx.~tmp-notours!"), "keep");
  test::WriteAll(dir.File(L"Other.dvx.~tmp-00000001"), "keep");
  test::WriteAll(dir.File(L"Work.dvx.bak"), "keep");
  // Work.dvx itself does not exist yet, so leftovers must be found without their target. Of the
  // five files, the ones ending in 00000001 and deadbeef count.
  EXPECT_EQ(LeftoverTemporaries(path).size(), 2u);
  // A save alone removes none: another writer may be writing one of them.
  ASSERT_TRUE(WriteFileAtomically(path, "new"));
  EXPECT_EQ(test::ReadAll(path), "new");
  EXPECT_EQ(LeftoverTemporaries(path).size(), 2u);
  {
    // Whoever holds the save lock knows every one of them is a dead writer's.
    TReason why;
    // The lock lives until the end of this block, so it has been released by the time the check
    // below expects its .~lock file to be gone.
    const TSaveLock lock = LockForSaving(path, 1000, &why);
    ASSERT_TRUE(lock) << ToUtf8(why.English());
    // The call takes the lock and not a path, so a caller needs a lock object before it can remove
    // anything.
    RemoveLeftoverTemporaries(lock);
  }
  EXPECT_TRUE(LeftoverTemporaries(path).empty());
  EXPECT_FALSE(FileExists(path + L".~lock")) << "the lock's file goes with the lock";
  EXPECT_EQ(test::ReadAll(dir.File(L"Work.dvx.~tmp-notours!")), "keep");
  EXPECT_EQ(test::ReadAll(dir.File(L"Other.dvx.~tmp-00000001")), "keep");
  EXPECT_EQ(test::ReadAll(dir.File(L"Work.dvx.bak")), "keep");
}

TEST(AtomicFile, AFailedSaveLeavesEarlierTemporariesForRecovery) {
  test::TempDir dir;
  const auto path = dir.File(L"Work.dvx");
  test::WriteAll(dir.File(L"Work.dvx.~tmp-00000001"), "the only copy");
  SetWriteFaultForTesting(WriteFault::Replace);
  EXPECT_FALSE(WriteFileAtomically(path, "new"));
  SetWriteFaultForTesting(WriteFault::None);
  EXPECT_EQ(test::ReadAll(dir.File(L"Work.dvx.~tmp-00000001")), "the only copy");
  // The one entry is the earlier temporary: the failed save removed its own and never created
  // Work.dvx.
  EXPECT_EQ(ListDirectory(dir.path().wstring()).size(), 1u);
}

#ifdef _WIN32
TEST(AtomicFile, KeepsTheHiddenAttribute) {
  test::TempDir dir;
  const auto path = dir.File(L"a.dvx");
  ASSERT_TRUE(WriteFileAtomically(path, "one"));
  // A replacement is a new file with attributes of its own, so the hidden flag survives the second
  // write only if it is carried over.
  ASSERT_TRUE(::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_HIDDEN));
  ASSERT_TRUE(WriteFileAtomically(path, "two"));
  EXPECT_EQ(test::ReadAll(path), "two");
  EXPECT_TRUE(::GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_HIDDEN);
}
#endif

}  // namespace
}  // namespace dorvane

namespace dorvane {
namespace {

// A save that cannot tell a change by the file's identity compares the
// digest of what it wrote with one of the file as read back in pieces: the
// two must agree on equal bytes, and one changed byte must show.
TEST(ContentDigest, TheFileReadInPiecesGivesTheDigestOfItsBytes) {
  test::TempDir dir;
  const auto path = dir.File(L"d.bin");
  // The sizes cover an empty file, both sides of 32 bytes, and files beyond 65536 bytes whose last
  // piece is a short one.
  for (std::size_t size : {0u, 1u, 31u, 32u, 33u, 65536u + 7u, 200000u}) {
    std::string bytes(size, '\0');
    // The bytes run 7, 138, 13 and so on, repeating only after 256, so neighbouring bytes differ
    // and a lost or shifted byte changes the content.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + 7) & 0xFF);
    test::WriteAll(path, bytes);
    TFileReader file(path);
    ASSERT_TRUE(file.IsOpen());
    const std::optional<TContentDigest> read = DigestOfFile(file);
    ASSERT_TRUE(read.has_value()) << size;
    EXPECT_TRUE(*read == DigestOf(bytes)) << size;
    for (std::size_t at : {std::size_t{0}, size / 2, size - 1}) {
      // For an empty file size - 1 wraps round to a huge index, so the loop must end before at is
      // used. For one byte all three positions are 0.
      if (size == 0) break;
      std::string changed = bytes;
      // Flipping the lowest bit always gives a different byte, whatever was there.
      changed[at] = static_cast<char>(changed[at] ^ 0x01);
      EXPECT_FALSE(DigestOf(changed) == DigestOf(bytes)) << size << " at " << at;
    }
  }
  // Both inputs are nothing but zeros, so only their length can tell them apart, and the digest
  // must depend on it.
  EXPECT_FALSE(DigestOf(std::string(8, '\0')) == DigestOf(std::string(9, '\0')));
}

}  // namespace
}  // namespace dorvane
