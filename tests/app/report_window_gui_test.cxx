// SPDX-License-Identifier: GPL-2.0-or-later
// The report and the main window run the same search: for each argument
// vector, --print writes exactly the lines the window lists, in its order.
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/UImain.h"
#include "app/startsettings.h"
#include "app/windowsearch.h"
#include "support/program.h"
#include "support/trees.h"
#include "support/window.h"

namespace {

struct Both {
  StartSettings settings;
  std::vector<std::string> args;  // the same, as options before the two trees
};

// The list as text: each line without the colour codes in front ("@B3").
std::string window_text() {
  std::string out;
  for (const std::string &line : trees::list_lines()) {
    size_t at = 0;
    while (line.compare(at, 2, "@B") == 0) at = line.find_first_not_of("0123456789", at + 2);
    out += line.substr(at) + "\n";
  }
  return out;
}

class ReportWindowTest : public trees::WindowSearchTest {};

TEST_F(ReportWindowTest, PrintWritesTheWindowsList) {
  a.build({"sub/a.c=1\n", "b.h=1\n", "same.txt=s\n", "Doc.TXT=d\n", "old/z.c=z\n", "n\\nx=1\n"});
  b.build({"x/a.c=2\n", "same.txt=s\n", "doc.txt=d\n", "z.c=z\n", "sub/a.c=1\n", "n\\nx=2\n"});
  auto settings = [](StartSettings::Mode mode, bool onlydiff, bool nocase, const char *filter) {
    StartSettings s;
    s.mode = mode;
    s.onlydiff = onlydiff;
    s.nocase = nocase;
    s.filter = filter;
    return s;
  };
  const Both cases[] = {
    {settings(StartSettings::LIBRARY, true, false, ""), {}},
    {settings(StartSettings::LIBRARY, false, false, ""), {"--all"}},
    {settings(StartSettings::LIBRARY, false, true, ".c -old"), {"--all", "--ignore-case",
                                                                "--filter=.c -old"}},
    {settings(StartSettings::PROJECT, false, false, ""), {"--project", "--all"}},
    {settings(StartSettings::PROJECT, true, true, ""), {"--project", "--ignore-case"}},
  };
  trees::main_window();
  for (const Both &c : cases) {
    StartSettings s = c.settings;
    s.first = a.path();
    s.second = b.path();
    apply_start_settings(UI, s);
    fillfilelist();
    std::vector<std::string> args = {"--print"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.push_back(a.path());
    args.push_back(b.path());
    program::Outcome out = program::run(args);
    EXPECT_EQ(out.out, window_text()) << c.args.size();
  }
}

} // namespace
