// SPDX-License-Identifier: GPL-2.0-or-later
// Shown names: control characters and backslashes as escapes, every other
// byte kept, one name to one shown form, and the name itself handed back
// when there is nothing to escape.
#include <gtest/gtest.h>

#include <set>

#include "search/printable.h"

namespace {

TEST(Printable, ControlCharactersBecomeEscapes) {
  struct {
    const char *name, *shown;
  } cases[] = {
    {"", ""},
    {"new\nline", "new\\nline"},
    {"tab\there", "tab\\there"},
    {"\x01start", "\\x01start"},
    {"end\x1f", "end\\x1f"},
    {"\r\x1b[31m", "\\x0d\\x1b[31m"},
    {"del\x7f", "del\\x7f"},
    {"\n\n", "\\n\\n"},
    {"back\\nslash", "back\\\\nslash"},       // not a newline: shown apart from one
    {"\\", "\\\\"},
    {"a\\\nb", "a\\\\\\nb"},                   // a backslash, then a newline
    {"\\x01", "\\\\x01"},                     // not the byte 1
    {"caf\xc3\xa9 \xff.bin", "caf\xc3\xa9 \xff.bin"},  // bytes above 127 stay
  };
  for (const auto &c : cases) {
    std::string keep;
    EXPECT_EQ(std::string(printable(c.name, &keep)), c.shown) << c.shown;
  }
}

// Every name of one or two bytes (each 1 to 255) shows in its own way.
TEST(Printable, TwoNamesNeverShowAlike) {
  std::set<std::string> shown;
  size_t names = 0;
  for (int c = 1; c < 256; c++)
    for (int d = 0; d < 256; d++) {
      char name[3] = {(char)c, (char)d, 0};
      std::string keep;
      shown.insert(printable(name, &keep));
      names++;
    }
  EXPECT_EQ(shown.size(), names);
}

TEST(Printable, ANameWithoutControlsIsHandedBackItself) {
  const char *name = "plain name.c";
  std::string keep = "untouched";
  EXPECT_EQ(printable(name, &keep), name);
  EXPECT_EQ(keep, "untouched");
}

} // namespace
