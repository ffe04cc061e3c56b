// SPDX-License-Identifier: GPL-2.0-or-later
// git's directory view: what git status (or git diff against another
// revision, with the untracked files) reports below a directory, asked of
// the index and its stat data, so that only files whose stat data moved are
// read.  The repository's filters are switched off for the run.
#include "viewer/vc/vcgit.h"

#include <limits.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <set>
#include <vector>

namespace vcgit {

namespace {

bool exists(const std::string &p) {
  struct stat st;
  return lstat(p.c_str(), &st) == 0;
}

// The first component of a path below the directory: the entry of its row.
std::string top_of(const std::string &p) { return p.substr(0, p.find('/')); }

// git in dir with every filter driver the configuration names switched off:
// an empty command is no filter, and none of them is required.
struct Git {
  std::string dir;
  Settings off;

  vcrun::Command command(std::initializer_list<std::string> args) const {
    return vcgit::command(dir, args, off);
  }
};

bool filters_off(Git *g) {
  vcrun::Command c = vcgit::command(g->dir, {"config", "-z", "--name-only", "--get-regexp",
                                             "^filter\\."});
  c.accept = 1;  // none set
  std::string out;
  if (!vcrun::capture(c, &out)) return false;
  std::set<std::string> drivers;
  for (const std::string &key : records(out)) {
    size_t dot = key.rfind('.');
    // No attribute can name a driver whose name holds a newline.
    if (dot != std::string::npos && dot > 7 && key.find('\n') == std::string::npos)
      drivers.insert(key.substr(7, dot - 7));
  }
  for (const std::string &d : drivers) {
    for (const char *k : {".clean", ".smudge", ".process"})
      g->off.push_back({"filter." + d + k, ""});
    g->off.push_back({"filter." + d + ".required", "false"});
  }
  return true;
}

// One record of diff-index --raw -z: ":OLDMODE NEWMODE OLDOID NEWOID S", path.
struct Raw {
  std::string old_mode, new_mode, old_oid, new_oid, path;
  char status;
};

bool zero_oid(const std::string &oid) { return oid.find_first_not_of('0') == std::string::npos; }

std::vector<Raw> parse_raw(const std::string &out) {
  std::vector<Raw> v;
  std::vector<std::string> recs = records(out);
  for (size_t i = 0; i + 1 < recs.size(); i += 2) {
    char om[16], nm[16], oo[80], no[80], st[16];
    if (sscanf(recs[i].c_str(), ":%15s %15s %79s %79s %15s", om, nm, oo, no, st) != 5) continue;
    v.push_back({om, nm, oo, no, recs[i + 1], st[0]});
  }
  return v;
}

// What the index says changed since base below the directory (with
// cached, the index itself against base).  A submodule counts by its
// commit; what it holds is asked of it on its own.
bool index_changes(const Git &g, const std::string &base, bool cached, std::vector<Raw> *v) {
  vcrun::Command c = g.command({"diff-index", "-z", "--raw", "--relative",
                                "--ignore-submodules=dirty"});
  if (cached) c.argv.push_back("--cached");
  c.argv.insert(c.argv.end(), {"--end-of-options", base, "--", "."});  // a revision, never an option
  std::string out;
  if (!vcrun::capture(c, &out)) return false;
  *v = parse_raw(out);
  return true;
}

// The entries whose stat data moved: the working file's bytes decide, as
// git would hash them, against what base holds.
struct Dirty {
  std::vector<const Raw *> files, links;
};

bool hash_files(const Git &g, const std::vector<const Raw *> &files,
                std::set<std::string> *changed) {
  const size_t kArgBytes = 64 * 1024;
  for (size_t i = 0; i < files.size();) {
    vcrun::Command c = g.command({"hash-object", "--"});
    size_t first = i, bytes = 0;
    for (; i < files.size() && bytes < kArgBytes; i++) {
      c.argv.push_back(files[i]->path);
      bytes += files[i]->path.size() + 1;
    }
    std::string out;
    if (!vcrun::capture(c, &out)) return false;
    size_t pos = 0;
    for (size_t k = first; k < i; k++) {
      size_t end = out.find('\n', pos);
      if (end == std::string::npos) end = out.size();
      if (out.compare(pos, end - pos, files[k]->old_oid) != 0) changed->insert(files[k]->path);
      pos = end + 1;
    }
  }
  return true;
}

bool compare_links(const Git &g, const std::vector<const Raw *> &links,
                   std::set<std::string> *changed) {
  for (const Raw *r : links) {
    std::string target, p = g.dir + "/" + r->path;
    if (!vcrun::capture(g.command({"cat-file", "blob", r->old_oid}), &target)) return false;
    std::vector<char> buf(PATH_MAX + 1);
    ssize_t n = readlink(p.c_str(), buf.data(), buf.size());
    if (n < 0 || std::string(buf.data(), n) != target) changed->insert(r->path);
  }
  return true;
}

// The paths of v that differ from base in the working tree.
bool working_changes(const Git &g, const std::vector<Raw> &v, std::set<std::string> *changed) {
  Dirty d;
  for (const Raw &r : v) {
    bool stat_dirty = r.status == 'M' && zero_oid(r.new_oid) && r.old_mode == r.new_mode;
    // A file that cannot be read would fail the whole hashing.
    bool unreadable = access((g.dir + "/" + r.path).c_str(), R_OK) != 0;
    if (!stat_dirty || r.new_mode == "160000" || unreadable) changed->insert(r.path);
    else if (r.new_mode == "120000") d.links.push_back(&r);
    else d.files.push_back(&r);
  }
  return hash_files(g, d.files, changed) && compare_links(g, d.links, changed);
}

// Untracked files and directories, ignored ones left out, as status shows them.
bool untracked(const Git &g, std::set<std::string> *changed) {
  std::string out;
  vcrun::Command c = g.command({"ls-files", "-z", "--others", "--exclude-standard", "--directory",
                                "--no-empty-directory", "--", "."});
  if (!vcrun::capture(c, &out)) return false;
  for (const std::string &p : records(out))
    if (!p.empty()) changed->insert(p);
  return true;
}

// Submodules checked out below the directory that hold changes of their own.
bool dirty_submodules(const Git &g, std::set<std::string> *changed) {
  std::string out;
  if (!vcrun::capture(g.command({"ls-files", "-z", "--stage", "--", "."}), &out)) return false;
  for (const std::string &rec : records(out)) {
    size_t tab = rec.find('\t');
    if (rec.compare(0, 7, "160000 ") != 0 || tab == std::string::npos) continue;
    std::string path = rec.substr(tab + 1), sub = g.dir + "/" + path;
    if (!exists(sub + "/.git")) continue;  // not initialised
    vc::Changes inside;
    if (!vcgit::changes(sub.c_str(), "", &inside)) return false;
    if (!inside.empty()) changed->insert(path);
  }
  return true;
}

// The entries of base in the directory itself.
bool base_entries(const Git &g, const std::string &base, std::set<std::string> *names) {
  std::string out;
  if (!vcrun::capture(g.command({"ls-tree", "-z", "--name-only", "--end-of-options", base, "--",
                                 "."}), &out))
    return false;
  for (const std::string &n : records(out))
    if (!n.empty()) names->insert(n);
  return true;
}

// The empty tree of the repository's hash, the base before the first commit.
bool empty_tree(const Git &g, std::string *oid) {
  if (!vcrun::capture(g.command({"hash-object", "-t", "tree", "--stdin"}), oid)) return false;
  while (!oid->empty() && oid->back() == '\n') oid->pop_back();
  return true;
}

// Every changed path by its entry: in base and here, modified; only in
// base, deleted; only here, added.
void classify(const Git &g, const std::set<std::string> &paths, const std::set<std::string> &old,
              vc::Changes *c) {
  std::map<std::string, vc::ChangeKind> tops;
  for (const std::string &p : paths) {
    std::string top = top_of(p);
    if (top.empty() || top == "." || tops.count(top)) continue;
    bool here = exists(g.dir + "/" + top), before = old.count(top) > 0;
    if (here || before) tops[top] = !before ? vc::ADDED : here ? vc::MODIFIED : vc::DELETED;
  }
  for (vc::ChangeKind kind : {vc::ADDED, vc::MODIFIED, vc::DELETED})
    for (const auto &t : tops)
      if (t.second == kind) c->push_back({t.first, kind});
}

} // namespace

bool changes(const char *dir, const std::string &rev, vc::Changes *c) {
  Git g{dir, {}};
  std::string base;
  if (!filters_off(&g) || !resolve(g.dir, rev, &base)) return false;
  bool head = base == "HEAD";
  if (base.empty() && !empty_tree(g, &base)) return false;
  std::vector<Raw> work, cached;
  std::set<std::string> changed, old;
  if (!index_changes(g, base, false, &work) || !working_changes(g, work, &changed)) return false;
  if (head && !index_changes(g, base, true, &cached)) return false;
  for (const Raw &r : cached) changed.insert(r.path);
  if (!untracked(g, &changed) || !dirty_submodules(g, &changed)) return false;
  if (!base_entries(g, base, &old)) return false;
  classify(g, changed, old, c);
  return true;
}

} // namespace vcgit
