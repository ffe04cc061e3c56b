// SPDX-License-Identifier: GPL-2.0-or-later
// What cvs diff's output names: the file of each "Index:" line, by its
// base name, and nothing else of it.  No toolkit, no display.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "viewer/vc/vccvs.h"

namespace {

TEST(CvsDiffNames, Table) {
  struct Case {
    const char *name, *out;
    std::vector<std::string> names;
  } cases[] = {
    {"nothing differs", "", {}},
    {"a directory's files, by path",
     "Index: wc/f.txt\n===================================================================\n"
     "RCS file: /r/wc/f.txt,v\nretrieving revision 1.2\ndiff -u -r1.2 f.txt\n--- wc/f.txt\n"
     "+++ wc/f.txt\n@@ -1 +1 @@\n-a\n+Index: not a file\nIndex: wc/keep\n",
     {"f.txt", "keep"}},
    {"files given by name, the last line without a newline", "Index: -x\n@@ -1 +1 @@\nIndex: g",
     {"-x", "g"}},
    {"other shapes name nothing", "? unk\nM      f\nOnly in wc: f\nIndex:f\n", {}},
  };
  for (const Case &c : cases) EXPECT_EQ(vccvs::diff_names(c.out), c.names) << c.name;
}

} // namespace
