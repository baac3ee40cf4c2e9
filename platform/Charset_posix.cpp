/*
 * Converts text between a named charset and UTF-8 with iconv. Open makes one descriptor for each
 * direction, and the TCharset keeps both until it is destroyed; DecodeAll and Encode each pass
 * theirs to Convert. A descriptor carries shift state, so one TCharset must not convert on two
 * threads at once.
 */
#include <iconv.h>

#include <cerrno>

#include "platform/Charset.h"

namespace dorvane {

struct TCharset::Impl {
  // iconv_open reports failure as -1, so the same value marks a descriptor the destructor must not
  // close.
  iconv_t toUtf8 = reinterpret_cast<iconv_t>(-1);
  iconv_t fromUtf8 = reinterpret_cast<iconv_t>(-1);
  ~Impl() {
    if (toUtf8 != reinterpret_cast<iconv_t>(-1)) ::iconv_close(toUtf8);
    if (fromUtf8 != reinterpret_cast<iconv_t>(-1)) ::iconv_close(fromUtf8);
  }
};

namespace {

// Converts all of in; false when a byte sequence cannot be converted.
bool Convert(iconv_t cd, std::string_view in, std::string& out) {
  out.clear();
  ::iconv(cd, nullptr, nullptr, nullptr, nullptr);  // back to the initial shift state
  char* src = const_cast<char*>(in.data());
  std::size_t left = in.size();
  char buf[4096];
  for (;;) {
    char* dst = buf;
    std::size_t room = sizeof buf;
    const std::size_t r = left ? ::iconv(cd, &src, &left, &dst, &room) : ::iconv(cd, nullptr, nullptr, &dst, &room);
    out.append(buf, static_cast<std::size_t>(dst - buf));
    if (r == static_cast<std::size_t>(-1)) {
      // The buffer was full: src and left already stand past what was converted, so the next round
      // goes on from there. Other errors, such as a character cut off at the end, fail.
      if (errno == E2BIG) continue;
      return false;
    }
    if (left == 0) {
      if (dst == buf) return true;  // the shift state is flushed as well
      continue;
    }
  }
}

}  // namespace

TCharset::TCharset(std::string name, std::unique_ptr<Impl> impl) : name_(std::move(name)), impl_(std::move(impl)) {}
TCharset::~TCharset() = default;

std::shared_ptr<TCharset> TCharset::Open(std::string_view name) {
  const std::string n(name);
  // Names that would make iconv transliterate or drop characters silently.
  if (n.find('/') != std::string::npos) return nullptr;
  auto impl = std::make_unique<Impl>();
  impl->toUtf8 = ::iconv_open("UTF-8", n.c_str());
  impl->fromUtf8 = ::iconv_open(n.c_str(), "UTF-8");
  // When just one direction opened, impl closes it on return.
  if (impl->toUtf8 == reinterpret_cast<iconv_t>(-1) || impl->fromUtf8 == reinterpret_cast<iconv_t>(-1)) return nullptr;
  return std::shared_ptr<TCharset>(new TCharset(n, std::move(impl)));
}

bool TCharset::DecodeAll(std::string_view bytes, std::string& utf8) const { return Convert(impl_->toUtf8, bytes, utf8); }

bool TCharset::Encode(std::string_view utf8, std::string& bytes) const {
  return Convert(impl_->fromUtf8, utf8, bytes);
}

}  // namespace dorvane
