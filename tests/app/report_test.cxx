// SPDX-License-Identifier: GPL-2.0-or-later
// The report without a window: argument vectors run through the real
// program against real trees, with no display, and what it prints and how
// it ends; the progress line on a terminal; a report that cannot be written.
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/program.h"
#include "support/trees.h"

namespace {

std::vector<std::string> lines_of(const std::string &text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

using trees::sorted;

class ReportTest : public ::testing::Test {
protected:
  trees::TempDir a, b;
  void SetUp() override {
    a.build({"sub/a.c=1\n", "b.h=1\n", "same.txt=s\n", "Doc.TXT=d\n", "old/z.c=z\n"});
    b.build({"x/a.c=2\n", "same.txt=s\n", "doc.txt=d\n", "z.c=z\n", "sub/a.c=1\n"});
  }
  // text with every "{A}" and "{B}" replaced by the two trees.
  std::string expand(std::string text) const {
    for (size_t at; (at = text.find("{A}")) != std::string::npos;) text.replace(at, 3, a.path());
    for (size_t at; (at = text.find("{B}")) != std::string::npos;) text.replace(at, 3, b.path());
    return text;
  }
};

struct ReportCase {
  std::vector<std::string> args;   // after --print; "{A}" and "{B}" are the trees
  std::vector<std::string> lines;  // standard output, sorted
  std::vector<std::string> errs;   // standard error, line by line
  int status;
  bool no_diff = false;            // PATH holds no diff
};

TEST_F(ReportTest, ArgumentVectors) {
  // Through "sub/.." steps the long path names the first tree itself; cut
  // anywhere it would name another directory or none.
  std::string long_a = "{A}";
  while (long_a.size() < 3000) long_a += "/sub/..";
  const std::string differs = "PROG/sub/a.c differente da LIBR/x/a.c";
  const ReportCase cases[] = {
    // Library mode: only the differences, then everything.
    {{"{A}", "{B}"}, {differs}, {}, 1},
    {{"--all", "{A}", "{B}"},
     {"PROG/Doc.TXT non presente", "PROG/b.h non presente", "PROG/old/z.c copia di LIBR/z.c",
      "PROG/same.txt copia di LIBR/same.txt", "PROG/sub/a.c copia di LIBR/sub/a.c", differs},
     {}, 1},
    {{"--library", "--ignore-case", "--all", "{A}", "{B}"},
     {"PROG/Doc.TXT copia di LIBR/doc.txt", "PROG/b.h non presente",
      "PROG/old/z.c copia di LIBR/z.c", "PROG/same.txt copia di LIBR/same.txt",
      "PROG/sub/a.c copia di LIBR/sub/a.c", differs},
     {}, 1},
    // Project mode: every copy identical, so status 0 with lines listed.
    {{"--project", "--all", "{A}", "{B}"},
     {"PROG-1/Doc.TXT non presente", "PROG-1/b.h non presente", "PROG-1/old/z.c non presente",
      "PROG-1/same.txt copia di PROG-2/same.txt", "PROG-1/sub/a.c copia di PROG-2/sub/a.c"},
     {}, 0},
    {{"--project", "{A}", "{B}"}, {}, {}, 0},
    // The filter: inclusions, an exclusion of a directory in both trees.
    {{"--filter=.c", "--all", "{A}", "{B}"},
     {"PROG/old/z.c copia di LIBR/z.c", "PROG/sub/a.c copia di LIBR/sub/a.c", differs}, {}, 1},
    {{"--filter=-x", "{A}", "{B}"}, {}, {}, 0},
    {{"--filter=same.txt,b.h", "--all", "{A}", "{B}"},
     {"PROG/b.h non presente", "PROG/same.txt copia di LIBR/same.txt"}, {}, 0},
    // Without subdirectories a directory is taken as a file.
    {{"--no-subdirs", "--all", "{A}", "{B}"},
     {"PROG/Doc.TXT non presente", "PROG/b.h non presente", "PROG/old non presente",
      "PROG/same.txt copia di LIBR/same.txt", "PROG/sub copia di LIBR/sub"},
     {}, 0},
    // A path longer than any buffer, whole.
    {{long_a, "{B}"}, {differs}, {}, 1},
    // Trouble: a tree that cannot be opened, diff that cannot be run.
    {{"{A}", "{B}/none"}, {}, {"trevalo: Errore apertura directory {B}/none"}, 2},
    {{"--all", "{A}/b.h", "{B}"}, {}, {"trevalo: Errore apertura directory {A}/b.h"}, 2},
    {{"--all", "{A}/none", "{B}/none"}, {},
     {"trevalo: Errore apertura directory {A}/none", "trevalo: Errore apertura directory {B}/none"},
     2},
    // (regular files are decided by their bytes; two directories by diff)
    {{"--no-subdirs", "{A}", "{B}"}, {}, {"trevalo: Esecuzione fallita Comando diff non disponibile"},
     2, true},
    // What a report cannot be asked for.
    {{"{A}"}, {}, {"trevalo: --print needs two paths"}, 2},
    {{"", "{B}"}, {}, {"trevalo: --print needs two paths"}, 2},
    {{"--files", "{A}", "{B}"}, {}, {"trevalo: --print needs library or project mode, not --files"},
     2},
    {{"--compare", "{A}", "{B}"}, {}, {"trevalo: --print and --compare exclude each other"}, 2},
  };
  for (const ReportCase &c : cases) {
    std::vector<std::string> args = {"--print"};
    for (const std::string &arg : c.args) args.push_back(expand(arg));
    std::vector<std::string> errs;
    for (const std::string &line : c.errs) errs.push_back(expand(line));
    SCOPED_TRACE(::testing::PrintToString(c.args));
    trees::TempDir empty;
    scratch::Env env;
    if (c.no_diff) env.set("PATH", empty.path().c_str());
    program::Outcome o = program::run(args);
    EXPECT_EQ(sorted(lines_of(o.out)), sorted(c.lines));
    EXPECT_EQ(lines_of(o.err), errs);
    EXPECT_EQ(o.status, c.status);
  }
}

// The lone diff window with one path is refused before a display is sought.
TEST_F(ReportTest, TheLoneDiffWindowWantsTwoPaths) {
  program::Outcome o = program::run({"--compare", a.path()});
  EXPECT_EQ(o.err, "trevalo: --compare needs two paths\n");
  EXPECT_EQ(o.status, 2);
}

// What a terminal shows at the end of a text with carriage returns: the
// last line, each return starting it over.
std::string last_screen_line(const std::string &text) {
  std::string line;
  size_t col = 0;
  for (char ch : text) {
    if (ch == '\n') line.clear(), col = 0;
    else if (ch == '\r') col = 0;
    else {
      if (col < line.size()) line[col] = ch;
      else line += ch;
      col++;
    }
  }
  return line;
}

TEST_F(ReportTest, ATerminalShowsProgressThatIsErasedAtTheEnd) {
  program::Options terminal;
  terminal.terminal = true;
  program::Outcome shown = program::run({"--print", "--all", a.path(), b.path()}, terminal);
  program::Outcome plain = program::run({"--print", "--all", a.path(), b.path()});
  EXPECT_EQ(shown.status, 1);
  EXPECT_NE(shown.err.find(" files read, "), std::string::npos) << shown.err;
  EXPECT_NE(shown.err.find(" comparisons done"), std::string::npos) << shown.err;
  EXPECT_EQ(shown.err.find('\n'), std::string::npos) << "progress lines are not scrolled away";
  EXPECT_EQ(last_screen_line(shown.err).find_first_not_of(' '), std::string::npos)
    << "left on the terminal: " << last_screen_line(shown.err);
  EXPECT_EQ(shown.out, plain.out);
  EXPECT_EQ(plain.err, "") << "no progress where standard error is not a terminal";
}

TEST_F(ReportTest, AnAlertOnATerminalStandsOnALineOfItsOwn) {
  program::Options terminal;
  terminal.terminal = true;
  std::string none = b.path() + "/none";
  program::Outcome o = program::run({"--print", a.path(), none}, terminal);
  EXPECT_EQ(o.status, 2);
  std::vector<std::string> rows = lines_of(o.err);
  ASSERT_EQ(rows.size(), 1u) << o.err;
  EXPECT_EQ(last_screen_line(rows[0]), "trevalo: Errore apertura directory " + none);
}

TEST_F(ReportTest, AReportThatCannotBeWrittenIsTrouble) {
  program::Options to_full;
  to_full.out_path = "/dev/full";
  program::Outcome o = program::run({"--print", "--all", a.path(), b.path()}, to_full);
  EXPECT_EQ(o.status, 2);
}

}  // namespace
