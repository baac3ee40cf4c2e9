// A shortcut's icon changed in the link file's bytes: the icon location
// string and index set, the location with variables dropped, and every other
// byte (item list, link information, strings, the property store with the
// taskbar's application id) kept as it was. Links are laid out here by hand
// as Microsoft's description of the format has them; under Wine the window
// tests change links the shell itself wrote.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ShellLinkFile.h"

namespace dorvane::test {
namespace {

void Put16(std::string& b, unsigned v) {
  b.push_back(static_cast<char>(v & 0xFF));
  b.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void Put32(std::string& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
std::string Counted(const std::u16string& text) {
  std::string b;
  Put16(b, static_cast<unsigned>(text.size()));
  for (const char16_t c : text) Put16(b, c);
  return b;
}
std::string Block(std::uint32_t signature, std::size_t size, char fill) {
  std::string b;
  Put32(b, static_cast<std::uint32_t>(size));
  Put32(b, signature);
  b.append(size - 8, fill);
  return b;
}

// The parts of a link file, laid out in order.
struct Link {
  std::uint32_t flags = 0;
  std::int32_t iconIndex = 0;
  std::string idList, linkInfo, name, workingDir, arguments, icon, extra;
  std::string Bytes() const {
    std::string b;
    Put32(b, 0x4C);
    const unsigned char clsid[16] = {0x01, 0x14, 0x02, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};
    b.append(reinterpret_cast<const char*>(clsid), 16);
    Put32(b, flags);
    b.append(0x38 - b.size(), '\x11');  // attributes and times: anything
    Put32(b, static_cast<std::uint32_t>(iconIndex));
    b.append(0x4C - b.size(), '\x22');  // show command, hot key, reserved
    return b + idList + linkInfo + name + workingDir + arguments + icon + extra;
  }
};

constexpr std::uint32_t kIdList = 0x1, kLinkInfo = 0x2, kName = 0x4, kWorkingDir = 0x10, kArguments = 0x20,
                        kIcon = 0x40, kUnicode = 0x80, kExpIcon = 0x4000, kRunAsUser = 0x2000;

Link WithAppIdAndVariables() {
  Link l;
  l.flags = kIdList | kLinkInfo | kName | kWorkingDir | kArguments | kUnicode | kExpIcon | kRunAsUser;
  l.idList = std::string("\x06\x00\xAA\xBB\x00\x00\x00\x00", 8);  // size 6, then the list
  std::string info;
  Put32(info, 12);
  info.append("\x1C\x00\x00\x00\x01\x00\x00\x00", 8);
  l.linkInfo = info;
  l.name = Counted(u"Work");
  l.workingDir = Counted(u"C:\\L\\");
  l.arguments = Counted(u"\"C:\\L\\Work.dvx\"");
  // The property store (the application id) around an icon location with
  // variables, then the terminal block.
  l.extra = Block(0xA0000009, 40, 'P') + Block(0xA0000007, 0x314, 'E') + Block(0xA0000003, 0x60, 'T') +
            std::string(4, '\0');
  return l;
}

TEST(ShellLinkFile, TheIconLocationIsSetAndEveryOtherPartKept) {
  const std::wstring icon = L"C:\\L\\Work.6b1e73a0.ico";
  struct Case {
    const char* what;
    Link before;
  };
  Link withIcon = WithAppIdAndVariables();
  withIcon.flags |= kIcon;
  withIcon.icon = Counted(u"%SystemRoot%\\system32\\shell32.dll");
  withIcon.iconIndex = 12;
  Link plain;
  plain.flags = kUnicode | kArguments;
  plain.arguments = Counted(u"C:\\L\\Work.dvx");
  plain.extra = std::string(4, '\0');
  const Case cases[] = {{"with an application id and an icon with variables", WithAppIdAndVariables()},
                        {"with an icon location of its own", withIcon},
                        {"with arguments alone", plain}};
  for (const Case& c : cases) {
    Link expected = c.before;
    expected.flags = (c.before.flags | kIcon) & ~kExpIcon;
    expected.iconIndex = 0;
    expected.icon = Counted(u"C:\\L\\Work.6b1e73a0.ico");
    if (c.before.extra.size() > 4)
      expected.extra = Block(0xA0000009, 40, 'P') + Block(0xA0000003, 0x60, 'T') + std::string(4, '\0');
    const std::optional<std::string> changed = LinkWithIconLocation(c.before.Bytes(), icon, 0);
    ASSERT_TRUE(changed.has_value()) << c.what;
    EXPECT_EQ(*changed, expected.Bytes()) << c.what;
    // Changing it again to the same icon changes nothing more.
    EXPECT_EQ(LinkWithIconLocation(*changed, icon, 0), changed) << c.what;
  }
}

TEST(ShellLinkFile, BytesThatAreNoLinkItCanChangeAreRefused) {
  const std::string good = WithAppIdAndVariables().Bytes();
  Link ansi = WithAppIdAndVariables();
  ansi.flags &= ~kUnicode;
  std::string foreign = good;
  foreign[4] = '\x02';
  Link longString = WithAppIdAndVariables();
  longString.arguments = Counted(u"C:\\L\\Work.dvx");
  longString.arguments[0] = '\x7F';  // more characters than the file holds
  Link badBlock = WithAppIdAndVariables();
  badBlock.extra = Block(0xA0000009, 40, 'P') + std::string("\x30\x00\x00\x00\x01\x00\x00\xA0", 8);
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"nothing", ""},
      {"the header cut short", good.substr(0, 0x40)},
      {"the strings cut short", good.substr(0, 0x60)},
      {"no terminal block", good.substr(0, good.size() - 4)},
      {"another class's header", foreign},
      {"strings in the ANSI code page", ansi.Bytes()},
      {"a string longer than the file", longString.Bytes()},
      {"a block longer than the file", badBlock.Bytes()},
  };
  for (const Case& c : cases) EXPECT_FALSE(LinkWithIconLocation(c.bytes, L"C:\\x.ico", 0).has_value()) << c.what;
}

}  // namespace
}  // namespace dorvane::test
