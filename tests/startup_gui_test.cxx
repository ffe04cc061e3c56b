// The command line as one table: text answers come from the real program
// run without a display (so none of them may touch the toolkit); window
// cases run the program's main() in this process, with an event loop that
// reads the two path fields instead of waiting for the user.
#include <fcntl.h>
#include <getopt.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "UImain.h"
#include "search.h"
#include "support/hooks.h"
#include "uihooks.h"

#define main trevalo_main
#include "main.cxx"
#undef main

extern char **environ;

namespace {

const char kUsage[] =
  " Trevalo is a recursive diff frontend\n"
  " Searches in project or library directory for file\n"
  " having the same name and compare them using diff\n"
  " Usage: trevalo [OPTIONS] [PATH1] [PATH2]\n"
  "  -h  --help     Display this usage information.\n"
  "  -V  --version  Display version informations.\n"
  " Optional PATHs are written in file selection field.\n"
  " Free software under the GNU General Public License, version 2 or later.\n"
  " Latest version: https://trevalo.example.org/\n";
const char kVersionLine[] = "trevalo 1.6 by the Trevalo developers\n";

struct Outcome {
  std::string out, err;
  int status = -1;
};

std::string slurp(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs the program with args and no display, stdout to out_path (a
// temporary file when empty); kills it if it is still running after a
// minute, which only a program that waits for events would be.
Outcome run_program(const std::vector<std::string> &args, std::string out_path = "") {
  Outcome o;
  const char *binary = getenv("TREVALO_BINARY");
  EXPECT_NE(binary, nullptr) << "TREVALO_BINARY names the program";
  if (!binary) return o;
  char dir[] = "/tmp/startup_test.XXXXXX";
  if (!mkdtemp(dir)) return o;
  std::string err_path = std::string(dir) + "/err";
  bool own_out = out_path.empty();
  if (own_out) out_path = std::string(dir) + "/out";

  std::vector<std::string> store = {binary};
  store.insert(store.end(), args.begin(), args.end());
  std::vector<char *> argv;
  for (std::string &s : store) argv.push_back(&s[0]);
  argv.push_back(nullptr);
  std::vector<std::string> env_store = {"LC_ALL=C"};
  for (char **e = environ; *e; ++e)
    if (strncmp(*e, "DISPLAY=", 8) && strncmp(*e, "LC_ALL=", 7)) env_store.push_back(*e);
  std::vector<char *> env;
  for (std::string &s : env_store) env.push_back(&s[0]);
  env.push_back(nullptr);

  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&fa, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid;
  int rc = posix_spawn(&pid, binary, &fa, nullptr, argv.data(), env.data());
  posix_spawn_file_actions_destroy(&fa);
  EXPECT_EQ(rc, 0) << strerror(rc);
  if (rc == 0) {
    int st = 0;
    pid_t done = 0;
    for (int tick = 0; tick < 600 && (done = waitpid(pid, &st, WNOHANG)) == 0; ++tick) usleep(100000);
    if (done == 0) {
      ADD_FAILURE() << "the program did not end";
      kill(pid, SIGKILL);
      waitpid(pid, &st, 0);
    } else if (WIFEXITED(st)) {
      o.status = WEXITSTATUS(st);
    }
  }
  if (own_out) o.out = slurp(out_path);
  o.err = slurp(err_path);
  unlink(err_path.c_str());
  if (own_out) unlink(out_path.c_str());
  rmdir(dir);
  return o;
}

// What the stand-in event loop saw.
struct Seen {
  int runs = 0;
  bool shown = false;
  std::string first, second;
} seen;

int look_at_window() {
  ++seen.runs;
  seen.shown = UI && UI->window && UI->window->shown();
  if (seen.shown) {
    seen.first = UI->finput->value();
    seen.second = UI->foutput->value();
  }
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
  if (UI) {
    delete UI->window;
    delete UI;
    UI = nullptr;
  }
  return o;
}

struct Case {
  std::vector<std::string> args;
  const char *out;       // standard output, exactly
  bool err;              // standard error has text
  int status;
  bool window;           // the main window opens
  std::string first, second;  // then: the two path fields
};

std::string describe(const std::vector<std::string> &args) {
  std::string s = "trevalo";
  for (const std::string &a : args) s += " '" + (a.size() > 40 ? a.substr(0, 40) + "..." : a) + "'";
  return s;
}

TEST(CommandLine, Table) {
  const char *binary = getenv("TREVALO_BINARY");
  ASSERT_NE(binary, nullptr) << "TREVALO_BINARY names the program";
  const std::string a2047(2047, 'a'), b2048(2048, 'b'), c3000(3000, 'c');
  const Case cases[] = {
    // The window, with up to two paths copied as they are.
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
    {{a2047, b2048}, "", false, 0, true, a2047, b2048.substr(0, 2047)},
    {{c3000}, "", false, 0, true, c3000.substr(0, 2047), ""},
    // Text answers: the first help, version or unknown option decides.
    {{"-h"}, kUsage, false, 0, false, "", ""},
    {{"--help"}, kUsage, false, 0, false, "", ""},
    {{"--he"}, kUsage, false, 0, false, "", ""},
    {{"/one", "-h"}, kUsage, false, 0, false, "", ""},
    {{"/one", "/two", "--help"}, kUsage, false, 0, false, "", ""},
    {{"-hV"}, kUsage, false, 0, false, "", ""},
    {{"-h", "-x"}, kUsage, false, 0, false, "", ""},
    {{"-V"}, kVersionLine, false, 0, false, "", ""},
    {{"--version"}, kVersionLine, false, 0, false, "", ""},
    {{"--vers"}, kVersionLine, false, 0, false, "", ""},
    {{"--v"}, kVersionLine, false, 0, false, "", ""},
    {{"-Vh"}, kVersionLine, false, 0, false, "", ""},
    {{"/one", "-V", "-x"}, kVersionLine, false, 0, false, "", ""},
    {{"-x"}, kUsage, true, 1, false, "", ""},
    {{"-x", "-h"}, kUsage, true, 1, false, "", ""},
    {{"--bogus"}, kUsage, true, 1, false, "", ""},
    {{"/one", "--help=yes"}, kUsage, true, 1, false, "", ""},
    {{"--version=2"}, kUsage, true, 1, false, "", ""},
    {{"-display", ":0"}, kUsage, true, 1, false, "", ""},
    {{"-geometry", "10x10"}, kUsage, true, 1, false, "", ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(describe(c.args));
    Outcome o = c.window ? run_main(c.args) : run_program(c.args);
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
      EXPECT_TRUE(seen.shown);
      EXPECT_EQ(seen.first, c.first);
      EXPECT_EQ(seen.second, c.second);
    }
  }
}

TEST(CommandLine, AnAnswerThatCannotBeWrittenFails) {
  for (const char *option : {"--help", "--version"}) {
    SCOPED_TRACE(option);
    Outcome o = run_program({option}, "/dev/full");
    EXPECT_EQ(o.status, 1);
  }
}

}  // namespace
