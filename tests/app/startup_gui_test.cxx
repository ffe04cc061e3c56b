// SPDX-License-Identifier: GPL-2.0-or-later
// The command line as one table: text answers come from the real program
// run without a display (so none of them may touch the toolkit); window
// cases run the program's main() in this process, with an event loop that
// reads the window's fields, switches and result list instead of waiting
// for the user.  Then the report against the window on the same trees.
#include <getopt.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "viewer/UIdiff.h"
#include "app/UImain.h"
#include "app/opendiff.h"
#include "app/windowsearch.h"
#include "search/search.h"
#include "support/hooks.h"
#include "support/program.h"
#include "support/trees.h"
#include "support/window.h"
#include "toolkit/uihooks.h"

#define main trevalo_main
#include "../../src/main.cxx"
#undef main

namespace {

using program::Outcome;

const char kUsage[] =
  " Trevalo is a recursive diff frontend\n"
  " Searches in project or library directory for file\n"
  " having the same name and compare them using diff\n"
  " Usage: trevalo [OPTIONS] [PATH1] [PATH2]\n"
  "  -h  --help     Display this usage information.\n"
  "  -V  --version  Display version informations.\n"
  "      --library      Library mode: each file looked up by name (default).\n"
  "      --project      Project mode: the same name at the same path.\n"
  "      --files        Files mode: the diff window of the two paths.\n"
  "      --filter=TEXT  The text of the filter field.\n"
  "      --all          List identical copies and files without a copy too.\n"
  "      --ignore-case  Compare names without regard to case.\n"
  "      --no-subdirs   Walk no subdirectories of either path.\n"
  "      --by-content   Library mode: also pair files of equal bytes, any name.\n"
  "      --run          Press the run button as the window shows.\n"
  "      --print        Print the result, no window; exit status as diff's.\n"
  "      --compare      Open only the diff window of the two paths.\n"
  "      --ignore-space-change  Ignore changes in the amount of white space.\n"
  "      --ignore-all-space     Ignore all white space.\n"
  "      --ignore-blank-lines   Ignore changes whose lines are all blank.\n"
  "      --strip-trailing-cr    Strip a trailing carriage return on input.\n"
  " Optional PATHs are written in file selection field.\n"
  " Free software under the GNU General Public License, version 2 or later.\n"
  " Latest version: https://trevalo.example.org/\n";
const char kVersionLine[] = "trevalo " TREVALO_VERSION " by the Trevalo developers\n";

// What the stand-in event loop saw.
struct Seen {
  int runs = 0;
  bool shown = false;          // the main window is on the screen
  std::string first, second;   // its path fields
  std::string settings;        // its mode, filter and switches, as switches() writes them
  std::vector<std::string> lines;  // its result list
  std::string diff;            // the title of the diff window shown, or ""
} seen;

// The pressed mode button and the labels it gave, the filter and the boxes.
std::string switches() {
  std::string mode;
  Fl_Group *modes = UI->bProject->parent();
  for (int i = 0; i < modes->children(); i++)
    if (static_cast<Fl_Button *>(modes->child(i))->value()) mode += modes->child(i)->label();
  return mode + " [" + UI->gDir1->label() + "|" + UI->gDir2->label() + "|" + UI->bRun->label() +
         "] filter=" + UI->iFilter->value() + " only=" + std::to_string(UI->cOnlyDiff->value()) +
         " nocase=" + std::to_string(UI->cNoCase->value()) + " sub=" +
         std::to_string(UI->cSubdir1->value()) + std::to_string(UI->cSubdir2->value());
}

int look_at_window() {
  ++seen.runs;
  seen.shown = UI && UI->window && UI->window->shown();
  if (UI && UI->window) {
    seen.first = UI->finput->value();
    seen.second = UI->foutput->value();
    seen.settings = switches();
    seen.lines = trees::list_lines();
  }
  seen.diff = wDiff && wDiff->shown() ? wDiff->label() : "";
  return 7;  // whatever the loop reports, main returns 0
}

Outcome run_main(const std::vector<std::string> &args) {
  std::vector<std::string> store = {"trevalo"};
  store.insert(store.end(), args.begin(), args.end());
  std::vector<char *> argv;
  for (std::string &s : store) argv.push_back(&s[0]);
  argv.push_back(nullptr);
  seen = Seen();
  hooks::install();
  uihooks.run = look_at_window;
  optind = 0;  // a fresh parse, as in a new process
  Outcome o;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  o.status = trevalo_main(int(argv.size()) - 1, argv.data());
  o.err = testing::internal::GetCapturedStderr();
  o.out = testing::internal::GetCapturedStdout();
  hooks::restore();
  if (wDiff) {
    wDiff->hide();
    delete wDiff;
    wDiff = nullptr;
  }
  if (UI) {
    delete UI->window;
    delete UI;
    UI = nullptr;
  }
  return o;
}

// The mode, filter and switches of a window started without settings.
const char kStartSettings[] =
  "LIBRERIA [PROGETTO|LIBRERIA|Cerca] filter= only=1 nocase=0 sub=11";

struct Case {
  std::vector<std::string> args;  // "{A}" and "{B}" stand for the two fixture trees
  const char *out;       // standard output, exactly
  bool err;              // standard error has text
  int status;
  bool window;           // main() reaches its event loop (run in this process)
  std::string first, second;  // then: the two path fields
  std::string settings = kStartSettings;  // the mode, filter and switches
  std::vector<std::string> lines = {};    // the result list, sorted
  bool shown = true;     // the main window is on the screen
  std::string diff = ""; // the title of the diff window on the screen
};

// text with every "{A}" and "{B}" replaced by the fixture trees.
std::string expand(std::string text, const trees::TempDir &a, const trees::TempDir &b) {
  for (const auto &token : {std::make_pair("{A}", &a), std::make_pair("{B}", &b)})
    for (size_t at; (at = text.find(token.first)) != std::string::npos;)
      text.replace(at, 3, token.second->path());
  return text;
}

std::vector<std::string> expand(std::vector<std::string> args, const trees::TempDir &a,
                                const trees::TempDir &b) {
  for (std::string &arg : args) arg = expand(arg, a, b);
  return args;
}

using trees::sorted;

std::string describe(const std::vector<std::string> &args) {
  std::string s = "trevalo";
  for (const std::string &a : args) s += " '" + (a.size() > 40 ? a.substr(0, 40) + "..." : a) + "'";
  return s;
}

// Two small trees: a differing copy in another directory, an identical one,
// one that matches only without regard to case, and a file without copies.
void build_fixture(const trees::TempDir &a, const trees::TempDir &b) {
  a.build({"sub/a.c=1\n", "b.h=1\n", "same.txt=s\n", "Doc.TXT=d\n"});
  b.build({"x/a.c=2\n", "same.txt=s\n", "doc.txt=d\n"});
}

TEST(CommandLine, Table) {
  const char *binary = getenv("TREVALO_BINARY");
  ASSERT_NE(binary, nullptr) << "TREVALO_BINARY names the program";
  trees::TempDir a, b;
  build_fixture(a, b);
  const std::string a2047(2047, 'a'), b2048(2048, 'b'), c3000(3000, 'c'), d40000(40000, 'd');
  const char *files = "FILES/DIRS [FILE-1|FILE-2|Mostra le differenze] filter= only=1 nocase=0 sub=11";
  const std::string differs = "@B3PROG/sub/a.c differente da LIBR/x/a.c";
  const Case cases[] = {
    // The window, with up to two paths copied as they are, however long.
    {{}, "", false, 0, true, "", ""},
    {{"/one"}, "", false, 0, true, "/one", ""},
    {{"/one", "/two"}, "", false, 0, true, "/one", "/two"},
    {{"/one", "/two", "/three"}, "", false, 0, true, "/one", "/two"},
    {{"", "/two"}, "", false, 0, true, "", "/two"},
    {{"/one", ""}, "", false, 0, true, "/one", ""},
    {{"--", "-x"}, "", false, 0, true, "-x", ""},
    {{"--", "-h", "--version"}, "", false, 0, true, "-h", "--version"},
    {{"/one", "--", "-V"}, "", false, 0, true, "/one", "-V"},
    {{"-"}, "", false, 0, true, "-", ""},
    {{"100%", "%s%n%d%%%x"}, "", false, 0, true, "100%", "%s%n%d%%%x"},
    {{"dir with blanks/", "\xe0\xe8 \\n"}, "", false, 0, true, "dir with blanks/", "\xe0\xe8 \\n"},
    {{a2047, b2048}, "", false, 0, true, a2047, b2048},
    {{c3000}, "", false, 0, true, c3000, ""},
    {{"--all", d40000, c3000}, "", false, 0, true, d40000, c3000,
     "LIBRERIA [PROGETTO|LIBRERIA|Cerca] filter= only=0 nocase=0 sub=11"},
    // The settings at start, in any order and as unique prefixes.
    {{"--project", "--filter=.c", "--all", "/one", "--ignore-case", "--no-subdirs"}, "", false, 0,
     true, "/one", "", "PROGETTO [PROGETTO-1|PROGETTO-2|Cerca] filter=.c only=0 nocase=1 sub=00"},
    {{"--files", "/one", "/two"}, "", false, 0, true, "/one", "/two", files},
    {{"--files", "--project", "--lib"}, "", false, 0, true, "", "",
     kStartSettings},
    {{"--filt=-old -.bak", "--no", "--ignore-c", "--a"}, "", false, 0, true, "", "",
     "LIBRERIA [PROGETTO|LIBRERIA|Cerca] filter=-old -.bak only=0 nocase=1 sub=00"},
    {{"--filter=.c", "--filter="}, "", false, 0, true, "", "", kStartSettings},
    // --run: the search's list, or the diff window in files mode, at start.
    {{"--run", "{A}", "{B}"}, "", false, 0, true, "{A}", "{B}", kStartSettings, {differs}},
    {{"--all", "--ignore-case", "--r", "{A}", "{B}"}, "", false, 0, true, "{A}", "{B}",
     "LIBRERIA [PROGETTO|LIBRERIA|Cerca] filter= only=0 nocase=1 sub=11",
     {differs, "@B50PROG/b.h non presente", "PROG/Doc.TXT copia di LIBR/doc.txt",
      "PROG/same.txt copia di LIBR/same.txt"}},
    // By content the window's search finds Doc.TXT under another name too;
    // the form stays as it was.
    {{"--run", "--by-content", "--all", "{A}", "{B}"}, "", false, 0, true, "{A}", "{B}",
     "LIBRERIA [PROGETTO|LIBRERIA|Cerca] filter= only=0 nocase=0 sub=11",
     {differs, "@B50PROG/b.h non presente", "PROG/Doc.TXT copia di LIBR/doc.txt",
      "PROG/same.txt copia di LIBR/same.txt"}},
    {{"--run", "--project", "--all", "{A}", "{B}"}, "", false, 0, true, "{A}", "{B}",
     "PROGETTO [PROGETTO-1|PROGETTO-2|Cerca] filter= only=0 nocase=0 sub=11",
     {"@B50PROG-1/Doc.TXT non presente", "@B50PROG-1/b.h non presente",
      "@B50PROG-1/sub/a.c non presente", "PROG-1/same.txt copia di PROG-2/same.txt"}},
    {{"--run", "--files", "{A}/sub/a.c", "{B}/x/a.c"}, "", false, 0, true, "{A}/sub/a.c",
     "{B}/x/a.c", files, {}, true, "FILE-1 -vs- FILE-2"},
    // --compare: the diff window alone, whatever the mode asked for, titled
    // with the two paths as given, control characters escaped.
    {{"--compare", "--project", "{A}/sub/a.c", "{B}/x/a.c"}, "", false, 0, true, "{A}/sub/a.c",
     "{B}/x/a.c", files, {}, false, "{A}/sub/a.c -vs- {B}/x/a.c"},
    {{"--compare", "{A}/./sub/", "/dev/null"}, "", false, 0, true, "{A}/./sub/", "/dev/null",
     files, {}, false, "{A}/./sub/ -vs- /dev/null"},
    // Text answers: the first help, version or unknown option decides.
    {{"-h"}, kUsage, false, 0, false, "", ""},
    {{"--help"}, kUsage, false, 0, false, "", ""},
    {{"--he"}, kUsage, false, 0, false, "", ""},
    {{"/one", "-h"}, kUsage, false, 0, false, "", ""},
    {{"/one", "/two", "--help"}, kUsage, false, 0, false, "", ""},
    {{"-hV"}, kUsage, false, 0, false, "", ""},
    {{"-h", "-x"}, kUsage, false, 0, false, "", ""},
    {{"--print", "--h", "{A}", "{B}"}, kUsage, false, 0, false, "", ""},
    {{"-V"}, kVersionLine, false, 0, false, "", ""},
    {{"--version"}, kVersionLine, false, 0, false, "", ""},
    {{"--vers"}, kVersionLine, false, 0, false, "", ""},
    {{"--v"}, kVersionLine, false, 0, false, "", ""},
    {{"-Vh"}, kVersionLine, false, 0, false, "", ""},
    {{"/one", "-V", "-x"}, kVersionLine, false, 0, false, "", ""},
    {{"--compare", "--run", "-V", "/one", "/two"}, kVersionLine, false, 0, false, "", ""},
    {{"-x"}, kUsage, true, 1, false, "", ""},
    {{"-x", "-h"}, kUsage, true, 1, false, "", ""},
    {{"--bogus"}, kUsage, true, 1, false, "", ""},
    {{"/one", "--help=yes"}, kUsage, true, 1, false, "", ""},
    {{"--version=2"}, kUsage, true, 1, false, "", ""},
    {{"-display", ":0"}, kUsage, true, 1, false, "", ""},
    {{"-geometry", "10x10"}, kUsage, true, 1, false, "", ""},
    {{"--filter", ".c", "{A}", "{B}"}, kUsage, true, 1, false, "", ""},
    {{"--fi"}, kUsage, true, 1, false, "", ""},
    {{"--ig"}, kUsage, true, 1, false, "", ""},  // --ignore-case or one of diff's options
    {{"--p", "{A}", "{B}"}, kUsage, true, 1, false, "", ""},
    {{"-r", "{A}", "{B}"}, kUsage, true, 1, false, "", ""},
    {{"-x", "--", "--print", "{A}"}, kUsage, true, 1, false, "", ""},  // a path after "--"
    // With --print anywhere among the options a wrong one is a script's
    // trouble instead: the warning, status 2 and no usage text.
    {{"--print", "-x", "{A}", "{B}"}, "", true, 2, false, "", ""},
    {{"-x", "--print", "{A}", "{B}"}, "", true, 2, false, "", ""},
    {{"--bogus", "{A}", "{B}", "--pri"}, "", true, 2, false, "", ""},
    {{"--print", "--filter", ".c", "{A}", "{B}"}, "", true, 2, false, "", ""},
    {{"--print", "--help=yes", "{A}", "{B}"}, "", true, 2, false, "", ""},
    {{"--print=yes", "{A}", "{B}"}, "", true, 2, false, "", ""},
  };
  for (const Case &c : cases) {
    std::vector<std::string> args = expand(c.args, a, b);
    SCOPED_TRACE(describe(args));
    Outcome o = c.window ? run_main(args) : program::run(args);
    EXPECT_EQ(o.out, c.out);
    EXPECT_EQ(o.status, c.status);
    if (c.err) {
      // The option parser's own warning, which names the program.
      EXPECT_EQ(o.err.rfind(std::string(binary) + ": ", 0), 0u) << o.err;
    } else {
      EXPECT_EQ(o.err, "");
    }
    if (c.window) {
      EXPECT_EQ(seen.runs, 1);
      EXPECT_EQ(seen.shown, c.shown);
      EXPECT_EQ(seen.first, expand(c.first, a, b));
      EXPECT_EQ(seen.second, expand(c.second, a, b));
      EXPECT_EQ(seen.settings, c.settings);
      EXPECT_EQ(sorted(seen.lines), sorted(c.lines));
      EXPECT_EQ(seen.diff, expand(c.diff, a, b));
      EXPECT_TRUE(hooks::alerts.empty()) << hooks::alerts[0];
    }
  }
}

// --help: the seven lines of old in their order, and between the -V line
// and the paths line one line for each long option, which the manual page
// and the README describe too.
TEST(CommandLine, HelpNamesEveryLongOptionOnceAndSoDoTheDocuments) {
  Outcome o = program::run({"--help"});
  std::vector<std::string> lines, old;
  for (std::istringstream in(o.out); !in.eof();) {
    std::string line;
    if (std::getline(in, line)) lines.push_back(line);
  }
  for (std::istringstream in(kUsage); !in.eof();) {
    std::string line;
    if (std::getline(in, line) && line.rfind("      --", 0) != 0) old.push_back(line);
  }
  ASSERT_EQ(old.size(), 9u);
  auto paths = std::find(lines.begin(), lines.end(), old[6]);
  ASSERT_NE(paths, lines.end());
  ASSERT_GE(paths - lines.begin(), 6);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 6),
            std::vector<std::string>(old.begin(), old.begin() + 6));
  EXPECT_EQ(std::vector<std::string>(paths, lines.end()),
            std::vector<std::string>(old.begin() + 6, old.end()));
  std::vector<std::string> listed;
  for (auto l = lines.begin() + 6; l != paths; ++l) {
    ASSERT_EQ(l->rfind("      --", 0), 0u) << *l;
    listed.push_back(l->substr(8, l->find_first_of(" =", 8) - 8));
    EXPECT_GT(l->find_first_not_of(' ', l->find(' ', 8)), l->find(' ', 8) + 1) << "a few words: " << *l;
  }
  std::vector<std::string> options;
  for (const option *opt = long_options; opt->name; opt++)
    if (opt->val != 'h' && opt->val != 'V') options.push_back(opt->name);
  EXPECT_EQ(sorted(listed), sorted(options));
  const char *source = getenv("TREVALO_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  std::string readme = trees::slurp(std::string(source) + "/README.md");
  std::string man = trees::slurp(std::string(source) + "/packaging/trevalo.1");
  for (const std::string &name : options) {
    std::string escaped;
    for (char ch : name) escaped += ch == '-' ? std::string("\\-") : std::string(1, ch);
    EXPECT_NE(readme.find("`--" + name), std::string::npos) << name << " in README.md";
    EXPECT_NE(man.find("\\-\\-" + escaped), std::string::npos) << name << " in trevalo.1";
  }
}

TEST(CommandLine, AnAnswerThatCannotBeWrittenFails) {
  for (const char *option : {"--help", "--version"}) {
    SCOPED_TRACE(option);
    program::Options to_full;
    to_full.out_path = "/dev/full";
    Outcome o = program::run({option}, to_full);
    EXPECT_EQ(o.status, 1);
  }
}

// The list line as the report prints it: behind its colour code.
std::string plain(const std::string &line) {
  if (line.rfind("@B", 0) != 0) return line;
  return line.substr(line.find_first_not_of("0123456789", 2));
}

// The report and the window, given the same settings on the same trees,
// give the same lines in the same order, and the report's status says
// whether the list holds a yellow line, or in project mode a grey one.
TEST(CommandLine, TheReportListsWhatTheWindowLists) {
  trees::TempDir a, b;
  build_fixture(a, b);
  b.build({"deep/er/b.h=2\n", "sub/a.c=1\n", "sub/old/same.txt=s\n", "ws.txt=a  b\r\n"});
  a.build({"ws.txt=a b\n"});
  const std::vector<std::vector<std::string> > settings = {
    {},
    {"--all"},
    {"--all", "--ignore-case"},
    {"--project", "--all"},
    {"--filter=.c .h", "--all"},
    {"--filter=-old", "--all", "--ignore-case"},
    {"--no-subdirs", "--all"},
    {"--filter=same"},
    {"--all", "--ignore-space-change"},
    {"--ignore-space-change", "--strip-trailing-cr"},
    {"--by-content", "--all"},
    {"--by-content", "--all", "--ignore-case", "--filter=.c .h"},
    {"--by-content", "--all", "--ignore-space-change", "--no-subdirs"},
    {"--by-content", "--ignore-space-change"},
  };
  for (const std::vector<std::string> &s : settings) {
    std::vector<std::string> args = s;
    args.insert(args.end(), {a.path(), b.path()});
    SCOPED_TRACE(describe(args));
    std::vector<std::string> window_args = args;
    window_args.insert(window_args.begin(), "--run");
    run_main(window_args);
    std::string expected;
    bool yellow = false;
    bool project = std::find(s.begin(), s.end(), "--project") != s.end();
    for (const std::string &line : seen.lines) {
      expected += plain(line) + "\n";
      yellow = yellow || line.rfind("@B3", 0) == 0 || (project && line.rfind("@B50", 0) == 0);
    }
    args.insert(args.begin(), "--print");
    Outcome o = program::run(args);
    EXPECT_EQ(o.out, expected);
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(o.status, yellow ? 1 : 0);
  }
}

// diff's options reach the window's search and its diff window.
TEST(CommandLine, TheWindowSearchesAndShowsWithDiffsOptions) {
  trees::TempDir a, b;
  a.build({"ws.txt=a b\n"});
  b.build({"ws.txt=a  b\n"});
  run_main({"--run", "--all", a.path(), b.path()});
  EXPECT_EQ(seen.lines, std::vector<std::string>{"@B3PROG/ws.txt differente da LIBR/ws.txt"});
  run_main({"--run", "--all", "--ignore-space-change", a.path(), b.path()});
  EXPECT_EQ(seen.lines, std::vector<std::string>{"PROG/ws.txt copia di LIBR/ws.txt"});
  std::string l = a.path() + "/ws.txt", r = b.path() + "/ws.txt";
  run_main({"--run", "--files", "--ignore-all-space", l, r});
  EXPECT_EQ(seen.diff, "FILE-1 -vs- FILE-2 [ignoring whitespace]");
  run_main({"--compare", "--ignore-blank-lines", l, r});
  EXPECT_EQ(seen.diff, l + " -vs- " + r);
  run_main({"--compare", "--ignore-all-space", l, r});
  EXPECT_EQ(seen.diff, l + " -vs- " + r + " [ignoring whitespace]");
}

}  // namespace
