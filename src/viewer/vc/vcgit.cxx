// SPDX-License-Identifier: GPL-2.0-or-later
// git's commands for the version-control view and its directory marks.
// Only plumbing that reads objects as they are stored runs: no clean or
// smudge filter, no textconv, no external diff, no pager, no fsmonitor.
// The file view; the directory view is in vcgitstatus.cxx.
#include "viewer/vc/vcgit.h"

#include "search/diffcommand.h"
#include "viewer/vc/vcwhere.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace vcgit {

namespace {

// Variables that would point git at another repository than the one found.
const char *const kElsewhere[] = {"GIT_DIR", "GIT_WORK_TREE", "GIT_INDEX_FILE",
                                  "GIT_OBJECT_DIRECTORY", "GIT_ALTERNATE_OBJECT_DIRECTORIES",
                                  "GIT_COMMON_DIR", "GIT_CEILING_DIRECTORIES"};

// One entry of ls-tree: "MODE TYPE OID[ SIZE]\tPATH".
struct Entry {
  std::string mode, type, oid, path;
  long long size = -1;  // blobs of a long listing
};

bool parse_entry(const std::string &rec, Entry *e) {
  size_t tab = rec.find('\t');
  if (tab == std::string::npos) return false;
  e->path = rec.substr(tab + 1);
  std::string head = rec.substr(0, tab);
  char mode[16], type[16], oid[80], size[32] = "-";
  if (sscanf(head.c_str(), "%15s %15s %79s %31s", mode, type, oid, size) < 3) return false;
  e->mode = mode, e->type = type, e->oid = oid;
  if (strcmp(size, "-") != 0) e->size = atoll(size);
  return true;
}

} // namespace

std::vector<std::string> records(const std::string &out) {
  std::vector<std::string> v;
  for (size_t pos = 0; pos < out.size();) {
    size_t end = out.find('\0', pos);
    if (end == std::string::npos) end = out.size();
    v.push_back(out.substr(pos, end - pos));
    pos = end + 1;
  }
  return v;
}

bool resolve(const std::string &dir, const std::string &rev, std::string *out, std::string *why) {
  *out = rev;
  if (!rev.empty()) return true;
  vcrun::Command head = command(dir, {"rev-parse", "--verify", "--quiet", "HEAD"});
  head.accept = 1;  // no such commit
  std::string oid;
  if (!vcrun::capture(head, &oid, why)) return false;
  if (!oid.empty()) *out = "HEAD";
  return true;
}

namespace {

// The settings that our own environment gives git already: ours follow them.
int given_settings() {
  const char *n = getenv("GIT_CONFIG_COUNT");
  if (!n || !*n) return 0;
  char *end;
  long v = strtol(n, &end, 10);
  return *end || v < 0 || v > 100000 ? 0 : (int)v;
}

} // namespace

vcrun::Command command(const std::string &dir, std::initializer_list<std::string> args,
                       const Settings &settings) {
  vcrun::Command c;
  c.argv = {"git", "--no-pager", "--literal-pathspecs", "-C", dir};
  c.argv.insert(c.argv.end(), args);
  // No optional lock either: git status writes nothing to the index then.
  c.setup.env = {"GIT_PAGER=cat", "PAGER=cat", "GIT_ALLOW_PROTOCOL=", "GIT_NO_LAZY_FETCH=1",
                 "GIT_DISCOVERY_ACROSS_FILESYSTEM=1", "GIT_OPTIONAL_LOCKS=0"};
  c.setup.env.insert(c.setup.env.end(), std::begin(kElsewhere), std::end(kElsewhere));
  Settings all = {{"core.fsmonitor", "false"}, {"color.ui", "never"}};
  all.insert(all.end(), settings.begin(), settings.end());
  size_t first = given_settings();
  for (size_t i = 0; i < all.size(); i++) {
    std::string n = std::to_string(first + i);
    c.setup.env.push_back("GIT_CONFIG_KEY_" + n + "=" + all[i].key);
    c.setup.env.push_back("GIT_CONFIG_VALUE_" + n + "=" + all[i].value);
  }
  c.setup.env.push_back("GIT_CONFIG_COUNT=" + std::to_string(first + all.size()));
  return c;
}

std::string object_type(const std::string &dir, const std::string &path, const std::string &rev) {
  std::string out;
  Entry e;
  vcrun::Command ls = command(dir, {"ls-tree", "-z", "--end-of-options", rev.empty() ? "HEAD" : rev,
                                    "--", "./" + path});
  if (!vcrun::ask(ls, &out)) return "";
  for (const std::string &rec : records(out))
    if (parse_entry(rec, &e) && e.path == path) return e.type;
  return "";
}

bool in_index(const std::string &dir, const std::string &path) {
  std::string out;
  if (!vcrun::ask(command(dir, {"ls-files", "-z", "--", "./" + path}), &out)) return false;
  for (const std::string &rec : records(out))
    if (rec == path) return true;
  return false;
}

// --- the file view -----------------------------------------------------------

namespace {

// w's entry as of rev: false for a failure; e->oid stays empty when rev
// has no blob there (nothing, a directory, or a submodule).
bool entry_of(const vcwhere::Above &w, const std::string &rev, Entry *e, std::string *why) {
  if (rev.empty()) return true;
  std::string out;
  vcrun::Command ls = command(w.dir, {"ls-tree", "-z", "--end-of-options", rev, "--",
                                      "./" + w.rest});
  if (!vcrun::capture(ls, &out, why)) return false;
  std::vector<std::string> recs = records(out);
  Entry found;
  if (recs.empty() || !parse_entry(recs[0], &found) || found.type != "blob") return true;
  *e = found;
  // A blob that a partial clone lacks would be fetched, which is refused:
  // say so here rather than show every line as added.
  std::string ignored;
  return vcrun::capture(command(w.dir, {"cat-file", "-e", e->oid}), &ignored, why);
}

// The working file as git records it: its mode, "" when it is gone.
std::string work_mode(const struct stat &st, bool present) {
  if (!present) return "";
  if (S_ISLNK(st.st_mode)) return "120000";
  if (S_ISREG(st.st_mode)) return (st.st_mode & S_IXUSR) ? "100755" : "100644";
  return "";
}

// Whether the executable bit counts in path's repository: core.fileMode,
// true unless it says false.
bool mode_counts(const std::string &dir) {
  vcrun::Command c = command(dir, {"config", "--type=bool", "--get", "core.fileMode"});
  c.accept = 1;  // not set
  std::string out, why;
  return !vcrun::capture(c, &out, &why) || out != "false\n";
}

// The lines of text as one side of a hunk, each behind mark.
void hunk_lines(const std::string &text, char mark, std::string *out) {
  for (size_t pos = 0; pos < text.size();) {
    size_t end = text.find('\n', pos);
    *out += mark;
    if (end == std::string::npos) {
      *out += text.substr(pos) + "\n\\ No newline at end of file\n";
      return;
    }
    *out += text.substr(pos, end + 1 - pos);
    pos = end + 1;
  }
}

size_t line_count(const std::string &text) {
  size_t n = 0;
  for (size_t pos = 0; pos < text.size(); n++) {
    size_t end = text.find('\n', pos);
    pos = end == std::string::npos ? text.size() : end + 1;
  }
  return n;
}

// One hunk that replaces every line of left with every line of right;
// nothing when they are the same.  A symbolic link's text is one line.
std::string whole_diff(const std::string &left, const std::string &right) {
  if (left == right) return "";
  size_t l = line_count(left), r = line_count(right);
  std::string out = "--- old\n+++ new\n@@ -" + std::to_string(l ? 1 : 0) + "," + std::to_string(l) +
                    " +" + std::to_string(r ? 1 : 0) + "," + std::to_string(r) + " @@\n";
  hunk_lines(left, '-', &out);
  hunk_lines(right, '+', &out);
  return out;
}

// The text of the blob oid, "" for none.
bool blob_text(const std::string &dir, const std::string &oid, std::string *text, std::string *why) {
  if (oid.empty()) return true;
  return vcrun::capture(command(dir, {"cat-file", "blob", oid}), text, why);
}

// A working symbolic link: its text beside the revision's, as git stores both.
bool link_diff(const char *path, const std::string &dir, const Entry &e, std::string *out,
               vc::FileSide *side, std::string *why) {
  std::string left;
  if (!blob_text(dir, e.oid, &left, why)) return false;
  side->in_memory = true;
  side->right = vcwhere::link_text(path);
  *out = whole_diff(left, side->right);
  return true;
}

} // namespace

bool file_diff(const char *path, const std::string &rev, std::string *out, vc::FileSide *side,
               const std::vector<std::string> &options, std::string *why) {
  vcwhere::Above w = vcwhere::above(path);
  std::string since;
  Entry e;
  if (!resolve(w.dir, rev, &since, why) || !entry_of(w, since, &e, why)) return false;
  struct stat st;
  bool present = lstat(path, &st) == 0;
  std::string mode = work_mode(st, present);
  if (mode == "120000") return link_diff(path, w.dir, e, out, side, why);
  if (!e.mode.empty() && !mode.empty() && e.mode != mode && mode_counts(w.dir))
    side->note = " (mode " + e.mode + " -> " + mode + ")";
  bool gone = !present && !e.oid.empty();
  if (gone) side->in_memory = true;  // every line removed, beside nothing
  vcrun::Command diff;
  diff.argv = unified_diff_words(e.oid.empty() ? "/dev/null" : "-", gone ? "/dev/null" : path,
                                 options);
  diff.accept = 1;  // the files differ
  side->has_left = !options.empty();  // the rows' left sides from the blob
  if (e.oid.empty()) return vcrun::capture(diff, out, why);
  // The blob whole, its command judged, then handed to diff as its input.
  std::string blob;
  if (!blob_text(w.dir, e.oid, &blob, why)) return false;
  if (side->has_left) side->left = blob;
  return vcrun::capture_fed(diff, blob, out, why);
}

} // namespace vcgit
