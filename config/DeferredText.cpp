/*
 * Copies XML text through a state machine, dropping each long digit run that fills an element and
 * noting where it stood. Feed resumes in the state the last call ended in, so markup or a run may
 * be split between pieces at any byte. Run starts are counted in bytes of input but tag offsets in
 * bytes of output, and the two drift apart with every run dropped. Finish has to follow the last
 * piece, because it writes out what is still held back. Failure is final: no state leads out of
 * it.
 */
#include "config/DeferredText.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace dorvane::xmltext {

namespace {

// Setting bit 0x20 folds A-F onto a-f ('F', 0x46, becomes 0x66), and no byte other than those
// twelve letters lands in that range.
constexpr bool IsHexDigit(unsigned char c) {
  return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f');
}

}  // namespace

#if defined(__SSE2__)
namespace {

// 0xFF in each byte of the sixteen at p that is a hexadecimal digit.
inline __m128i HexDigitBytes(const char* p) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i digit = _mm_sub_epi8(v, _mm_set1_epi8('0'));
  // The subtraction wraps, so one unsigned comparison checks both ends of the range: '/' becomes
  // 255, which min(255, 9) changes, while '7' stays 7.
  const __m128i isDigit = _mm_cmpeq_epi8(_mm_min_epu8(digit, _mm_set1_epi8(9)), digit);
  const __m128i letter = _mm_sub_epi8(_mm_or_si128(v, _mm_set1_epi8(0x20)), _mm_set1_epi8('a'));
  const __m128i isLetter = _mm_cmpeq_epi8(_mm_min_epu8(letter, _mm_set1_epi8(5)), letter);
  return _mm_or_si128(isDigit, isLetter);
}

}  // namespace
#endif

std::size_t HexDigitRun(std::string_view bytes) {
  std::size_t i = 0;
#if defined(__SSE2__)
  // An icon is kilobytes of digits: sixty-four at a time with one test, then
  // sixteen at a time to find where the run ends.
  const char* p = bytes.data();
  for (; i + 64 <= bytes.size(); i += 64) {
    const __m128i all = _mm_and_si128(_mm_and_si128(HexDigitBytes(p + i), HexDigitBytes(p + i + 16)),
                                      _mm_and_si128(HexDigitBytes(p + i + 32), HexDigitBytes(p + i + 48)));
    if (_mm_movemask_epi8(all) != 0xFFFF) break;
  }
  for (; i + 16 <= bytes.size(); i += 16) {
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(HexDigitBytes(p + i)));
    // Bit k stands for byte k, so the lowest clear bit is the first byte that is no digit: 0xFFF7
    // gives i + 3. A mask other than 0xFFFF has such a bit among its low sixteen, whatever the
    // upper bits hold.
    if (mask != 0xFFFFu) return i + static_cast<std::size_t>(__builtin_ctz(~mask));
  }
#endif
  while (i < bytes.size() && IsHexDigit(static_cast<unsigned char>(bytes[i]))) ++i;
  return i;
}

// Drops the partial text and the list together, since the offsets in one mean nothing without the
// other.
void THexTextStripper::Fail() {
  state_ = State::Failed;
  out_.clear();
  deferred_.clear();
}

// With minRun 4, the pieces "<a>AB" and "CD</a>" hand on "<a></a>" and one entry: tag offset 0,
// file offset 3, length 4.
bool THexTextStripper::Feed(std::string_view piece) {
  const char* c = piece.data();
  const std::size_t n = piece.size();
  std::size_t i = 0;
  while (i < n && state_ != State::Failed) {
    switch (state_) {
      case State::Text: {
        const void* less = std::memchr(c + i, '<', n - i);
        const std::size_t j = less ? static_cast<std::size_t>(static_cast<const char*>(less) - c) : n;
        out_.append(c + i, j - i);
        i = j;
        if (i < n) {
          pending_.assign(1, '<');
          // The "<" is not in out_ yet, so the present size is the offset it will get.
          lessOffset_ = out_.size();
          state_ = State::Less;
          ++i;
        }
        break;
      }
      case State::Less: {
        const char ch = c[i];
        if (pending_.size() == 1) {
          if (ch == '?' || ch == '/') {
            out_ += '<';
            out_ += ch;
            ++i;
            pending_.clear();
            marks_ = 0;
            quote_ = 0;
            slash_ = false;
            endTag_ = true;
            tagOffset_ = lessOffset_;
            state_ = ch == '?' ? State::Pi : State::Tag;
          } else if (ch == '!') {
            pending_ += ch;
            ++i;
          } else {
            // A start tag: its first character is the tag's to read.
            out_ += '<';
            pending_.clear();
            quote_ = 0;
            slash_ = false;
            endTag_ = false;
            tagOffset_ = lessOffset_;
            state_ = State::Tag;
          }
          break;
        }
        pending_ += ch;
        ++i;
        static constexpr std::string_view kComment = "<!--";
        static constexpr std::string_view kCData = "<![CDATA[";
        if (pending_ == kComment || pending_ == kCData) {
          out_ += pending_;
          state_ = pending_ == kComment ? State::Comment : State::CData;
          pending_.clear();
          marks_ = 0;
        } else if (!kComment.starts_with(pending_) && !kCData.starts_with(pending_)) {
          // A document type declaration can define entities and defaults
          // that change what a text is: such a file is read whole.
          Fail();
        }
        break;
      }
      case State::Tag: {
        // Up to the next character that matters, copied at once.
        std::size_t j = i;
        if (quote_) {
          const void* q = std::memchr(c + i, quote_, n - i);
          j = q ? static_cast<std::size_t>(static_cast<const char*>(q) - c) : n;
        } else {
          while (j < n && c[j] != '>' && c[j] != '"' && c[j] != '\'') ++j;
          // With nothing before the ">" in this piece, slash_ keeps its value, so "<a/" followed
          // by a piece starting with ">" still counts as an empty element.
          if (j > i) slash_ = c[j - 1] == '/';
        }
        out_.append(c + i, j - i);
        i = j;
        if (i == n) break;
        const char ch = c[i++];
        out_ += ch;
        if (quote_) {
          quote_ = 0;
          slash_ = false;
        } else if (ch == '"' || ch == '\'') {
          quote_ = ch;
          slash_ = false;
        } else {
          if (!endTag_ && !slash_) {
            state_ = State::Run;
            held_.clear();
            committed_ = false;
            // consumed_ grows only when Feed ends, so adding i, already past the ">", gives the
            // file offset of the content's first byte.
            runStart_ = consumed_ + i;
            runLength_ = 0;
            runTag_ = tagOffset_;
          } else {
            state_ = State::Text;
          }
        }
        break;
      }
      case State::Run: {
        const std::size_t k = HexDigitRun(std::string_view(c + i, n - i));
        if (!committed_) {
          held_.append(c + i, k);
          // Digits are held only while the run may still prove too short; from here on they are
          // just counted. As minRun_ is at least 1, an empty text never commits.
          if (held_.size() >= minRun_) {
            committed_ = true;
            held_.clear();
          }
        }
        runLength_ += k;
        i += k;
        if (i == n) break;
        if (c[i] == '<') {
          ++i;
          if (committed_) {
            state_ = State::RunLess;
          } else {
            out_ += held_;
            held_.clear();
            pending_.assign(1, '<');
            lessOffset_ = out_.size();
            state_ = State::Less;
          }
        } else if (committed_) {
          // Digits and something else in one text: not a binary value.
          Fail();
        } else {
          out_ += held_;
          held_.clear();
          state_ = State::Text;
        }
        break;
      }
      case State::RunLess:
        // Only a run that is its element's whole content is left out.
        if (c[i] != '/') {
          Fail();
          break;
        }
        // The "/" is left unread: Less takes it next, with "<" pending again, and writes the end
        // tag as usual.
        deferred_.push_back({runTag_, runStart_, runLength_});
        pending_.assign(1, '<');
        lessOffset_ = out_.size();
        state_ = State::Less;
        break;
      case State::Comment:
      case State::CData: {
        const char ch = c[i++];
        out_ += ch;
        const char dash = state_ == State::Comment ? '-' : ']';
        if (ch == dash) {
          // Capped at 2 so that a longer row of marks still ends the section, as in "]]]>".
          marks_ = std::min(marks_ + 1, 2);
        } else {
          if (ch == '>' && marks_ == 2) state_ = State::Text;
          marks_ = 0;
        }
        break;
      }
      case State::Pi: {
        const char ch = c[i++];
        out_ += ch;
        // Tested before marks_ is updated, because marks_ tells whether the previous character was
        // "?".
        if (ch == '>' && marks_ == 1) state_ = State::Text;
        marks_ = ch == '?' ? 1 : 0;
        break;
      }
      case State::Failed:
        break;
    }
  }
  consumed_ += n;
  return state_ != State::Failed;
}

bool THexTextStripper::Finish() {
  if (state_ == State::Failed) return false;
  // The digits of a committed run are gone from memory and cannot be put back. The state is tested
  // too, as committed_ stays set after a run until the next start tag ends.
  if ((state_ == State::Run || state_ == State::RunLess) && committed_) {
    Fail();
    return false;
  }
  // A file that ends inside markup is handed on as it is, for the parser to refuse.
  out_ += held_;
  out_ += pending_;
  held_.clear();
  pending_.clear();
  return true;
}

}  // namespace dorvane::xmltext
