// SPDX-License-Identifier: GPL-2.0-or-later
// Shown names: control characters as escapes, every other byte kept, and
// the name itself handed back when there is nothing to escape.
#include <gtest/gtest.h>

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
    {"back\\nslash", "back\\nslash"},         // already text: stays
    {"caf\xc3\xa9 \xff.bin", "caf\xc3\xa9 \xff.bin"},  // bytes above 127 stay
  };
  for (const auto &c : cases) {
    std::string keep;
    EXPECT_EQ(std::string(printable(c.name, &keep)), c.shown) << c.shown;
  }
}

TEST(Printable, ANameWithoutControlsIsHandedBackItself) {
  const char *name = "plain name.c";
  std::string keep = "untouched";
  EXPECT_EQ(printable(name, &keep), name);
  EXPECT_EQ(keep, "untouched");
}

} // namespace
