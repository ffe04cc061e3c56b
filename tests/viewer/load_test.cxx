// SPDX-License-Identifier: GPL-2.0-or-later
// The loaders end to end with the real diff: file pairs, a file beside a
// directory, two directories (also under an Italian locale), a diff that
// dies beside the empty side, and the failures with their alerts' texts.
// Every test ends with no child left.  No toolkit, no display.
#include <gtest/gtest.h>

#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/process.h"
#include "support/diffrows.h"
#include "support/loadtest.h"
#include "support/scratch.h"

using Rows = std::vector<std::string>;

namespace {

using Load = LoadTest;

using diffrows::numbered;

Rows numbered_rows(int from, int to) {
  Rows r;
  for (int i = from; i <= to; i++) {
    std::string t = "line " + std::to_string(i) + "$";
    r.push_back(t + "|" + t);
  }
  return r;
}

Rows operator+(Rows a, const Rows &b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The texts "$L" and "$R" in an expected alert stand for the two paths.
struct PairCase {
  const char *name;
  std::string left, right;  // no left-hand file at all when missing is set
  Rows rows;
  std::string alert;        // the one alert expected, or none
  int result;
  bool missing;
  bool chatty;              // diff writes megabytes on its standard error first
  PairCase(const char *n, std::string l, std::string r, Rows rs, std::string a = "", int res = 1,
           bool m = false, bool c = false)
    : name(n), left(l), right(r), rows(rs), alert(a), result(res), missing(m), chatty(c) {}
};

std::string with_paths(std::string s, const std::string &l, const std::string &r) {
  for (size_t at; (at = s.find("$L")) != std::string::npos;) s.replace(at, 2, l);
  for (size_t at; (at = s.find("$R")) != std::string::npos;) s.replace(at, 2, r);
  return s;
}

TEST_F(Load, FilePairsAgainstGnuDiff) {
  const std::string k1500(1500, 'k'), w(100000, 'w'), nul = "^@";
  const std::string no_left = "Diff command failed!\n\ndiff -u -- $L $R\n\ndiff: $L: No such file or directory";
  const PairCase cases[] = {
    {"identical files", "a\nb\n", "a\nb\n", {"a$|a$", "b$|b$"}},
    {"two lines replaced by three", "a\nb\nc\nd\n", "a\nB\nC\nX\nd\n",
     {"a$|a$", "b$|B$|*", "c$|C$|*", "~|X$|*", "d$|d$"}},
    {"pure additions", "a\nb\n", "a\nx\ny\nb\n", {"a$|a$", "~|x$|*", "~|y$|*", "b$|b$"}},
    {"pure removals", "a\nx\ny\nb\n", "a\nb\n", {"a$|a$", "x$|~|*", "y$|~|*", "b$|b$"}},
    {"two runs separated by context", "a\nb\nc\nd\ne\n", "a\nB\nc\nD\ne\n",
     {"a$|a$", "b$|B$|*", "c$|c$", "d$|D$|*", "e$|e$"}},
    {"a hunk that starts at line 10, lines after it", numbered(1, 20), numbered(1, 20, 13),
     numbered_rows(1, 12) + Rows{"line 13$|changed 13$|*"} + numbered_rows(14, 20)},
    {"two hunks: the catch-up copies the lines between", numbered(1, 40, 0),
     numbered(1, 2) + "changed 3\n" + numbered(4, 35) + "changed 36\n" + numbered(37, 40),
     numbered_rows(1, 2) + Rows{"line 3$|changed 3$|*"} + numbered_rows(4, 35) +
         Rows{"line 36$|changed 36$|*"} + numbered_rows(37, 40)},
    {"a one-line change", "a\n", "b\n", {"a$|b$|*"}},
    {"one-line files without newlines", "a", "b", {"a|b|*"}},
    {"the left side ends without a newline", "a\nb", "a\nb\n", {"a$|a$", "b|b$|*"}},
    {"the right side ends without a newline", "a\nb\n", "a\nb", {"a$|a$", "b$|b|*"}},
    {"both end without one after a change", "x\nb", "y\nb", {"x$|y$|*", "b|b"}},
    {"an empty left side", "", "a\nb\n", {"~|a$|*", "~|b$|*"}},
    {"an empty right side", "a\n", "", {"a$|~|*"}},
    {"CR-LF lines and tabs", "a\r\n\tb\r\n", "a\r\n\tB\r\n", {"a\r$|a\r$", "\tb\r$|\tB\r$|*"}},
    {"a 1500-byte unchanged line, then a change", k1500 + "\nold\nz\n", k1500 + "\nnew\nz\n",
     {k1500 + "$|" + k1500 + "$", "old$|new$|*", "z$|z$"}},
    {"100,000-byte lines that differ at their end", "a\n" + w + "1\nb\n", "a\n" + w + "2\nb\n",
     {"a$|a$", w + "1$|" + w + "2$|*", "b$|b$"}},
    {"a long line after a hunk, caught up and numbered", numbered(1, 3) + w + "\nend\n",
     numbered(1, 3, 2) + w + "\nend\n",
     numbered_rows(1, 1) + Rows{"line 2$|changed 2$|*", "line 3$|line 3$", w + "$|" + w + "$",
                                "end$|end$"}},
    {"invalid UTF-8", "\xff\xfe\n\xc3(\n", "\xff\xfe\n\xc3)\n", {"\xff\xfe$|\xff\xfe$", "\xc3($|\xc3)$|*"}},
    {"NUL bytes in a line that diff reads as text", numbered(1, 600) + std::string("a\0b\n", 4),
     numbered(1, 600) + std::string("a\0c\n", 4),
     numbered_rows(1, 600) + Rows{"a" + nul + "b$|a" + nul + "c$|*"}},
    {"binary files that differ: an alert, no rows", std::string("\0\1\2\n", 4),
     std::string("\0\1\3\n", 4), {}, "Binary files differ", 0},
    {"no left-hand file: diff's own error, then the right-hand file", "", "a\nb\n",
     {"a$|a$", "b$|b$"}, no_left, 1, true},
    {"diff says megabytes on its standard error before its output", "a\nb\n", "a\nc\n",
     {"a$|a$", "b$|c$|*"}, "", 1, false, true},
  };
  std::string real, bin = at("bin");
  ASSERT_TRUE(platform::find_program("diff", &real));
  scratch::make_dir(bin);
  scratch::write(bin + "/diff", "#!/bin/sh\nseq 1 300000 >&2\nexec " + real + " \"$@\"\n");
  chmod((bin + "/diff").c_str(), 0755);
  for (const PairCase &c : cases) {
    std::string l = at("left"), r = put("right", c.right);
    unlink(l.c_str());
    if (!c.missing) put("left", c.left);
    loads.alerts.clear();
    scratch::Env env;
    if (c.chatty) env.set("PATH", (bin + ":" + getenv("PATH")).c_str());
    EXPECT_EQ(loads.load(l, r), c.result) << c.name;
    EXPECT_FALSE(loads.directory()) << c.name;
    EXPECT_EQ(rows(), c.rows) << c.name;
    std::vector<std::string> alerts;
    if (!c.alert.empty()) alerts.push_back(with_paths(c.alert, l, r));
    EXPECT_EQ(loads.alerts, alerts) << c.name;
  }
}

// Two million lines with one change in the middle: every row, in place.
TEST_F(Load, TwoMillionLines) {
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TREVALO_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(TREVALO_ASAN)
  // The row array grows 50 slots at a time; the sanitizer's realloc copies
  // the whole array at each step, which makes two million rows take minutes.
  GTEST_SKIP() << "too slow under AddressSanitizer";
#endif
  const int n = 2000000;
  std::string l = put("l", numbered(1, n)), r = put("r", numbered(1, n, 1000000));
  ASSERT_EQ(loads.load(l, r), 1);
  ASSERT_EQ(loads.num_lines(), n);
  EXPECT_EQ(diffrows::row(loads.line(999999)), "line 1000000$|changed 1000000$|*");
  EXPECT_EQ(diffrows::row(loads.line(n - 1)), "line 2000000$|line 2000000$");
  loads.rows.index();
  EXPECT_EQ(loads.rows.left_number(n - 1), n);
  EXPECT_EQ(loads.rows.right_number(n - 1), n);
  EXPECT_EQ(loads.rows.change_runs().size(), 1u);
  EXPECT_TRUE(loads.alerts.empty());
}

TEST_F(Load, FileBesideADirectory) {
  scratch::make_dir(at("d"));
  scratch::make_dir(at("other"));
  std::string inside = put("d/f", "1\n2\n");
  std::string file = put("other/f", "1\n3\n");
  std::string d = at("d");
  // A directory on the left: its namesake of the right-hand file.
  ASSERT_EQ(loads.load(d, file), 1);
  EXPECT_EQ(rows(), (Rows{"1$|1$", "2$|3$|*"}));
  // A directory on the right: the right-hand file is the one inside it.
  ASSERT_EQ(loads.load(file, d), 1);
  EXPECT_EQ(rows(), (Rows{"1$|1$", "3$|2$|*"}));
  EXPECT_FALSE(loads.directory());
}

TEST_F(Load, PathsThatReadAsOptions) {
  scratch::Cwd here(dir);
  put("-u", "a\n");
  put("--help", "b\n");
  ASSERT_EQ(loads.load("-u", "--help"), 1);
  EXPECT_EQ(rows(), (Rows{"a$|b$|*"}));
  scratch::make_dir(at("-q"));
  scratch::make_dir(at("-l"));
  put("-q/x", "1\n");
  put("-l/y", "1\n");
  ASSERT_EQ(loads.load("-q", "-l"), 1);
  EXPECT_EQ(rows(), (Rows{".|.", "..|..", "x|~|*", "~|y|*"}));
  EXPECT_TRUE(loads.alerts.empty());
}

// Two directories: left-only entries (in byte order, capitals first),
// right-only entries, differing files, a common subdirectory.
void make_trees(const std::string &a, const std::string &b) {
  scratch::make_dir(a);
  scratch::make_dir(b);
  scratch::write(a + "/f", "x\n");
  scratch::write(b + "/f", "y\n");
  scratch::write(a + "/s", "same\n");
  scratch::write(b + "/s", "same\n");
  scratch::make_dir(a + "/sub");
  scratch::make_dir(b + "/sub");
  for (const char *n : {"Zed", "e", "zz", "only"}) scratch::write(a + "/" + n, "l\n");
  for (const char *n : {"B", "ronly"}) scratch::write(b + "/" + n, "r\n");
}

const Rows kTreeRows = {".|.",    "..|..", "~|B|*",     "Zed|~|*", "e|~|*",   "f|f|*",
                        "only|~|*", "~|ronly|*", "s|s", "sub|sub", "zz|~|*"};

TEST_F(Load, TwoDirectories) {
  std::string a = at("a"), b = at("b");
  make_trees(a, b);
  ASSERT_EQ(loads.load(a, b), 1);
  EXPECT_TRUE(loads.directory());
  EXPECT_EQ(rows(), kTreeRows);
  // Names carry no newline; a changed row is marked over its whole name.
  EXPECT_STREQ(loads.line(6)->left_raw, "only");
  EXPECT_EQ(loads.line(5)->change_start, 0);
  EXPECT_EQ(loads.line(5)->change_end, 1);
}

// Under an Italian locale diff writes "Solo in" and ls sorts without regard
// to case; the loader's children run in the C locale and the view is the
// same.
TEST_F(Load, TwoDirectoriesUnderAnItalianLocale) {
  locale_t it = newlocale(LC_ALL_MASK, "it_IT.UTF-8", 0);
  if (!it) FAIL() << "no it_IT.UTF-8 locale here: generate it (locale-gen it_IT.UTF-8)";
  freelocale(it);
  std::string a = at("a"), b = at("b");
  make_trees(a, b);
  scratch::Env env;
  env.set("LC_ALL", nullptr);
  env.set("LANG", "it_IT.UTF-8");
  env.set("LANGUAGE", "it");
  env.set("LC_MESSAGES", "it_IT.UTF-8");

  // The locale is real: a child in it speaks Italian.
  const char *argv[] = {"diff", "-q", "--", a.c_str(), b.c_str(), 0};
  platform::Reader r;
  ASSERT_TRUE(platform::spawn_reader(argv, false, &r));
  std::string out;
  char buf[256];
  while (fgets(buf, sizeof buf, r.out)) out += buf;
  platform::finish_reader(&r);
  ASSERT_NE(out.find("Solo in "), std::string::npos) << out;

  ASSERT_EQ(loads.load(a, b), 1);
  EXPECT_EQ(rows(), kTreeRows);
}

// A revision asked of a path that no working copy holds says so.
TEST_F(Load, NotAWorkingCopy) {
  std::string f = put("f", "a\n");
  scratch::make_dir(at("plain"));
  for (const std::string &path : {f, at("plain")}) {
    for (const char *rev : {":1.1", ":"}) {
      loads.alerts.clear();
      EXPECT_EQ(loads.load(path, rev), 0);
      EXPECT_EQ(loads.num_lines(), 0);
      EXPECT_EQ(loads.alerts, std::vector<std::string>{"Not a working copy: " + path});
    }
  }
}

// Each failure: its alert, 0, no rows.
class LoadFails : public Load {
protected:
  void expect_failure(const std::string &path, const std::string &path2, const std::string &alert) {
    loads.alerts.clear();
    EXPECT_EQ(loads.load(path, path2), 0);
    EXPECT_EQ(loads.num_lines(), 0);
    EXPECT_FALSE(loads.directory());
    EXPECT_EQ(loads.alerts, std::vector<std::string>{alert});
  }
  // A directory for PATH holding links to the named programs only.
  std::string programs(std::initializer_list<const char *> names) {
    std::string bin = at("bin");
    scratch::make_dir(bin);
    for (const char *n : names) {
      std::string found;
      EXPECT_TRUE(platform::find_program(n, &found));
      EXPECT_EQ(symlink(found.c_str(), (bin + "/" + n).c_str()), 0);
    }
    return bin;
  }
};

TEST_F(LoadFails, ProgramNotOnPath) {
  std::string l = put("l", "a\n"), r = put("r", "b\n");
  scratch::Env env;
  env.set("PATH", programs({"ls"}).c_str());
  expect_failure(l, r, "Diff command failed!\n\ndiff -u -- " + l + " " + r);
  // A command longer than 1023 characters is shown whole.
  std::string deep = dir;
  while (deep.size() < 1500) {
    deep += "/" + std::string(200, 'd');
    scratch::make_dir(deep);
  }
  scratch::write(deep + "/f", "c\n");
  expect_failure(l, (deep + "/f").c_str(),
                 "Diff command failed!\n\ndiff -u -- " + l + " " + deep + "/f");
}

TEST_F(LoadFails, RightHandFileMissingOrADirectory) {
  std::string l = put("l", "a\n");
  std::string missing = at("missing");
  expect_failure(l, missing.c_str(),
                 "Unable to open \"" + missing + "\":\n\nNo such file or directory");
  scratch::make_dir(at("d"));
  scratch::make_dir(at("d/l"));  // the namesake inside the right directory
  expect_failure(l, at("d").c_str(),
                 "Unable to open \"" + at("d/l") + "\":\n\nIs a directory");
}

// A directory joined with a base name is used whole, however long: a cut
// path would name another file (here a sibling that the cut name matches).
TEST_F(Load, LongComposedPathsAreNotCut) {
  std::string deep = dir;
  while (deep.size() < 1010) {
    deep += "/" + std::string(std::min<size_t>(200, 1010 - deep.size()), 'd');
    scratch::make_dir(deep);
  }
  std::string name = "a-name-of-thirty-characters-x";
  std::string file = put(name, "a\n");
  scratch::write(deep + "/" + name, "b\n");
  std::string cut = (deep + "/" + name).substr(0, 1023);
  scratch::write(cut, "wrong\n");
  EXPECT_EQ(loads.load(file, deep), 1);
  EXPECT_TRUE(loads.alerts.empty());
  ASSERT_EQ(loads.num_lines(), 1);
  EXPECT_STREQ(loads.line(0)->left_raw, "a\n");
  EXPECT_STREQ(loads.line(0)->right_raw, "b\n");
}

// Paths of 3000 bytes that end in '/': a directory is told from a file by
// our own test, whatever the length.
TEST_F(Load, PathsOfThreeThousandBytes) {
  std::string deep = dir;
  while (deep.size() < 2999) {
    deep += "/" + std::string(std::min<size_t>(200, 2999 - deep.size() - 1), 'p');
    scratch::make_dir(deep);
  }
  scratch::make_dir(at("b"));
  scratch::write(deep + "/x", "1\n");
  scratch::write(at("b/y"), "1\n");
  std::string slash = deep + "/";
  ASSERT_EQ(slash.size(), 3000u);
  ASSERT_EQ(loads.load(slash, at("b")), 1);
  EXPECT_TRUE(loads.directory());
  EXPECT_EQ(rows(), (Rows{".|.", "..|..", "x|~|*", "~|y|*"}));
  EXPECT_TRUE(loads.alerts.empty());

  // Not there at all: diff says so, and the right-hand file is shown.
  std::string missing = deep + "/no/";
  std::string f = put("f", "a\n");
  ASSERT_EQ(loads.load(missing, f), 1);
  EXPECT_FALSE(loads.directory());
  EXPECT_EQ(rows(), (Rows{"a$|a$"}));
  EXPECT_EQ(loads.alerts, std::vector<std::string>{"Diff command failed!\n\ndiff -u -- " + missing +
                                                    " " + f + "\n\ndiff: " + missing +
                                                    ": No such file or directory"});
}

// diff ends by a signal, or gives up on a pair inside two directories: its
// command and its own error lines in an alert, then what it did write.
TEST_F(LoadFails, DiffThatDiesOrGivesUp) {
  std::string bin = programs({"ls"});
  scratch::write(bin + "/diff", "#!/bin/sh\necho 'diff: one' >&2\necho 'diff: two' >&2\nkill -KILL $$\n");
  chmod((bin + "/diff").c_str(), 0755);
  std::string l = put("l", "a\n"), r = put("r", "b\n");
  {
    scratch::Env env;
    env.set("PATH", bin.c_str());
    ASSERT_EQ(loads.load(l, r), 1);
    EXPECT_EQ(rows(), (Rows{"b$|b$"}));
    EXPECT_EQ(loads.alerts, std::vector<std::string>{"Diff command failed!\n\ndiff -u -- " + l +
                                                      " " + r + "\n\ndiff: one\ndiff: two"});
  }
  // Two directories: a pair that diff cannot compare (a dangling link on
  // one side), or that no diff is there to compare, is not known to be
  // alike and is marked; the view still opens.
  loads.alerts.clear();
  std::string a = at("a"), b = at("b");
  scratch::make_dir(a);
  scratch::make_dir(b);
  put("a/f", "x\n");
  put("b/f", "y\n");
  put("a/same", "s\n");
  put("b/same", "s\n");
  ASSERT_EQ(symlink("nowhere", (a + "/g").c_str()), 0);
  put("b/g", "z\n");
  ASSERT_EQ(loads.load(a, b), 1);
  EXPECT_EQ(rows(), (Rows{".|.", "..|..", "f|f|*", "g|g|*", "same|same"}));
  unlink((bin + "/diff").c_str());
  scratch::Env env;
  env.set("PATH", bin.c_str());
  ASSERT_EQ(loads.load(a, b), 1);
  EXPECT_EQ(rows(), (Rows{".|.", "..|..", "f|f|*", "g|g|*", "same|same"}));
  EXPECT_TRUE(loads.alerts.empty());
}

// diff killed by a signal while it compares a file with the empty side:
// its alert, whichever side is empty, and then what it did receive, the
// right-hand side (a file, or nothing); never an empty view said nothing of.
TEST_F(LoadFails, DiffKilledBesideTheEmptySide) {
  std::string bin = programs({});
  scratch::write(bin + "/diff", "#!/bin/sh\necho 'diff: killed' >&2\nkill -KILL $$\n");
  chmod((bin + "/diff").c_str(), 0755);
  std::string f = put("f", "a\nb\n");
  scratch::Env env;
  env.set("PATH", bin.c_str());
  struct {
    std::string left, right;
    Rows rows;
  } cases[] = {
    {"/dev/null", f, {"a$|a$", "b$|b$"}},
    {f, "/dev/null", {}},
  };
  for (const auto &c : cases) {
    loads.alerts.clear();
    EXPECT_EQ(loads.load(c.left, c.right), 1) << c.left;
    EXPECT_EQ(rows(), c.rows) << c.left;
    EXPECT_EQ(loads.alerts, std::vector<std::string>{"Diff command failed!\n\ndiff -u -- " + c.left +
                                                     " " + c.right + "\n\ndiff: killed"});
  }
}

} // namespace
