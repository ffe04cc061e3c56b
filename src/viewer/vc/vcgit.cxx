// SPDX-License-Identifier: GPL-2.0-or-later
// git's commands for the version-control view and its directory marks.
// Only plumbing that reads objects as they are stored runs: no clean or
// smudge filter, no textconv, no external diff, no pager, no fsmonitor.
// Working files are compared by their bytes, hashed with --no-filters.
#include "viewer/vc/vcgit.h"

#include "platform/dirlist.h"

#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <vector>

namespace vcgit {

namespace {

// Variables that would point git at another repository than the one found.
const char *const kElsewhere[] = {"GIT_DIR", "GIT_WORK_TREE", "GIT_INDEX_FILE",
                                  "GIT_OBJECT_DIRECTORY", "GIT_ALTERNATE_OBJECT_DIRECTORIES",
                                  "GIT_COMMON_DIR", "GIT_CEILING_DIRECTORIES"};

// The NUL-separated records of a -z output.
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

// The directory part of a path: "." for a bare name.
std::string dir_of(const char *path) {
  const char *slash = strrchr(path, '/');
  if (!slash) return ".";
  return slash == path ? "/" : std::string(path, slash - path);
}

} // namespace

vcrun::Command command(const std::string &dir, std::initializer_list<std::string> args) {
  vcrun::Command c;
  c.argv = {"git", "--no-pager", "--literal-pathspecs", "-c", "core.fsmonitor=false",
            "-c", "color.ui=never", "-C", dir};
  c.argv.insert(c.argv.end(), args);
  c.setup.env = {"GIT_PAGER=cat", "PAGER=cat", "GIT_ALLOW_PROTOCOL=", "GIT_NO_LAZY_FETCH=1",
                 "GIT_DISCOVERY_ACROSS_FILESYSTEM=1"};
  c.setup.env.insert(c.setup.env.end(), std::begin(kElsewhere), std::end(kElsewhere));
  return c;
}

// --- the file view -----------------------------------------------------------

namespace {

// The revision to compare with: rev, or HEAD for an empty one, or "" when
// HEAD has no commit yet and nothing came before the working files.  False
// after an alert.
bool resolve(const std::string &dir, const std::string &rev, std::string *out) {
  *out = rev;
  if (!rev.empty()) return true;
  vcrun::Command head = command(dir, {"rev-parse", "--verify", "--quiet", "HEAD"});
  head.accept = 1;  // no such commit
  std::string oid;
  if (!vcrun::capture(head, &oid)) return false;
  if (!oid.empty()) *out = "HEAD";
  return true;
}

// The object of path's file as of rev: false after an alert; *oid stays
// empty when rev has no file there.
bool blob_of(const char *path, const std::string &rev, std::string *oid) {
  if (rev.empty()) return true;
  std::string out;
  vcrun::Command ls = command(dir_of(path), {"ls-tree", "-z", "--end-of-options", rev, "--",
                                              std::string("./") + platform::base_name(path)});
  if (!vcrun::capture(ls, &out)) return false;
  Entry e;
  std::vector<std::string> recs = records(out);
  if (!recs.empty() && parse_entry(recs[0], &e) && e.type == "blob") *oid = e.oid;
  if (oid->empty()) return true;
  // A blob that a partial clone lacks would be fetched, which is refused:
  // say so here rather than show every line as added.
  std::string ignored;
  return vcrun::capture(command(dir_of(path), {"cat-file", "-e", *oid}), &ignored);
}

} // namespace

bool file_diff(const char *path, const std::string &rev, std::string *out) {
  std::string oid, since;
  if (!resolve(dir_of(path), rev, &since) || !blob_of(path, since, &oid)) return false;
  vcrun::Command diff;
  diff.argv = {"diff", "-u", "--", oid.empty() ? "/dev/null" : "-", path};
  diff.accept = 1;  // the files differ
  if (oid.empty()) return vcrun::capture(diff, out);
  // The blob flows from git straight into diff's standard input.  diff may
  // stop reading a binary file early, so git's own status is not judged:
  // the blob was just found whole.
  vcrun::Command cat = command(dir_of(path), {"cat-file", "blob", oid});
  cat.accept = -1;
  platform::Reader blob, d;
  if (!vcrun::start(cat, &blob)) return false;
  diff.setup.in = fileno(blob.out);
  bool started = vcrun::start(diff, &d);
  if (started) vcrun::read_all(&d, out);
  vcrun::finish(cat, &blob);
  return started && vcrun::finish(diff, &d);
}

// --- the directory view ------------------------------------------------------

namespace {

// The first component of a path below the directory: the entry of its row.
std::string top_of(const std::string &p) { return p.substr(0, p.find('/')); }

// Entries of rev whose working file may be the same; the others are decided
// without reading a byte.
struct Compare {
  const std::string &dir;
  std::vector<const Entry *> hash;   // regular files of equal size
  std::vector<const Entry *> links;  // symbolic links of equal length
  std::vector<const Entry *> differ; // modified or gone
};

void sort_entry(Compare &cmp, const Entry &e) {
  struct stat st;
  std::string p = cmp.dir + "/" + e.path;
  if (lstat(p.c_str(), &st) != 0) {
    cmp.differ.push_back(&e);
  } else if (e.type != "blob") {
    return;  // a submodule: present is taken as unchanged
  } else if (e.mode == "120000") {
    if (!S_ISLNK(st.st_mode) || st.st_size != e.size) cmp.differ.push_back(&e);
    else cmp.links.push_back(&e);
  } else if (!S_ISREG(st.st_mode) || st.st_size != e.size || access(p.c_str(), R_OK) != 0) {
    cmp.differ.push_back(&e);  // an unreadable file would fail the whole hashing
  } else {
    cmp.hash.push_back(&e);
  }
}

// Hashes the working files of cmp.hash as they are, some at a time so that
// a command stays far below the system's limit.
bool hash_files(Compare &cmp) {
  const size_t kArgBytes = 64 * 1024;
  for (size_t i = 0; i < cmp.hash.size();) {
    vcrun::Command c = command(cmp.dir, {"hash-object", "--no-filters", "--"});
    size_t first = i, bytes = 0;
    for (; i < cmp.hash.size() && bytes < kArgBytes; i++) {
      c.argv.push_back(cmp.hash[i]->path);
      bytes += cmp.hash[i]->path.size() + 1;
    }
    std::string out;
    if (!vcrun::capture(c, &out)) return false;
    size_t pos = 0;
    for (size_t k = first; k < i; k++) {
      size_t end = out.find('\n', pos);
      if (end == std::string::npos) end = out.size();
      if (out.compare(pos, end - pos, cmp.hash[k]->oid) != 0) cmp.differ.push_back(cmp.hash[k]);
      pos = end + 1;
    }
  }
  return true;
}

bool compare_links(Compare &cmp) {
  for (const Entry *e : cmp.links) {
    std::string target, p = cmp.dir + "/" + e->path;
    if (!vcrun::capture(command(cmp.dir, {"cat-file", "blob", e->oid}), &target)) return false;
    std::vector<char> buf(target.size() + 1);
    ssize_t n = readlink(p.c_str(), buf.data(), buf.size());
    if (n < 0 || std::string(buf.data(), n) != target) cmp.differ.push_back(e);
  }
  return true;
}

// The entries of rev below dir, with the ones whose working copy differs.
bool old_side(const char *dir, const std::string &rev, std::vector<Entry> *entries,
              std::vector<const Entry *> *differ) {
  if (rev.empty()) return true;
  std::string out;
  if (!vcrun::capture(command(dir, {"ls-tree", "-r", "-l", "-z", "--end-of-options", rev}), &out))
    return false;
  for (const std::string &rec : records(out)) {
    Entry e;
    if (parse_entry(rec, &e)) entries->push_back(e);
  }
  std::string d(dir);
  Compare cmp{d, {}, {}, {}};
  for (const Entry &e : *entries) sort_entry(cmp, e);
  if (!hash_files(cmp) || !compare_links(cmp)) return false;
  *differ = cmp.differ;
  return true;
}

// The entries of the directory by what became of them, and what rev holds.
struct Tops {
  std::set<std::string> changed, right_only, left_only;
  std::set<std::string> old_paths, old_tops;
};

bool exists(const std::string &p) {
  struct stat st;
  return lstat(p.c_str(), &st) == 0;
}

// The entries of rev, and where the ones that differ went.
void sort_old(const std::string &dir, const std::vector<Entry> &entries,
              const std::vector<const Entry *> &differ, Tops *t) {
  for (const Entry &e : entries) {
    t->old_paths.insert(e.path);
    t->old_tops.insert(top_of(e.path));
  }
  for (const Entry *e : differ) {
    std::string top = top_of(e->path);
    if (exists(dir + "/" + top)) t->changed.insert(top);
    else t->left_only.insert(top);
  }
}

// Tracked and untracked working files that rev lacks, ignored ones left out.
bool sort_new(const std::string &dir, Tops *t) {
  std::string out;
  vcrun::Command files = command(dir, {"ls-files", "-z", "--cached", "--others",
                                       "--exclude-standard"});
  if (!vcrun::capture(files, &out)) return false;
  for (const std::string &p : records(out)) {
    if (p.empty() || t->old_paths.count(p) || !exists(dir + "/" + p)) continue;
    std::string top = top_of(p);
    if (t->old_tops.count(top)) t->changed.insert(top);
    else t->right_only.insert(top);
  }
  return true;
}

void append(const std::set<std::string> &names, vc::ChangeKind kind, vc::Changes *c) {
  for (const std::string &name : names) c->push_back({name, kind});
}

} // namespace

bool changes(const char *dir, const std::string &rev, vc::Changes *c) {
  std::vector<Entry> entries;
  std::vector<const Entry *> differ;
  std::string since;
  if (!resolve(dir, rev, &since) || !old_side(dir, since, &entries, &differ)) return false;
  Tops t;
  sort_old(dir, entries, differ, &t);
  if (!sort_new(dir, &t)) return false;
  append(t.right_only, vc::ADDED, c);
  append(t.changed, vc::MODIFIED, c);
  append(t.left_only, vc::DELETED, c);
  return true;
}

} // namespace vcgit
