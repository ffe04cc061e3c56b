// SPDX-License-Identifier: GPL-2.0-or-later
// git's directory view: what git status (or git diff against another
// revision, with the untracked files) reports below a directory, asked of
// the index and its stat data, so that only files whose stat data moved are
// read, and those as git status reads them.  The repository's filters are
// switched off for the run.
#include "viewer/vc/vcgit.h"

#include "platform/dirlist.h"
#include "viewer/vc/vcwhere.h"

#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <set>
#include <vector>

namespace vcgit {

namespace {

// The first component of a path below the directory: the entry of its row.
std::string top_of(const std::string &p) { return p.substr(0, p.find('/')); }

// git in dir with every filter driver the configuration names switched off:
// an empty command is no filter, and none of them is required.
struct Git {
  std::string dir;
  Settings off;
  std::string *why;  // the alert's text of a failure

  vcrun::Command command(std::initializer_list<std::string> args) const {
    return vcgit::command(dir, args, off);
  }
};

bool filters_off(Git *g) {
  vcrun::Command c = vcgit::command(g->dir, {"config", "-z", "--name-only", "--get-regexp",
                                             "^filter\\."});
  c.accept = 1;  // none set
  std::string out;
  if (!vcrun::capture(c, &out, g->why)) return false;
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
vcrun::Command index_changes(const Git &g, const std::string &base, bool cached) {
  vcrun::Command c = g.command({"diff-index", "-z", "--raw", "--relative",
                                "--ignore-submodules=dirty"});
  if (cached) c.argv.push_back("--cached");
  c.argv.insert(c.argv.end(), {"--end-of-options", base, "--", "."});  // a revision, never an option
  return c;
}

// What git args writes with paths as its operands, run as often as the
// length of a command line asks.
bool with_paths(const Git &g, std::initializer_list<std::string> args,
                const std::vector<std::string> &paths, std::string *out) {
  const size_t kArgBytes = 64 * 1024;
  for (size_t i = 0; i < paths.size();) {
    vcrun::Command c = g.command(args);
    c.argv.push_back("--");
    for (size_t bytes = 0; i < paths.size() && bytes < kArgBytes; i++) {
      c.argv.push_back(paths[i]);
      bytes += paths[i].size() + 1;
    }
    if (!vcrun::capture(c, out, g.why)) return false;
  }
  return true;
}

// The paths whose working file differs from the index, asked of git status
// itself: it reads a file whose stat data moved through the index's own
// rules (its line endings, a link's text), and none that is no longer a
// regular file.  It names paths from the top of the working tree, where
// the directory stands at prefix.  Many paths are asked as the directory
// whole, which costs git less than matching each entry against all of them.
bool modified(const Git &g, const std::string &prefix, const std::vector<std::string> &paths,
              std::set<std::string> *m) {
  const size_t kMany = 256;
  std::string out;
  std::initializer_list<std::string> status = {"status", "--porcelain", "-z", "--no-renames",
                                               "--untracked-files=no", "--ignore-submodules=all"};
  vcrun::Command whole = g.command(status);
  whole.argv.insert(whole.argv.end(), {"--", "."});
  bool ok = paths.size() > kMany ? vcrun::capture(whole, &out, g.why)
                                 : with_paths(g, status, paths, &out);
  // "XY PATH": Y says how the working file stands against the index.
  for (const std::string &r : records(out))
    if (r.size() > 3 + prefix.size() && r[2] == ' ' && r[1] != ' ' && r.compare(0, 2, "##") != 0 &&
        r.compare(3, prefix.size(), prefix) == 0)
      m->insert(r.substr(3 + prefix.size()));
  return ok;
}

// The working files, hashed as git would store them, against base's blobs.
// (hash-object converts line endings without asking the index whether the
// blob holds CRLF already; only a path staged and changed again, viewed
// against another revision than HEAD, comes here.)
bool hash_files(const Git &g, const std::vector<const Raw *> &files,
                std::set<std::string> *changed) {
  std::vector<std::string> paths;
  for (const Raw *r : files) paths.push_back(r->path);
  std::string out;
  if (!with_paths(g, {"hash-object"}, paths, &out)) return false;
  size_t pos = 0;
  for (const Raw *r : files) {
    size_t end = out.find('\n', pos);
    if (end == std::string::npos) end = out.size();
    if (out.compare(pos, end - pos, r->old_oid) != 0) changed->insert(r->path);
    pos = end + 1;
  }
  return true;
}

bool compare_links(const Git &g, const std::vector<const Raw *> &links,
                   std::set<std::string> *changed) {
  for (const Raw *r : links) {
    std::string target, p = g.dir + "/" + r->path;
    if (!vcrun::capture(g.command({"cat-file", "blob", r->old_oid}), &target, g.why)) return false;
    if (vcwhere::link_text(p.c_str()) != target) changed->insert(r->path);
  }
  return true;
}

// Paths that differ from the index in the working tree and from base in
// the index: only their bytes can tell whether the working file is as base
// has it.
bool compare_with_base(const Git &g, const std::vector<const Raw *> &v,
                       std::set<std::string> *changed) {
  std::vector<const Raw *> files, links;
  for (const Raw *r : v) {
    struct stat st;
    std::string p = g.dir + "/" + r->path;
    bool there = lstat(p.c_str(), &st) == 0;
    if (there && S_ISLNK(st.st_mode) && r->old_mode == "120000") links.push_back(r);
    else if (there && S_ISREG(st.st_mode) && access(p.c_str(), R_OK) == 0) files.push_back(r);
    else changed->insert(r->path);
  }
  return hash_files(g, files, changed) && compare_links(g, links, changed);
}

// The paths of v that differ from base in the working tree.  A path whose
// stat data alone moved is compared with the index by git; the index, with
// staged naming what differs from base there, tells the rest.
bool working_changes(const Git &g, const std::string &prefix, const std::vector<Raw> &v,
                     const std::set<std::string> &staged, std::set<std::string> *changed) {
  std::vector<const Raw *> dirty;
  std::vector<std::string> paths;
  for (const Raw &r : v) {
    bool stat_dirty = r.status == 'M' && zero_oid(r.new_oid) && r.old_mode == r.new_mode &&
                      r.new_mode != "160000";
    if (!stat_dirty) {
      changed->insert(r.path);
      continue;
    }
    dirty.push_back(&r);
    paths.push_back(r.path);
  }
  if (dirty.empty()) return true;
  std::set<std::string> m;
  if (!modified(g, prefix, paths, &m)) return false;
  std::vector<const Raw *> unsure;
  for (const Raw *r : dirty) {
    bool work = m.count(r->path) > 0, index = staged.count(r->path) > 0;
    if (work && index) unsure.push_back(r);
    else if (work || index) changed->insert(r->path);
  }
  return compare_with_base(g, unsure, changed);
}

// Untracked files and directories, ignored ones left out, as status shows
// them; with collapse false each file on its own, as inside a directory
// that git does not track at all.
vcrun::Command untracked(const Git &g, bool collapse) {
  vcrun::Command c = g.command({"ls-files", "-z", "--others", "--exclude-standard"});
  if (collapse) c.argv.insert(c.argv.end(), {"--directory", "--no-empty-directory"});
  c.argv.insert(c.argv.end(), {"--", "."});
  return c;
}

// The index's entries below the directory: whether there are any, and the
// submodules among them.
struct Tracked {
  bool any = false;
  std::vector<std::string> submodules;
};

// From what ls-files --stage writes.
Tracked index_entries(const std::string &out) {
  Tracked t;
  for (const std::string &rec : records(out)) {
    size_t tab = rec.find('\t');
    if (tab == std::string::npos) continue;
    t.any = true;
    if (rec.compare(0, 7, "160000 ") == 0) t.submodules.push_back(rec.substr(tab + 1));
  }
  return t;
}

// Submodules checked out below the directory that hold changes of their own.
bool dirty_submodules(const Git &g, const Tracked &t, std::set<std::string> *changed) {
  for (const std::string &path : t.submodules) {
    std::string sub = g.dir + "/" + path;
    if (!vcwhere::exists(sub + "/.git")) continue;  // not initialised
    vc::Changes inside;
    if (!vcgit::changes(sub.c_str(), "", &inside, g.why)) return false;
    if (!inside.empty()) changed->insert(path);
  }
  return true;
}

// The entries of base below prefix ("" for the directory itself, else
// ending in '/'), and their names from what that writes.
vcrun::Command base_entries(const Git &g, const std::string &base, const std::string &prefix) {
  return g.command({"ls-tree", "-z", "--name-only", "--end-of-options", base, "--",
                    prefix.empty() ? "." : "./" + prefix});
}

std::set<std::string> names_below(const std::string &out, const std::string &prefix) {
  std::set<std::string> names;
  for (const std::string &n : records(out))
    if (n.size() > prefix.size() && n.compare(0, prefix.size(), prefix) == 0)
      names.insert(n.substr(prefix.size()));
  return names;
}

// What git says of the directory, asked of it side by side.
struct Answers {
  std::vector<Raw> work, cached;       // base against the working tree; and the index
  Tracked tracked;                     // the index's entries below
  std::set<std::string> old;           // base's entries
  std::vector<std::string> untracked;  // collapsed to directories
  std::string prefix;                  // the directory's place in the working tree
};

bool ask_all(const Git &g, const std::string &base, Answers *a) {
  std::vector<vcrun::Command> cmds = {index_changes(g, base, false), index_changes(g, base, true),
                                      g.command({"ls-files", "-z", "--stage", "--", "."}),
                                      base_entries(g, base, ""), untracked(g, true),
                                      g.command({"rev-parse", "--show-prefix"})};
  std::vector<std::string> out;
  if (!vcrun::capture_all(cmds, &out, g.why)) return false;
  a->work = parse_raw(out[0]);
  a->cached = parse_raw(out[1]);
  a->tracked = index_entries(out[2]);
  a->old = names_below(out[3], "");
  a->untracked = records(out[4]);
  a->prefix = out[5].substr(0, out[5].find('\n'));
  return true;
}

// The empty tree of the repository's hash, the base before the first commit.
bool empty_tree(const Git &g, std::string *oid) {
  if (!vcrun::capture(g.command({"hash-object", "-t", "tree", "--stdin"}), oid, g.why)) return false;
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
    bool here = vcwhere::exists(g.dir + "/" + top), before = old.count(top) > 0;
    if (here || before) tops[top] = !before ? vc::ADDED : here ? vc::MODIFIED : vc::DELETED;
  }
  for (vc::ChangeKind kind : {vc::ADDED, vc::MODIFIED, vc::DELETED})
    for (const auto &t : tops)
      if (t.second == kind) c->push_back({t.first, kind});
}

// A directory that is gone from the working tree: what rev holds there,
// every entry deleted.
bool gone_changes(const char *dir, const std::string &rev, vc::Changes *c, std::string *why) {
  vcwhere::Above w = vcwhere::above(dir);
  Git g{w.dir, {}, why};
  std::string base, out;
  if (!resolve(g.dir, rev, &base, why)) return false;
  std::string prefix = w.rest + "/";
  if (!base.empty() && !vcrun::capture(base_entries(g, base, prefix), &out, why)) return false;
  for (const std::string &n : names_below(out, prefix)) c->push_back({n, vc::DELETED});
  return true;
}

} // namespace

bool changes(const char *dir, const std::string &rev, vc::Changes *c, std::string *why) {
  if (platform::path_kind(dir) != platform::KIND_DIR) return gone_changes(dir, rev, c, why);
  Git g{dir, {}, why};
  std::string base;
  if (!filters_off(&g) || !resolve(g.dir, rev, &base, why)) return false;
  bool head = base == "HEAD";
  if (base.empty() && !empty_tree(g, &base)) return false;
  Answers a;
  if (!ask_all(g, base, &a)) return false;
  std::set<std::string> changed, staged;
  for (const Raw &r : a.cached) staged.insert(r.path);
  if (!working_changes(g, a.prefix, a.work, staged, &changed)) return false;
  if (head) changed.insert(staged.begin(), staged.end());
  if (!a.tracked.any && a.old.empty()) {  // git tracks nothing here
    std::string out;
    if (!vcrun::capture(untracked(g, false), &out, why)) return false;
    a.untracked = records(out);
  }
  for (const std::string &p : a.untracked)
    if (!p.empty()) changed.insert(p);
  if (!dirty_submodules(g, a.tracked, &changed)) return false;
  classify(g, changed, a.old, c);
  return true;
}

} // namespace vcgit
