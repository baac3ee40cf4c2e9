#pragma once
// Reading a large launcher without its long binary texts. Icons make up nearly
// all of such a file, and only the drawn rows need theirs: the rest of the
// document is read in, and where each long text stands in the file is kept so
// that it can be read when it is asked for.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dorvane::xmltext {

// One text left out: the element it was the whole content of, by the offset of
// its start tag's "<" in the text handed on, and where the text is in the file.
struct DeferredText {
  std::size_t tagOffset = 0;
  std::uint64_t fileOffset = 0;
  std::size_t length = 0;
};

// Takes a UTF-8 file (no byte-order mark) piece by piece and hands on the same
// text without the content of every element that holds nothing but a run of
// at least minRun hexadecimal digits. Comments, CDATA sections, processing
// instructions and quoted attribute values are passed through untouched.
// Anything it cannot tell apart as surely as the parser would (a document type
// declaration, a long run of digits that does not end its element) makes it
// give up, and the caller reads the file whole instead.
class THexTextStripper {
 public:
  explicit THexTextStripper(std::size_t minRun) : minRun_(minRun < 1 ? 1 : minRun) {}

  // False once it has given up.
  bool Feed(std::string_view piece);
  // Ends the input; false when it has given up.
  bool Finish();

  std::string& Text() noexcept { return out_; }
  std::vector<DeferredText>& Deferred() noexcept { return deferred_; }

 private:
  enum class State { Text, Run, RunLess, Less, Tag, Comment, CData, Pi, Failed };
  void Fail();

  std::size_t minRun_;
  State state_ = State::Text;
  std::uint64_t consumed_ = 0;  // file offset of the piece being fed
  std::string out_;
  std::vector<DeferredText> deferred_;
  std::string pending_;         // "<" and what follows it, until its kind is known
  std::size_t lessOffset_ = 0;  // where that "<" goes in out_
  // Inside a tag.
  char quote_ = 0;
  bool endTag_ = false;
  bool slash_ = false;
  std::size_t tagOffset_ = 0;
  // The text right after a start tag, while it is all digits.
  std::string held_;
  bool committed_ = false;
  std::uint64_t runStart_ = 0;
  std::size_t runLength_ = 0;
  std::size_t runTag_ = 0;
  // Comment, CDATA and processing-instruction ends.
  int marks_ = 0;
};

// The length of the run of hexadecimal digits at the start of bytes.
std::size_t HexDigitRun(std::string_view bytes);

}  // namespace dorvane::xmltext
