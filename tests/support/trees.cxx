// SPDX-License-Identifier: GPL-2.0-or-later
// Test trees, the logging fake diff and the table dump.
#include "support/trees.h"

#include "support/scratch.h"
#include "support/searchlog.h"

#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "platform/process.h"
#include "search/FileInfo.h"
#include "search/search.h"
#include "search/searchprogress.h"

namespace trees {

// Directories still to remove, with the process that made them: a death
// test's child ends with exit(), which runs no destructors of the stack,
// and must not remove what its parent made either.
static std::vector<std::pair<pid_t, std::string> > *living = 0;

// Takes care of directories whose destructor never ran; a TempDir that was destroyed has already
// taken its entry off the list.
static void remove_living() {
  for (const auto &l : *living)
    if (l.first == getpid()) scratch::remove_tree(l.second);
}

TempDir::TempDir() : path_(scratch::make_dir()) {
  if (!living) {
    // Never deleted, so the list is still there when the exit handler reads it. The handler is
    // registered once, together with the list.
    living = new std::vector<std::pair<pid_t, std::string> >;
    atexit(remove_living);
  }
  living->push_back({getpid(), path_});
}

TempDir::~TempDir() {
  scratch::remove_tree(path_);
  // After an erase the next entry moves into slot i, so i steps back to look at that slot again.
  // At i = 0 it wraps round, and the loop's increment brings it back to 0.
  for (size_t i = 0; i < living->size(); i++)
    if ((*living)[i].second == path_) living->erase(living->begin() + i--);
}

void make_parents(const std::string &path) {
  // The search starts at 1 so that the leading slash of an absolute path gives no empty name:
  // "/t/a/b" makes "/t" and then "/t/a". The result of mkdir is ignored because the upper
  // directories usually exist already.
  for (size_t pos = path.find('/', 1); pos != std::string::npos; pos = path.find('/', pos + 1))
    mkdir(path.substr(0, pos).c_str(), 0755);
}

void TempDir::build(const std::vector<std::string> &items) const {
  for (const std::string &item : items) {
    size_t eq = item.find('='), arrow = item.find("->");
    // Whichever of "=" and "->" comes first decides: "a=x->y" is a file holding "x->y", while
    // "a->b=c" is a link to "b=c". Both are looked for before the trailing marks, so "a=b/" is a
    // file too.
    if (arrow != std::string::npos && (eq == std::string::npos || arrow < eq)) {
      std::string p = *this / item.substr(0, arrow);
      make_parents(p);
      if (symlink(item.substr(arrow + 2).c_str(), p.c_str()) != 0) abort();
    } else if (eq != std::string::npos) {
      std::string p = *this / item.substr(0, eq);
      make_parents(p);
      std::ofstream(p, std::ios::binary) << item.substr(eq + 1);
    } else if (!item.empty() && item.back() == '/') {
      // make_parents leaves out the last component, so a dummy "x" is added: "d/" becomes "d/x"
      // and d itself gets made.
      make_parents(*this / item + "x");
    } else if (!item.empty() && item.back() == '|') {
      std::string p = *this / item.substr(0, item.size() - 1);
      make_parents(p);
      if (mkfifo(p.c_str(), 0644) != 0) abort();
    } else if (!item.empty() && item.back() == '@') {
      std::string p = *this / item.substr(0, item.size() - 1);
      make_parents(p);
      sockaddr_un addr{};
      addr.sun_family = AF_UNIX;
      // The path and its closing NUL must both fit into sun_path.
      if (p.size() >= sizeof addr.sun_path) abort();
      memcpy(addr.sun_path, p.c_str(), p.size() + 1);
      int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      if (fd < 0 || bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) abort();
      close(fd);  // the socket file stays
    } else {
      // An item of no known form, the empty one included, stops the program rather than leave a
      // tree that lacks an entry.
      abort();
    }
  }
}

PathGuard::PathGuard(const std::string &path) { env_.set("PATH", path.c_str()); }

FakeDiff::FakeDiff(bool alone) : path_(0) {
  // Must come before PATH changes: the script names the real diff by its full path, and that is
  // looked up on the old PATH.
  write_script();
  const char *old = getenv("PATH");
  path_ = new PathGuard(alone ? bin_.path() : bin_.path() + ":" + (old ? old : "/usr/bin:/bin"));
}

// PATH is put back here, before the members bin_ and log_ remove their directories.
FakeDiff::~FakeDiff() { delete path_; }

void FakeDiff::write_script() {
  std::string real;
  // When the script is rewritten later, PATH already leads to the fake. A hit below bin_ is
  // therefore refused, or the script would call itself without end.
  if (!platform::find_program("diff", &real) || real.rfind(bin_.path(), 0) == 0)
    real = "/usr/bin/diff";
  std::string script = bin_ / "diff";
  std::ofstream out(script);
  // Each call: its own record for the set, one entry of the ordered log,
  // and a file that exists while it runs.
  out << "#!/bin/sh\n"
      << "PATH=/usr/bin:/bin; export PATH\n"
      << "log='" << log_.path() << "'\n"
      << "f=$(mktemp \"$log/call.XXXXXXXX\") || exit 3\n"
      << "printf '%s\\0' \"$@\" > \"$f\"\n"
      << "printf '%s\\0' \"$@\" >> \"$log/order\"; printf '\\0' >> \"$log/order\"\n"
      << "touch \"$log/run.$$\"\n"
      << "ls \"$log\" | grep -c '^run\\.' >> \"$log/at_once\"\n";
  // This call's own record exists by now and is counted: with 2, the second call takes the execute
  // bit away and then still runs the real diff.
  if (remove_after_ > 0)
    out << "n=$(ls \"$log\" | grep -c '^call\\.')\n"
        << "[ \"$n\" -ge " << remove_after_ << " ] && chmod a-x '" << script << "'\n";
  if (slow_ > 0) out << "sleep " << slow_ << "\n";
  // The call is already in the log when it is refused. Its run file has to go before the exit, or
  // running() would go on counting it.
  if (!reject_.empty())
    out << "for a; do [ \"$a\" = '" << reject_ << "' ] || continue\n"
        << "  echo \"diff: unrecognized option '$a'\" >&2; rm -f \"$log/run.$$\"; exit 2\n"
        << "done\n";
  // The status is kept in rc because the rm that follows overwrites $?. An exec would leave nobody
  // to remove the run file.
  out << "'" << real << "' \"$@\"; rc=$?\n"
      << "rm -f \"$log/run.$$\"\n"
      << "exit $rc\n";
  // Closed before a call can start: the text must be on disk, and Linux refuses to execute a file
  // that is open for writing.
  out.close();
  // Also gives the execute bit back when a rewrite follows a call that took it away.
  chmod(script.c_str(), 0755);
}

HangingDiff::HangingDiff() {
  std::ofstream out(bin_ / "diff");
  // exec keeps the process id, so the pid written is that of the sleep. The destructor compares
  // the command line with these same words.
  out << "#!/bin/sh\necho $$ >> '" << bin_ / "pids" << "'\nexec sleep 1000\n";
  out.close();
  chmod((bin_ / "diff").c_str(), 0755);
  const char *old = getenv("PATH");
  path_ = new PathGuard(bin_.path() + ":" + (old ? old : "/usr/bin:/bin"));
}

// A call still running (its pid still the fake's sleep) is not left
// behind should a test fail.
HangingDiff::~HangingDiff() {
  delete path_;
  for (pid_t p : pids()) {
    std::ifstream in("/proc/" + std::to_string(p) + "/cmdline");
    std::string cmd((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The kernel ends each argument with a NUL, which makes 6 + 5 = 11 bytes. The literal is split
    // because "\01000" would be read as an octal escape. A pid now used by another program does
    // not match and is spared.
    if (cmd == std::string("sleep\0" "1000\0", 11)) kill(p, SIGKILL);
  }
}

std::vector<pid_t> HangingDiff::pids() const {
  // Before the first call there is no such file, and the list comes back empty.
  std::ifstream in(bin_ / "pids");
  std::vector<pid_t> all;
  for (pid_t p; in >> p;) all.push_back(p);
  return all;
}

bool ends_soon(pid_t pid) {
  // 100 looks with 10 ms between them make up the second.
  for (int i = 0; i < 100; i++) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    // The state letter stands two places after the last ')', since the program name in parentheses
    // may hold blanks and parentheses itself. "Z" is a process that has ended but was not reaped.
    if (line.substr(line.rfind(')') + 2, 1) == "Z") return true;
    usleep(10000);
  }
  return false;
}

void FakeDiff::remove_after(int n) {
  // Calls made earlier count towards n as well, because the log is kept when the script is
  // rewritten.
  remove_after_ = n;
  write_script();
}

void FakeDiff::reject(const std::string &option) {
  reject_ = option;
  write_script();
}

void FakeDiff::slow(double seconds) {
  slow_ = seconds;
  write_script();
}

int FakeDiff::running() const {
  int n = 0;
  for (const auto &e : std::filesystem::directory_iterator(log_.path()))
    if (e.path().filename().string().rfind("run.", 0) == 0) n++;
  return n;
}

int FakeDiff::most_at_once() const {
  // Each call adds a line with the number of run files just after making its own, so a call that
  // runs alone writes 1.
  std::istringstream in(slurp(log_ / "at_once"));
  int most = 0;
  for (int n; in >> n;) most = std::max(most, n);
  return most;
}

// Splits a record of NUL-terminated arguments.
static std::vector<std::string> split_args(const std::string &rec) {
  std::vector<std::string> args;
  size_t pos = 0;
  while (pos < rec.size()) {
    // Empty arguments are kept: "a\0\0b\0" gives "a", "" and "b".
    size_t end = rec.find('\0', pos);
    if (end == std::string::npos) end = rec.size();
    args.push_back(rec.substr(pos, end - pos));
    pos = end + 1;
  }
  return args;
}

std::vector<std::vector<std::string> > FakeDiff::calls() const {
  std::string all = slurp(log_ / "order");
  std::vector<std::vector<std::string> > calls;
  size_t pos = 0;
  while (pos < all.size()) {  // records end with an empty argument
    size_t end = all.find(std::string("\0\0", 2), pos);
    if (end == std::string::npos) break;
    // The first of the two NULs belongs to the last argument and stays in the record: "-q\0x\0\0"
    // has end = 4, passes on 5 bytes and goes on at 6.
    calls.push_back(split_args(all.substr(pos, end + 1 - pos)));
    pos = end + 2;
  }
  return calls;
}

// Each call writes a file of its own, so calls side by side cannot mix their arguments. Equal
// calls are all kept.
std::multiset<std::vector<std::string> > FakeDiff::call_set() const {
  std::multiset<std::vector<std::string> > set;
  for (const auto &e : std::filesystem::directory_iterator(log_.path()))
    if (e.path().filename().string().rfind("call.", 0) == 0)
      set.insert(split_args(slurp(e.path().string())));
  return set;
}

static std::string relative(const std::string &p, const std::string &root, const char *tag) {
  if (p.compare(0, root.size(), root) == 0) return tag + p.substr(root.size());
  return p;
}

std::string call_text(const std::vector<std::string> &args, const std::string &a,
                      const std::string &b) {
  // A call is expected as "-q", "--", second, first; another count gives a text that shows up in
  // the comparison.
  if (args.size() != 4) return "<" + std::to_string(args.size()) + " arguments>";
  return relative(args[2], b, "B") + " " + relative(args[3], a, "A");
}

// Outlives run() so that the table can be read afterwards.
static std::unique_ptr< ::Search> last;

SearchRequest request_of(const SearchSetup &s) {
  SearchRequest r;
  r.first = s.first;
  r.second = s.second;
  r.subdirs1 = s.sub1;
  r.subdirs2 = s.sub2;
  r.mode = s.proj ? SearchRequest::PROJECT : SearchRequest::LIBRARY;
  r.nocase = s.nc;
  r.onlydiff = s.onlydiff;
  r.filter = s.filter;
  r.jobs = s.jobs;
  r.diff_options = s.options;
  r.by_content = s.by_content;
  return r;
}

::Search::End run(const SearchSetup &s) {
  // Stored before it runs, so current() already gives this search inside its own events.
  last.reset(new ::Search(request_of(s)));
  return last->run(searchlog::sink());
}

const ::Search *current() { return last.get(); }

std::string dump_table() {
  std::string out;
  for (int i = 0; last && i < last->fiAryCount(); i++) {
    const FileInfo &r = last->record(i);
    out += std::string(r.relDir) + r.name;
    for (int j = 0; j < r.foundCount; j++)
      out += std::string(r.trouble(j) ? " ?" : r.foundSame(j) ? " =" : " !") + r.foundRelDir(j) +
             r.foundName(j);
    out += "\n";
  }
  return out;
}

// The directory a relative prefix names below root.
static std::string joined(const std::string &root, const char *rel) {
  std::string r = rel;
  if (r.empty()) return root;
  // Drops the prefix's closing slash: "sub/x/" below "/t/a" gives "/t/a/sub/x".
  return root + "/" + r.substr(0, r.size() - 1);
}

std::string check_dirs(const std::string &a, const std::string &b) {
  for (int i = 0; last && i < last->fiAryCount(); i++) {
    const FileInfo &r = last->record(i);
    if (joined(a, r.relDir) != r.dir) return std::string("record dir ") + r.dir;
    for (int j = 0; j < r.foundCount; j++)
      if (joined(b, r.foundRelDir(j)) != r.foundDir(j))
        return std::string("copy dir ") + r.foundDir(j);
  }
  return "";
}

std::string slurp(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  // A file that cannot be opened gives an empty string, so calls() finds no records before the
  // first call.
  s << in.rdbuf();
  return s.str();
}

bool bytes_decide(const std::string &p, const std::string &q) {
  namespace fs = std::filesystem;
  std::error_code e;  // a link that never resolves is no regular file
  return fs::is_regular_file(p, e) && fs::is_regular_file(q, e) &&
         access(p.c_str(), R_OK) == 0 && access(q.c_str(), R_OK) == 0;
}

void SearchTest::SetUp() {
  searchlog::install();
  search.first = a.path();
  search.second = b.path();
  // Saved before it is replaced; TearDown puts it back.
  clock_ = progressClock;
  progressClock = [] { return 0LL; };
}

void SearchTest::TearDown() {
  last.reset();
  progressClock = clock_;
}

LongPath long_path(char byte, const std::string &shown_byte, size_t shown_size) {
  LongPath p;
  // Whole components only, so shown may end up longer than asked: with four shown bytes per byte a
  // round adds 801, and 1000 takes two rounds, with rel at 402 bytes.
  while (p.shown.size() < shown_size) {
    p.rel += std::string(200, byte) + "/";
    for (int i = 0; i < 200; i++) p.shown += shown_byte;
    p.shown += "/";
  }
  return p;
}

std::vector<std::string> sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

} // namespace trees
