// SPDX-License-Identifier: GPL-2.0-or-later
// Test helpers for work on the file system.
#include "support/scratch.h"

#include <errno.h>
#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

#include "platform/process.h"

namespace scratch {

// Gives tests throwaway directories, files, child commands and temporary changes to process state.
// Helpers that make or write things throw on failure, while run() reports it as a status. The
// working directory and the environment belong to the whole process, so run() with a cwd and the
// Env and Cwd guards change them for every thread until they are put back.
std::string make_dir() {
  const char *tmp = getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/trevalo-test.XXXXXX";
  if (!mkdtemp(&pattern[0])) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

namespace {
// Returns 0 even when an entry stays, since any other value would stop the nftw walk.
int remove_entry(const char *path, const struct stat *, int, struct FTW *) {
  remove(path);  // what cannot go stays behind in TMPDIR
  return 0;
}
}

void remove_tree(const std::string &path) {
  // FTW_DEPTH visits a directory after its contents, so it is empty when remove() reaches it;
  // FTW_PHYS removes a symbolic link itself and leaves its target alone.
  if (!path.empty()) nftw(path.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
}

void write(const std::string &path, const std::string &text) {
  FILE *f = fopen(path.c_str(), "wb");
  if (!f) throw std::runtime_error("cannot write " + path);
  fwrite(text.data(), 1, text.size(), f);
  fclose(f);
}

void make_dir(const std::string &path) {
  if (mkdir(path.c_str(), 0755) != 0) throw std::runtime_error("cannot make " + path);
}

int run(const std::vector<std::string> &argv, const std::string &cwd) {
  std::vector<const char *> args;
  for (const std::string &a : argv) args.push_back(a.c_str());
  args.push_back(0);
  std::string here;
  if (!cwd.empty()) {
    char buf[4096];
    if (!getcwd(buf, sizeof buf) || chdir(cwd.c_str()) != 0) return -1;
    here = buf;
  }
  pid_t pid = platform::spawn_quiet(args.data());
  int status = pid < 0 ? -1 : platform::wait_exit(pid);
  // Failing to get back gives -1 even if the command succeeded.
  if (!here.empty() && chdir(here.c_str()) != 0) return -1;
  return status;
}

std::string output(const std::vector<std::string> &argv, const std::string &cwd, int *status) {
  std::vector<const char *> args;
  for (const std::string &a : argv) args.push_back(a.c_str());
  args.push_back(nullptr);
  platform::ReaderSetup setup;
  setup.c_locale = true;
  setup.dir = cwd.empty() ? nullptr : cwd.c_str();
  platform::Reader r;
  // A failed start returns "" and leaves *status untouched, so callers should set it beforehand.
  if (!platform::spawn_reader(args.data(), setup, &r)) return "";
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, r.out)) > 0) out.append(buf, n);
  int st = platform::finish_reader(&r);
  if (status) *status = st;
  return out;
}

// Empty pieces between separators are kept: "a,,b," gives "a", "" and "b", and an empty s gives
// none.
std::vector<std::string> split(const std::string &s, char sep) {
  std::vector<std::string> v;
  for (size_t pos = 0; pos < s.size();) {
    size_t end = s.find(sep, pos);
    if (end == std::string::npos) end = s.size();
    v.push_back(s.substr(pos, end - pos));
    pos = end + 1;
  }
  return v;
}

bool no_children() {
  int status;
  // A running child makes waitpid return 0 and a finished one its pid, both false here. The
  // finished one is reaped by this check, so a second call can answer true.
  return waitpid(-1, &status, WNOHANG) == -1 && errno == ECHILD;
}

void Env::set(const char *name, const char *value) {
  const char *old = getenv(name);
  // The bool tells a variable that was unset from one set to an empty value.
  saved_.push_back({name, {old != 0, old ? old : ""}});
  if (value) setenv(name, value, 1);
  else unsetenv(name);
}

Env::~Env() {
  // Newest first, so a name set twice ends with the value it had before the first set().
  for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
    if (it->second.first) setenv(it->first.c_str(), it->second.second.c_str(), 1);
    else unsetenv(it->first.c_str());
  }
}

Cwd::Cwd(const std::string &dir) {
  char buf[4096];
  if (getcwd(buf, sizeof buf)) old_ = buf;
  if (chdir(dir.c_str()) != 0) throw std::runtime_error("cannot enter " + dir);
}

Cwd::~Cwd() {
  if (!old_.empty() && chdir(old_.c_str()) != 0) perror("chdir");
}

bool git_commit(const std::string &repo, const std::string &home) {
  Env env;
  env.set("HOME", home.c_str());
  env.set("GIT_CONFIG_NOSYSTEM", "1");
  return run({"git", "init", "-q"}, repo) == 0 && run({"git", "add", "-A"}, repo) == 0 &&
         run({"git", "-c", "user.name=t", "-c", "user.email=t@e", "commit", "-qm", "c"}, repo) == 0;
}

} // namespace scratch
