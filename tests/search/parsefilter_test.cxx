// SPDX-License-Identifier: GPL-2.0-or-later
// The filter parser: separators, inclusion and exclusion tokens, the cap of
// 1023 patterns of each kind, and the private copy the patterns live in.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "search/searchfilter.h"

namespace {

using Patterns = std::vector<std::string>;

// Because the filter is shared, what one parse leaves behind is still there at the next, so
// parsefilter has to replace both lists and their counts.
SearchFilter f;  // each test parses into the one filter, as searches used to
// Copies the first filterCount patterns into strings, so the tests compare contents and not
// pointers.
Patterns inclusions() { return Patterns(f.filterAry, f.filterAry + f.filterCount); }
Patterns exclusions() { return Patterns(f.filterOAry, f.filterOAry + f.filterOCount); }

struct FilterCase {
  const char *text;
  Patterns in;
  Patterns out;
};

// Only a dash that begins a token excludes, and only that one dash is taken off: "a-b" is an
// inclusion, "--x" excludes "-x", and "-" alone excludes the empty pattern. A tab does not
// separate.
TEST(ParseFilter, CutsTextIntoPatterns) {
  const FilterCase cases[] = {
    {"", {}, {}},
    {" ,; ;,", {}, {}},
    {".c", {".c"}, {}},
    {".c .cpp .h", {".c", ".cpp", ".h"}, {}},
    {"-old -.bak", {}, {"old", ".bak"}},
    {".c,,;.h", {".c", ".h"}, {}},
    {"  .c  ", {".c"}, {}},
    {"a-b", {"a-b"}, {}},
    {"--x", {}, {"-x"}},
    {"-", {}, {""}},
    {"- .c", {".c"}, {""}},
    {"-old .c", {".c"}, {"old"}},
    {".c -old .h;-new", {".c", ".h"}, {"old", "new"}},
    {"a\tb c", {"a\tb", "c"}, {}},
    {"x*y?z [q] \"r s\"", {"x*y?z", "[q]", "\"r", "s\""}, {}},
    {"%s%n -%d", {"%s%n"}, {"%d"}},
  };
  for (const FilterCase &c : cases) {
    SCOPED_TRACE(std::string("filter \"") + c.text + "\"");
    f.parsefilter(c.text);
    EXPECT_EQ(inclusions(), c.in);
    EXPECT_EQ(exclusions(), c.out);
  }
}

TEST(ParseFilter, PatternsLiveInThePrivateCopy) {
  std::string text = ".c -old";
  f.parsefilter(text.c_str());
  // Same length, so the caller's buffer is overwritten in place; patterns pointing into it would
  // now read as z's.
  text.assign(text.size(), 'z');
  EXPECT_EQ(inclusions(), Patterns{".c"});
  EXPECT_EQ(exclusions(), Patterns{"old"});
  EXPECT_NE(f.filter, nullptr);
  EXPECT_EQ(f.filterAry[0], f.filter);
  // In ".c -old" the dash is at offset 3, so the pattern starts at 4: the copy keeps the text's
  // offsets.
  EXPECT_EQ(f.filterOAry[0], f.filter + 4);
}

TEST(ParseFilter, SecondParseStartsFromEmptyLists) {
  f.parsefilter("a b c -x -y");
  f.parsefilter("d");
  EXPECT_EQ(inclusions(), Patterns{"d"});
  EXPECT_EQ(exclusions(), Patterns{});
  f.parsefilter("");
  EXPECT_EQ(f.filterCount, 0);
  EXPECT_EQ(f.filterOCount, 0);
}

TEST(ParseFilter, EachKindIsCappedAt1023) {
  struct CapCase {
    int in, out;
  };
  // Exactly full, one over, far over, and each kind over while the other is short or empty.
  const CapCase cases[] = {{1023, 0}, {1024, 2}, {1500, 0}, {3, 1024}, {0, 2000}, {1100, 1100}};
  for (const CapCase &c : cases) {
    SCOPED_TRACE(std::to_string(c.in) + " inclusions, " + std::to_string(c.out) + " exclusions");
    // The kinds alternate, so a full list must not spill into the other.
    Patterns in, out;
    std::string text;
    for (int i = 0; i < std::max(c.in, c.out); ++i) {
      // For {3, 1024} the text starts "i0 -o0,i1 -o1," and goes on with exclusions alone after i2.
      if (i < c.in) in.push_back("i" + std::to_string(i)), text += in.back() + " ";
      if (i < c.out) out.push_back("o" + std::to_string(i)), text += "-" + out.back() + ",";
    }
    f.parsefilter(text.c_str());
    // The first 1023 of a kind are kept and later ones dropped; the minimum keeps resize from
    // padding a short list.
    in.resize(std::min<size_t>(in.size(), 1023));
    out.resize(std::min<size_t>(out.size(), 1023));
    EXPECT_EQ(inclusions(), in);
    EXPECT_EQ(exclusions(), out);
  }
}

}  // namespace
