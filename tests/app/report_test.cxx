// SPDX-License-Identifier: GPL-2.0-or-later
// The report without a window: argument vectors run through the real
// program against real trees, with no display, and what it prints and how
// it ends; the progress line on a terminal; a report that cannot be written.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/process.h"
#include "search/printable.h"
#include "support/blankpairs.h"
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
  // text with every "{A}" and "{B}" replaced by the trees ta and tb, or by
  // the two trees.
  static std::string expand(std::string text, const trees::TempDir &ta, const trees::TempDir &tb) {
    for (size_t at; (at = text.find("{A}")) != std::string::npos;) text.replace(at, 3, ta.path());
    for (size_t at; (at = text.find("{B}")) != std::string::npos;) text.replace(at, 3, tb.path());
    return text;
  }
  std::string expand(const std::string &text) const { return expand(text, a, b); }
};

struct ReportCase {
  std::vector<std::string> args;   // after --print; "{A}" and "{B}" are the trees
  std::vector<std::string> lines;  // standard output, in order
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
    // Project mode: every copy identical, but a file without its copy is
    // a difference there, once listed.
    {{"--project", "--all", "{A}", "{B}"},
     {"PROG-1/Doc.TXT non presente", "PROG-1/b.h non presente", "PROG-1/old/z.c non presente",
      "PROG-1/same.txt copia di PROG-2/same.txt", "PROG-1/sub/a.c copia di PROG-2/sub/a.c"},
     {}, 1},
    {{"--project", "{A}", "{B}"}, {}, {}, 0},
    {{"--project", "--filter=same", "--all", "{A}", "{B}"},
     {"PROG-1/same.txt copia di PROG-2/same.txt"}, {}, 0},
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
    // By content: a copy under another name too, after those of the same
    // name; identical, so that only differences list nothing more.  The
    // filter takes the second tree's files of such a pair as it takes the
    // first tree's; exclusions and the subdirectory switches hold as ever.
    {{"--by-content", "{A}", "{B}"}, {differs}, {}, 1},
    {{"--by-content", "--all", "{A}", "{B}"},
     {"PROG/Doc.TXT copia di LIBR/doc.txt", "PROG/b.h copia di LIBR/sub/a.c",
      "PROG/old/z.c copia di LIBR/z.c", "PROG/same.txt copia di LIBR/same.txt",
      "PROG/sub/a.c copia di LIBR/sub/a.c", differs},
     {}, 1},
    {{"--by-content", "--all", "--ignore-case", "--ignore-all-space", "{A}", "{B}"},
     {"PROG/Doc.TXT copia di LIBR/doc.txt", "PROG/b.h copia di LIBR/sub/a.c",
      "PROG/old/z.c copia di LIBR/z.c", "PROG/same.txt copia di LIBR/same.txt",
      "PROG/sub/a.c copia di LIBR/sub/a.c", differs},
     {}, 1},
    {{"--by-content", "--all", "--filter=.h", "{A}", "{B}"}, {"PROG/b.h non presente"}, {}, 0},
    {{"--by-content", "--all", "--filter=.h .c", "{A}", "{B}"},
     {"PROG/b.h copia di LIBR/sub/a.c", "PROG/old/z.c copia di LIBR/z.c",
      "PROG/sub/a.c copia di LIBR/sub/a.c", differs},
     {}, 1},
    {{"--by-content", "--all", "--filter=-sub", "{A}", "{B}"},
     {"PROG/Doc.TXT copia di LIBR/doc.txt", "PROG/b.h non presente",
      "PROG/old/z.c copia di LIBR/z.c", "PROG/same.txt copia di LIBR/same.txt"},
     {}, 0},
    {{"--by-content", "--no-subdirs", "--all", "{A}", "{B}"},
     {"PROG/Doc.TXT copia di LIBR/doc.txt", "PROG/b.h non presente", "PROG/old non presente",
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
    {{"--by-content", "--project", "{A}", "{B}"}, {},
     {"trevalo: --by-content needs library mode, not --project"}, 2},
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
    EXPECT_EQ(lines_of(o.out), c.lines);
    EXPECT_EQ(lines_of(o.err), errs);
    EXPECT_EQ(o.status, c.status);
  }
}

// A diff first on PATH while it lives: a shell script of the given body.
class ScriptDiff {
public:
  explicit ScriptDiff(const std::string &body) : path_(bin_.path() + ":/usr/bin:/bin") {
    std::ofstream(bin_ / "diff") << "#!/bin/sh\n" << body;
    chmod((bin_ / "diff").c_str(), 0755);
  }

private:
  trees::TempDir bin_;
  trees::PathGuard path_;
};

// Trees with a pair diff cannot compare (a link to nothing, which fails
// for root too), a pair that differs, one that is identical and a file
// without a copy.
class TroubleTest : public ReportTest {
protected:
  void SetUp() override {
    a.build({"d/x.c=1\n", "gone=g\n", "same=s\n", "miss=m\n"});
    b.build({"d/x.c=2\n", "gone->nowhere", "same=s\n"});
  }
  // Two identical trees of 2,000 files, 40 names in 50 directories each,
  // made the first time they are asked for.
  const trees::TempDir &many(int side) {
    if (!many_built_) {
      std::vector<std::string> items;
      for (int d = 0; d < 50; d++)
        for (int n = 0; n < 40; n++)
          items.push_back("d" + std::to_string(d) + "/n" + std::to_string(n) + ".c=" +
                          std::string(100 + n, (char)('a' + n % 26)) + "\n");
      many_[0].build(items);
      many_[1].build(items);
      many_built_ = true;
    }
    return many_[side];
  }

private:
  trees::TempDir many_[2];
  bool many_built_ = false;
};

struct SetupCase {
  std::vector<std::string> args;   // after --print, as in ReportCase
  std::vector<int> closed;         // descriptors closed at start
  const char *out_path;            // standard output, or null for a file
  std::vector<std::string> lines;  // standard output, in order
  std::vector<std::string> errs;   // standard error, line by line
  int status;
  const char *diff = 0;            // a fake diff's body for the pairs, else the real one
  program::Options::FailOpen fail_open = {};  // its path as "{A}/same" and the like
  int max_files = 0;               // ulimit -n for the program, when set
  bool many = false;               // {A} and {B} are the identical trees of many()
  bool one_more_process = false;   // run as nobody, who may start one process more
};

TEST_F(TroubleTest, ArgumentVectorsAndDescriptors) {
  const std::string differs = "PROG/d/x.c differente da LIBR/d/x.c";
  const std::string gone = "PROG/gone non confrontabile con LIBR/gone";
  const std::string why = "diff: {B}/gone: No such file or directory";
  const std::string lost = "trevalo: cannot write standard output: Bad file descriptor";
  const std::string no_process =
      "diff: nessun processo disponibile per confrontare {B}/gone con {A}/gone";
  const char *flood = "head -c 3000000 /dev/zero | tr '\\0' x >&2\n";
  const std::string flooded = std::string(flood) + "exit 2\n", flooded_1 = std::string(flood) + "exit 1\n";
  const SetupCase cases[] = {
    // A pair not compared: its line, diff's own line, and trouble wins.
    {{"{A}", "{B}"}, {}, 0, {differs, gone}, {why}, 2},
    {{"--project", "--all", "{A}", "{B}"}, {}, 0,
     {"PROG-1/d/x.c differente da PROG-2/d/x.c", "PROG-1/gone non confrontabile con PROG-2/gone",
      "PROG-1/miss non presente", "PROG-1/same copia di PROG-2/same"},
     {why}, 2},
    {{"--filter=gone", "{A}", "{B}"}, {}, 0, {gone}, {why}, 2},
    // Without it: a difference is 1; a missing copy counts in project mode only.
    {{"--filter=-gone", "{A}", "{B}"}, {}, 0, {differs}, {}, 1},
    {{"--filter=miss,same", "--all", "{A}", "{B}"}, {}, 0,
     {"PROG/miss non presente", "PROG/same copia di LIBR/same"}, {}, 0},
    {{"--project", "--filter=miss,same", "--all", "{A}", "{B}"}, {}, 0,
     {"PROG-1/miss non presente", "PROG-1/same copia di PROG-2/same"}, {}, 1},
    {{"--filter=same", "{A}", "{B}"}, {}, 0, {}, {}, 0},
    // Descriptors closed at start: no hang, and an answer that cannot go
    // out is trouble, even an empty one.
    {{"--filter=-gone", "{A}", "{B}"}, {0}, 0, {differs}, {}, 1},
    {{"--filter=-gone", "{A}", "{B}"}, {2}, 0, {differs}, {}, 1},
    {{"--filter=-gone", "{A}", "{B}"}, {0, 2}, 0, {differs}, {}, 1},
    {{"{A}", "{B}"}, {0, 2}, 0, {differs, gone}, {}, 2},
    {{"--filter=-gone", "{A}", "{B}"}, {1}, 0, {}, {lost}, 2},
    {{"--filter=-gone", "{A}", "{B}"}, {0, 1}, 0, {}, {lost}, 2},
    {{"--filter=same", "{A}", "{B}"}, {1}, 0, {}, {lost}, 2},
    {{"--filter=-gone", "{A}", "{B}"}, {1, 2}, 0, {}, {}, 2},
    {{"--filter=-gone", "{A}", "{B}"}, {0, 1, 2}, 0, {}, {}, 2},
    {{"--project", "--all", "{A}", "{B}"}, {0, 1, 2}, 0, {}, {}, 2},
    // A full device.
    {{"--filter=-gone", "{A}", "{B}"}, {}, "/dev/full", {},
     {"trevalo: cannot write standard output: No space left on device"}, 2},
    {{"--filter=-gone", "{A}", "{B}"}, {0}, "/dev/full", {},
     {"trevalo: cannot write standard output: No space left on device"}, 2},
    // diff's error text of megabytes: the reason cut to its first 4096
    // bytes, and the status diff gave kept.
    {{"--filter=gone", "{A}", "{B}"}, {}, 0, {gone}, {std::string(4096, 'x')}, 2, flooded.c_str()},
    {{"--filter=gone", "{A}", "{B}"}, {}, 0, {"PROG/gone differente da LIBR/gone"}, {}, 1,
     flooded_1.c_str()},
    // A diff that gives no outcome: the reason names the command with the
    // options it was given.
    {{"--ignore-all-space", "--filter=gone", "{A}", "{B}"}, {}, 0, {gone},
     {"diff -q --ignore-all-space -- {B}/gone {A}/gone: nessun esito (processo interrotto o mai "
      "avviato)"},
     2, "kill -KILL $$\n"},
    // A file that cannot be opened while its equal keys are confirmed (the
    // third open of it: its look, its hashing, its bytes against the
    // other's) is not a difference: the pair is decided anew, here the same.
    {{"--filter=same", "{A}", "{B}"}, {}, 0, {}, {}, 0, 0, {"{A}/same", 3, EACCES}},
    {{"--filter=same", "--all", "{A}", "{B}"}, {}, 0, {"PROG/same copia di LIBR/same"}, {}, 0, 0,
     {"{B}/same", 3, EMFILE}},
    {{"--filter=same,x.c", "--all", "{A}", "{B}"}, {}, 0,
     {"PROG/d/x.c differente da LIBR/d/x.c", "PROG/same copia di LIBR/same"}, {}, 1, 0,
     {"{A}/same", 3, EMFILE}},
    // Few descriptors, so that many opens fail while thousands of pairs of
    // identical files are decided: no false difference.
    {{"{A}", "{B}"}, {}, 0, {}, {}, 0, 0, {}, 20, true},
    {{"--project", "{A}", "{B}"}, {}, 0, {}, {}, 0, 0, {}, 20, true},
    // Room for one process more, a helper that cannot start diff: the pair
    // waits a few seconds and is given up, as with no process at all.
    {{"{A}", "{B}"}, {}, 0, {differs, gone}, {no_process}, 2, 0, {}, 0, false, true},
    {{"--project", "{A}", "{B}"}, {}, 0,
     {"PROG-1/d/x.c differente da PROG-2/d/x.c", "PROG-1/gone non confrontabile con PROG-2/gone"},
     {no_process}, 2, 0, {}, 0, false, true},
  };
  std::string real;
  ASSERT_TRUE(platform::find_program("diff", &real));
  // The fake answers the question whether diff knows an option as diff does.
  const std::string asked = "for last; do :; done\n[ \"$last\" = /dev/null ] && exec " + real +
                            " \"$@\"\n";
  for (const SetupCase &c : cases) {
    auto expand = [&](const std::string &text) {
      return c.many ? ReportTest::expand(text, many(0), many(1)) : ReportTest::expand(text);
    };
    std::vector<std::string> args = {"--print"};
    for (const std::string &arg : c.args) args.push_back(expand(arg));
    std::vector<std::string> errs;
    for (const std::string &line : c.errs) errs.push_back(expand(line));
    SCOPED_TRACE(::testing::PrintToString(c.args) + " closed " + ::testing::PrintToString(c.closed));
    program::Options options;
    options.closed = c.closed;
    if (c.out_path) options.out_path = c.out_path;
    options.max_files = c.max_files;
    options.fail_open = c.fail_open;
    options.fail_open.path = expand(c.fail_open.path);
    std::unique_ptr<ScriptDiff> fake(c.diff ? new ScriptDiff(asked + c.diff) : nullptr);
    if (c.one_more_process) {  // root ignores process limits
      options.wrapper = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                         "prlimit", "--nproc=2", "--"};
      for (const trees::TempDir *t : {&a, &b}) chmod(t->path().c_str(), 0755);
    }
    program::Outcome o = program::run(args, options);
    bool out_kept = !c.out_path && std::find(c.closed.begin(), c.closed.end(), 1) == c.closed.end();
    if (out_kept) {
      EXPECT_EQ(lines_of(o.out), c.lines);
    }
    if (std::find(c.closed.begin(), c.closed.end(), 2) == c.closed.end()) {
      EXPECT_EQ(lines_of(o.err), errs);
    }
    EXPECT_EQ(o.status, c.status);
  }
}

// A file that cannot be read, as diff finds it; root reads every file.
TEST_F(TroubleTest, AnUnreadableFileIsNotCompared) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  chmod((a / "same").c_str(), 0);
  program::Outcome o = program::run({"--print", "--filter=same", a.path(), b.path()});
  EXPECT_EQ(o.out, "PROG/same non confrontabile con LIBR/same\n");
  EXPECT_EQ(o.err, "diff: " + a.path() + "/same: Permission denied\n");
  EXPECT_EQ(o.status, 2);
}

// A subdirectory that cannot be opened is told of, and the walk goes on.
TEST_F(TroubleTest, AnUnreadableSubdirectoryIsTrouble) {
  if (geteuid() == 0) GTEST_SKIP() << "root opens every directory";
  chmod((b / "d").c_str(), 0);
  program::Outcome o = program::run({"--print", "--filter=-gone", a.path(), b.path()});
  chmod((b / "d").c_str(), 0755);
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err, "trevalo: Errore apertura directory " + b.path() + "/d\n");
  EXPECT_EQ(o.status, 2);
}

// The report in one mode with every set of diff's options: each line says
// what diff -q with the set says of its pair, the class of one name
// included; the status is 1 with a pair that differs, and 0 for a tree of
// the pairs that differ only in what the set ignores.
void report_follows_diff(const std::string &mode) {
  trees::TempDir a, b;
  blankpairs::build(a.path(), b.path());
  blankpairs::build_class(a.path(), b.path());
  const blankpairs::Truth &truth = blankpairs::truth();
  const auto &pairs = blankpairs::pairs();
  bool project = mode == "--project";
  auto line = [project](const std::string &first, char same, const std::string &second) {
    return (project ? "PROG-1/" : "PROG/") + first +
           (same == 'S' ? " copia di " : " differente da ") + (project ? "PROG-2/" : "LIBR/") +
           second;
  };
  for (int set = 0; set < blankpairs::SETS; set++) {
    SCOPED_TRACE(blankpairs::set_text(set));
    std::vector<std::string> want;
    for (const blankpairs::Outcome &o : blankpairs::outcomes(set, project))
      want.push_back(line(o.first, o.same, o.second));
    std::vector<std::string> args = {"--print", mode, "--all"};
    const std::vector<std::string> &options = blankpairs::option_sets()[set];
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), {a.path(), b.path()});
    program::Outcome o = program::run(args);
    EXPECT_EQ(sorted(lines_of(o.out)), sorted(want));
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(o.status, 1);
    // Only the pairs the set takes for identical.
    trees::TempDir sa, sb;
    for (size_t r = 0; r < pairs.size(); r++)
      if (truth.rows[r][set] == 'S') {
        sa.build({std::string(pairs[r].name) + "=" + pairs[r].left});
        sb.build({std::string(pairs[r].name) + "=" + pairs[r].right});
      }
    args.resize(args.size() - 2);
    args.insert(args.end(), {sa.path(), sb.path()});
    o = program::run(args);
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(o.status, 0) << o.out;
  }
}

TEST(ReportOptions, ProjectModeFollowsDiffWithTheOptions) { report_follows_diff("--project"); }

TEST(ReportOptions, LibraryModeFollowsDiffWithTheOptions) { report_follows_diff("--library"); }

TEST(ReportOptions, AnOptionTheInstalledDiffLacksIsALineAndStatus2) {
  trees::TempDir a, b;
  a.build({"x=a b\n"});
  b.build({"x=a  b\n"});
  trees::FakeDiff fake;
  fake.reject("--strip-trailing-cr");
  program::Outcome o = program::run(
    {"--print", "--ignore-space-change", "--strip-trailing-cr", a.path(), b.path()});
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err, "trevalo: diff does not support --strip-trailing-cr\n");
  EXPECT_EQ(o.status, 2);
  for (const auto &call : fake.calls()) EXPECT_EQ(call.back(), "/dev/null") << "no pair compared";
}

// The lone diff window with one path is refused before a display is sought.
TEST_F(ReportTest, TheLoneDiffWindowWantsTwoPaths) {
  program::Outcome o = program::run({"--compare", a.path()});
  EXPECT_EQ(o.err, "trevalo: --compare needs two paths\n");
  EXPECT_EQ(o.status, 2);
}

// A line longer than the list shows is printed whole: a script reads both
// paths to their ends, also where their escaped form is what makes them long.
TEST(ReportLines, ALongPathIsPrintedWhole) {
  struct {
    char c;             // the byte of every name in the path
    const char *shown;  // how it is shown
  } cases[] = {{'d', "d"}, {'\x01', "\\x01"}};
  for (const auto &c : cases) {
    trees::TempDir a, b;
    trees::LongPath p = trees::long_path(c.c, c.shown, 3000);
    a.build({p.rel + "f.c=1\n"});
    b.build({p.rel + "f.c=2\n"});
    program::Outcome o = program::run({"--print", "--project", a.path(), b.path()});
    EXPECT_EQ(o.out, "PROG-1/" + p.shown + "f.c differente da PROG-2/" + p.shown + "f.c\n");
    EXPECT_EQ(o.status, 1);
  }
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

namespace {

// Two trees of pairs that diff must decide, n in each of the directories
// given, each name in one directory only: a file beside a link to nothing.
// The fake diffs below call every such pair different.
void build_pairs(const trees::TempDir &a, const trees::TempDir &b,
                 const std::vector<std::string> &dirs, int n) {
  for (const std::string &d : dirs)
    for (int i = 0; i < n; i++) {
      char name[32];
      snprintf(name, sizeof name, "%s/%s-%03d", d.c_str(), d.c_str(), i);
      a.build({std::string(name) + "=a"});
      b.build({std::string(name) + "->nowhere"});
    }
}

std::vector<std::string> pair_lines(const std::vector<std::string> &dirs, int n,
                                    bool library = false) {
  std::vector<std::string> lines;
  const char *p1 = library ? "PROG/" : "PROG-1/", *p2 = library ? "LIBR/" : "PROG-2/";
  for (const std::string &d : dirs)
    for (int i = 0; i < n; i++) {
      char line[128];
      snprintf(line, sizeof line, "%s%s/%s-%03d differente da %s%s/%s-%03d", p1, d.c_str(),
               d.c_str(), i, p2, d.c_str(), d.c_str(), i);
      lines.push_back(line);
    }
  return lines;
}

// In project mode a line goes as the walk passes its pair; in library mode
// and with names ignoring case, once the walk is over, as the comparisons
// still running end.  The diff of the last pair waits (20 s at most) until
// the first line has been read: a report that kept its lines to the end
// would be seen only after that diff had given up.
TEST(ReportStream, TheFirstLineComesBeforeTheEnd) {
  trees::TempDir a, b, marks;
  build_pairs(a, b, {"d1", "d2", "d3"}, 24);
  std::string seen = marks / "seen", log = marks / "log";
  ScriptDiff fake("case \"$3\" in *d3-023)\n"
                  "  i=0; while [ ! -e '" + seen + "' ] && [ $i -lt 400 ]; do sleep 0.05; i=$((i+1)); done\n"
                  "  [ -e '" + seen + "' ] && echo seen >> '" + log + "' || echo late >> '" + log +
                  "';;\nesac\nexit 1\n");
  for (const char *mode : {"--project", "--library", "--ignore-case"}) {
    SCOPED_TRACE(mode);
    unlink(seen.c_str());
    unlink(log.c_str());
    program::Options piped;
    piped.out_pipe = true;
    piped.at_first_line = [&seen] { std::ofstream{seen}; };
    std::vector<std::string> args = {"--print", "--project", mode, a.path(), b.path()};
    program::Outcome o = program::run(args, piped);
    EXPECT_EQ(trees::slurp(log), "seen\n");
    EXPECT_EQ(lines_of(o.out), pair_lines({"d1", "d2", "d3"}, 24, !strcmp(mode, "--library")));
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(o.status, 1);
  }
}

// Project mode lists a record once the walk is past it.  The walk is in
// a/ before it reaches a.c ('/' ranks below every byte), so a.c must wait
// there for its copy; a plain string order would have it passed already.
TEST(ReportStream, ARecordWaitsForTheWalkToReachItsPlace) {
  trees::TempDir a, b;
  a.build({"a/x=1\n", "a.c=1\n", "a-b=1\n", "a0=1\n"});
  b.build({"a/y=1\n", "a.c=2\n", "a-b=1\n", "a0=2\n"});
  program::Outcome o = program::run({"--print", "--project", "--all", a.path(), b.path()});
  EXPECT_EQ(lines_of(o.out), (std::vector<std::string>{
                                 "PROG-1/a/x non presente", "PROG-1/a-b copia di PROG-2/a-b",
                                 "PROG-1/a.c differente da PROG-2/a.c",
                                 "PROG-1/a0 differente da PROG-2/a0"}));
  EXPECT_EQ(o.status, 1);
}

// `| head -1`: the reader goes after one line.  The report writes nothing
// more from its next line on, says why and ends at once: the comparisons
// still running, which would never end by themselves, are ended with their
// helpers, and no process of it is left.
TEST(ReportStream, AReaderThatGoesAwayStopsTheReportAndItsChildren) {
  trees::TempDir a, b, marks;
  build_pairs(a, b, {"d1", "d2", "d3"}, 24);
  std::string pids = marks / "pids";
  ScriptDiff fake("echo $$ >> '" + pids + "'\n"
                  "case \"$3\" in *d1-000) exit 1;; *d1-001) exec sleep 0.3;; esac\n"
                  "exec sleep 1000\n");
  program::Options head;
  head.out_pipe = true;
  head.close_after = 1;
  program::Outcome o = program::run({"--print", "--project", "--all", a.path(), b.path()}, head);
  EXPECT_EQ(lines_of(o.out), pair_lines({"d1"}, 1));
  EXPECT_EQ(o.err, "trevalo: cannot write standard output: Broken pipe\n");
  EXPECT_EQ(o.status, 2);
  std::istringstream started(trees::slurp(pids));
  int count = 0;
  for (pid_t pid; started >> pid; count++) EXPECT_NE(kill(pid, 0), 0) << "diff " << pid << " left";
  EXPECT_GT(count, 2);
}

// A directory of the second tree vanishes while the walk is in the one
// before it: every diff removes it, and the walk cannot get past the first
// directory before a diff has ended (the queue holds 8 per child, at most
// 16 children).
TEST(ReportStream, ADirectoryThatVanishesMidWalkIsTrouble) {
  trees::TempDir a, b;
  build_pairs(a, b, {"d1"}, 150);
  build_pairs(a, b, {"d2"}, 1);
  ScriptDiff fake("rm -rf '" + b.path() + "/d2'\nexit 1\n");
  program::Outcome o = program::run({"--print", "--project", a.path(), b.path()});
  EXPECT_EQ(lines_of(o.out), pair_lines({"d1"}, 150));
  EXPECT_EQ(o.err, "trevalo: Errore apertura directory " + b.path() + "/d2\n");
  EXPECT_EQ(o.status, 2);
}

// A file of any name ('=', '|' and "->" included) with that content.
void put(const trees::TempDir &dir, const std::string &name, const std::string &content) {
  std::ofstream(dir / name, std::ios::binary) << content;
}

// The names of a flat directory, as `LC_ALL=C sort` orders them.
std::vector<std::string> c_sorted(const std::vector<std::string> &names) {
  trees::TempDir dir;
  {
    std::ofstream out(dir / "names");
    for (const std::string &n : names) out << n << "\n";
  }
  const char *argv[] = {"sort", 0, 0};
  std::string file = dir / "names";
  argv[1] = file.c_str();
  platform::ReaderSetup setup;
  setup.env = {"LC_ALL=C", "LANGUAGE"};
  platform::Reader reader;
  EXPECT_TRUE(platform::spawn_reader(argv, setup, &reader));
  std::vector<std::string> sorted;
  char *line = 0;
  size_t size = 0;
  for (ssize_t n; (n = getline(&line, &size, reader.out)) > 0;) sorted.push_back(std::string(line, n - 1));
  free(line);
  EXPECT_EQ(platform::finish_reader(&reader), 0);
  return sorted;
}

TEST(ReportOrder, AFlatListingComesInTheOrderOfCSort) {
  trees::TempDir a, b;
  std::vector<std::string> names = {"a", "a.b", "A", "a b", "ab", "B", "_x", "~", "0", "10", "9",
                                    "caf\xc3\xa9", "cafe", "\xff", "\x80z", "Z", ".hidden", "-x"};
  for (int c = 32; c < 256; c++)
    if (c != '/' && c != '.' && c != '\\' && c != 127) names.push_back(std::string(1, (char)c) + "!");
  for (const std::string &n : names) put(a, n, "x");
  program::Outcome o = program::run({"--print", "--all", a.path(), b.path()});
  std::vector<std::string> listed;
  for (const std::string &line : lines_of(o.out)) {
    ASSERT_EQ(line.rfind("PROG/", 0), 0u) << line;
    ASSERT_EQ(line.substr(line.size() - 13), " non presente") << line;
    listed.push_back(line.substr(5, line.size() - 5 - 13));
  }
  EXPECT_EQ(listed, c_sorted(names));
  EXPECT_EQ(o.status, 0);
}

// Every byte from 1 to 255 in a name: each name has its line, in byte
// order, in a form that reads back one way.
TEST(ReportOrder, NamesOfEveryByteAreEachListedOnce) {
  trees::TempDir a, b;
  std::vector<std::string> names = {"a\\nb", "a\nb", "\\\\"};
  for (int c = 1; c < 256; c++)
    if (c != '/' && c != '.') names.push_back(std::string(1, (char)c));
  for (const std::string &n : names) {
    put(a, n, "x");
    put(b, n, n == "\t" ? "y" : "x");
  }
  std::sort(names.begin(), names.end(),
            [](const std::string &x, const std::string &y) { return strcmp(x.c_str(), y.c_str()) < 0; });
  std::vector<std::string> want;
  for (const std::string &n : names) {
    std::string keep;
    std::string shown = printable(n.c_str(), &keep);
    want.push_back("PROG/" + shown + (n == "\t" ? " differente da " : " copia di ") + "LIBR/" + shown);
  }
  program::Outcome o = program::run({"--print", "--all", a.path(), b.path()});
  EXPECT_EQ(lines_of(o.out), want);
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(o.status, 1);
}

// ---- A report that is killed ----

// The processes of session sid, zombies left out, as "PID COMMAND".
std::vector<std::string> session_of(pid_t sid) {
  std::vector<std::string> members;
  DIR *proc = opendir("/proc");
  while (dirent *e = proc ? readdir(proc) : nullptr) {
    if (e->d_name[0] < '1' || e->d_name[0] > '9') continue;
    std::string stat = trees::slurp(std::string("/proc/") + e->d_name + "/stat");
    size_t end = stat.rfind(')');
    if (end == std::string::npos) continue;
    char state;
    long ppid, pgrp, session;
    if (sscanf(stat.c_str() + end + 1, " %c %ld %ld %ld", &state, &ppid, &pgrp, &session) != 4)
      continue;
    if (session == sid && state != 'Z')
      members.push_back(std::string(e->d_name) + " " + stat.substr(stat.find('(')));
  }
  if (proc) closedir(proc);
  return members;
}

// Bytes that the processes of session sid have read.
long long read_in_session(pid_t sid) {
  long long total = 0;
  for (const std::string &m : session_of(sid)) {
    std::istringstream io(trees::slurp("/proc/" + m.substr(0, m.find(' ')) + "/io"));
    for (std::string key; io >> key;) {
      long long n;
      io >> n;
      if (key == "rchar:") total += n;
    }
  }
  return total;
}

// Waits up to 20 s for ready(); false when it never came.
bool wait_for(const std::function<bool()> &ready) {
  double until = platform::monotonic_seconds() + 20;
  while (!ready()) {
    if (platform::monotonic_seconds() > until) return false;
    usleep(20000);
  }
  return true;
}

// The report in a session of its own, as a terminal or a service manager
// starts it, with the ending signals at their defaults (a shell's
// background job would have SIGINT ignored) and env added to ours; its
// pid, which names the session, or -1.
pid_t start_in_session(const std::vector<std::string> &args,
                       const std::vector<std::string> &env = {}) {
  std::vector<std::string> env_store(env);
  for (char **e = environ; *e; e++) env_store.push_back(*e);
  std::vector<char *> envp;
  for (std::string &e : env_store) envp.push_back(&e[0]);
  envp.push_back(nullptr);
  std::vector<std::string> store = {getenv("TREVALO_BINARY")};
  store.insert(store.end(), args.begin(), args.end());
  std::vector<char *> argv;
  for (std::string &a : store) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  for (int fd : {0, 1, 2})
    posix_spawn_file_actions_addopen(&fa, fd, "/dev/null", fd ? O_WRONLY : O_RDONLY, 0);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults, none;
  sigemptyset(&defaults);
  for (int sig : {SIGINT, SIGHUP, SIGTERM}) sigaddset(&defaults, sig);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr,
                           POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  pid_t pid;
  int rc = posix_spawn(&pid, argv[0], &fa, &attr, argv.data(), envp.data());
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&fa);
  return rc == 0 ? pid : -1;
}

// A library for LD_PRELOAD in which fork fails, as it does when no process
// is to be had, while posix_spawn still starts programs: the report gets
// no helper and runs its diffs itself.  It leaves the environment of
// what the report starts as it found it.
std::string no_fork_library(const trees::TempDir &dir) {
  std::ofstream(dir / "nofork.c") << "#include <errno.h>\n#include <stdlib.h>\n"
                                     "#include <unistd.h>\n"
                                     "__attribute__((constructor)) static void init(void) {\n"
                                     "  unsetenv(\"LD_PRELOAD\");\n}\n"
                                     "pid_t fork(void) {\n  errno = EAGAIN;\n  return -1;\n}\n";
  EXPECT_EQ(scratch::run({"cc", "-shared", "-fPIC", "-o", dir / "nofork.so", dir / "nofork.c"}), 0);
  return dir / "nofork.so";
}

// Killed by SIGTERM, SIGINT, SIGHUP or SIGKILL while its helpers work, the
// report leaves nothing of its session behind: the helpers end with it,
// and so does what they run, a diff that hangs and the program that diff
// started.  So it does with no helper to be had, for the ending signals it
// can catch: the diff it runs itself ends with it.  The report is also
// stopped in the middle of comparing the bytes of two large files.  This
// process takes in the orphans, to reap them.
TEST(ReportSignals, NothingOfItsSessionOutlivesAKilledReport) {
  ASSERT_NE(getenv("TREVALO_BINARY"), nullptr);
  trees::TempDir a, b, marks, big_a, big_b, lib;
  build_pairs(a, b, {"d"}, 6);
  for (const char *name : {"x", "y", "z"})
    for (const trees::TempDir *t : {&big_a, &big_b})
      EXPECT_EQ(scratch::run({"truncate", "-s", "256G", *t / name}), 0);
  ScriptDiff fake("touch '" + marks.path() + "/started'\nsleep 1000\nexit 1\n");
  std::vector<std::string> no_fork = {"LD_PRELOAD=" + no_fork_library(lib),
                                      "ASAN_OPTIONS=verify_asan_link_order=0"};
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  struct Case {
    int sig;
    bool diff;     // a diff that hangs, else the bytes of the large files
    bool helpers;  // helpers can be had
  } cases[] = {{SIGTERM, true, true},   {SIGINT, true, true},   {SIGHUP, true, true},
               {SIGKILL, true, true},   {SIGTERM, false, true}, {SIGINT, false, true},
               {SIGHUP, false, true},   {SIGTERM, true, false}, {SIGINT, true, false},
               {SIGHUP, true, false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(strsignal(c.sig)) + (c.diff ? ", diff hangs" : ", large files") +
                 (c.helpers ? "" : ", no helper"));
    unlink((marks / "started").c_str());
    const trees::TempDir &first = c.diff ? a : big_a, &second = c.diff ? b : big_b;
    pid_t sid = start_in_session({"--print", "--project", first.path(), second.path()},
                                 c.helpers ? std::vector<std::string>() : no_fork);
    ASSERT_GT(sid, 0);
    EXPECT_TRUE(wait_for([&] {
      return c.diff ? access((marks / "started").c_str(), F_OK) == 0
                    : read_in_session(sid) > (1 << 28);
    })) << "the comparisons never got to work";
    kill(sid, c.sig);
    int status;
    EXPECT_EQ(waitpid(sid, &status, 0), sid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.sig);
    bool gone = wait_for([&] {
      while (waitpid(-1, nullptr, WNOHANG) > 0) {}
      return session_of(sid).empty();
    });
    EXPECT_TRUE(gone) << ::testing::PrintToString(session_of(sid));
    for (const std::string &m : session_of(sid)) kill(atoi(m.c_str()), SIGKILL);
    while (waitpid(-1, nullptr, 0) > 0) {}
  }
  prctl(PR_SET_CHILD_SUBREAPER, 0);
}

}  // namespace
