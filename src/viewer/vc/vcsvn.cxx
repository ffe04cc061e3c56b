// SPDX-License-Identifier: GPL-2.0-or-later
// subversion's commands for the file view and the directory marks; the
// directory's changes are read from svn's XML output, which holds every
// name whole and nothing else.
#include "viewer/vc/vcsvn.h"

#include "platform/dirlist.h"
#include "viewer/outcome.h"
#include "viewer/vc/vcrevtext.h"
#include "viewer/vc/vcwhere.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <set>
#include <vector>

namespace vcsvn {

vcrun::Command command(const char *sub, std::initializer_list<std::string> args) {
  vcrun::Command c;
  c.argv = {"svn", sub, "--non-interactive", "--config-option", "config:helpers:diff-cmd=",
            "--config-option", "config:helpers:diff3-cmd=", "--config-option",
            "config:helpers:diff-extensions=-u"};
  c.argv.insert(c.argv.end(), args);
  return c;
}

namespace {

// A path as svn takes it: a trailing '@' keeps an '@' in the name from
// reading as a revision.
std::string pegged(const std::string &path) { return path + "@"; }

} // namespace

std::string node_kind(const char *path) {
  std::string out;
  if (!vcrun::ask(command("info", {"--show-item", "kind", "--", pegged(path)}), &out)) return "";
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// --- the file view -----------------------------------------------------------

namespace {

// The revision's text (the base for none) against right, the working file
// or /dev/null for one that is gone, by diff with options (which svn's own
// diff knows only some of); with options *side keeps the text for the
// rows' left sides.
// What svn cat says when the revision holds no text of a versioned file:
// an addition not yet committed, a revision before the file was added.
// A file that is not under version control (W200005) is none of these.
bool no_text_there(const std::string &errors) {
  if (errors.find("W200005") != std::string::npos) return false;
  for (const char *code : {"E200009", "E195002", "E195012", "W160013"})
    if (errors.find(code) != std::string::npos) return true;
  return false;
}

// path's text as of rev (the base for none), empty where there is none,
// as svn diff shows every line added then.  False for any other failure,
// with the alert's text in *why.
bool revision_text(const char *path, const std::string &rev, std::string *text, std::string *why) {
  vcrun::Command c = command("cat", {"-r", rev.empty() ? "BASE" : rev, "--", pegged(path)});
  platform::Reader r;
  if (!vcrun::start(c, &r, why)) return false;
  vcrun::read_all(&r, text);
  std::string errors;
  int status = platform::finish_reader(&r, &errors);
  if (status == 0) return true;
  text->clear();
  bool none = status == 1 && no_text_there(errors);
  if (!none) *why = command_failed(c.args().data(), errors);
  return none;
}

// svn's rule for a mime type whose files it does not show as text.
bool binary_type(std::string mime) {
  mime = mime.substr(0, mime.find_first_of("; \n"));
  return !mime.empty() && mime.compare(0, 5, "text/") != 0 && mime != "image/x-xbitmap" &&
         mime != "image/x-xpixmap";
}

// Whether svn:mime-type marks path binary in the working copy, or as of
// rev.  No alert: a property that cannot be read marks nothing.
bool marked_binary(const char *path, const std::string &rev) {
  std::vector<std::string> revs = {""};  // the working copy's
  if (!rev.empty()) revs.push_back(rev);
  for (const std::string &r : revs) {
    vcrun::Command c = command("propget", {"svn:mime-type"});
    if (!r.empty()) c.argv.insert(c.argv.end(), {"-r", r});
    c.argv.insert(c.argv.end(), {"--", pegged(path)});
    c.accept = 1;  // not set
    std::string mime;
    if (vcrun::ask(c, &mime) && binary_type(mime)) return true;
  }
  return false;
}

// What svn diff writes for a file it does not show as text.
bool says_binary(const std::string &out) {
  const std::string notice = "Cannot display: file marked as a binary type.";
  size_t at = out.find(notice);
  return at != std::string::npos && (at == 0 || out[at - 1] == '\n');
}

bool text_diff(const char *path, const std::string &rev, const char *right,
               const std::vector<std::string> &options, std::string *out, vc::FileSide *side,
               std::string *why) {
  std::string text;
  if (!revision_text(path, rev, &text, why)) return false;
  if (!vcrevtext::diff_text(text, right, options, out, why)) return false;
  side->has_left = !options.empty();
  if (side->has_left) side->left = text;
  side->binary = !out->empty() && marked_binary(path, rev);
  return true;
}

} // namespace

bool file_diff(const char *path, const std::string &rev, std::string *out, vc::FileSide *side,
               const std::vector<std::string> &options, std::string *why) {
  struct stat st;
  if (lstat(path, &st) != 0) {  // gone: every line removed
    side->in_memory = true;
    return text_diff(path, rev, "/dev/null", options, out, side, why);
  }
  if (!options.empty() && !S_ISLNK(st.st_mode))
    return text_diff(path, rev, path, options, out, side, why);
  vcrun::Command c = command("diff", {"--internal-diff"});
  if (!rev.empty()) c.argv.insert(c.argv.end(), {"-r", rev});
  c.argv.insert(c.argv.end(), {"--", path});
  if (!vcrun::capture(c, out, why)) return false;
  side->binary = says_binary(*out);
  if (S_ISLNK(st.st_mode)) {  // svn:special: the link's text as svn keeps it
    side->in_memory = true;
    side->right = "link " + vcwhere::link_text(path);
  }
  return true;
}

// --- the directory view ------------------------------------------------------

namespace {

// The value of attribute name in the tag text, its entities replaced.
std::string unescape(const std::string &s) {
  static const std::pair<const char *, char> kEntities[] = {
    {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
  std::string out;
  for (size_t i = 0; i < s.size(); i++) {
    bool done = false;
    if (s[i] == '&') {
      for (const auto &e : kEntities)
        if (s.compare(i, strlen(e.first), e.first) == 0) {
          out += e.second;
          i += strlen(e.first) - 1;
          done = true;
          break;
        }
      if (!done && s.compare(i, 2, "&#") == 0) {
        size_t semi = s.find(';', i);
        if (semi != std::string::npos) {
          bool hex = s[i + 2] == 'x';
          long v = strtol(s.c_str() + i + 2 + hex, 0, hex ? 16 : 10);
          if (v > 0 && v < 128) out += (char)v;
          i = semi;
          done = true;
        }
      }
    }
    if (!done) out += s[i];
  }
  return out;
}

std::string attribute(const std::string &tag, const char *name) {
  std::string key = std::string(" ") + name + "=\"";
  size_t at = tag.find(key);
  if (at == std::string::npos) {
    key[0] = '\n';
    at = tag.find(key);
  }
  if (at == std::string::npos) return "";
  size_t from = at + key.size(), to = tag.find('"', from);
  return unescape(tag.substr(from, to == std::string::npos ? std::string::npos : to - from));
}

// The text of each tag named name, up to its '>'; from where it begins.
std::vector<std::pair<size_t, std::string> > tags(const std::string &xml, const char *name) {
  std::vector<std::pair<size_t, std::string> > v;
  std::string open = std::string("<") + name;
  for (size_t at = xml.find(open); at != std::string::npos; at = xml.find(open, at + 1)) {
    char after = xml[at + open.size()];
    if (after != ' ' && after != '\n' && after != '\t' && after != '>') continue;
    size_t end = xml.find('>', at);
    if (end == std::string::npos) break;
    v.push_back({end + 1, xml.substr(at, end - at)});
  }
  return v;
}

// What an item says about its entry; the entry counts as modified when
// svn lists it for anything else (properties, a tree conflict, a lock).
vc::ChangeKind kind_of(const std::string &item) {
  if (item == "added" || item == "unversioned") return vc::ADDED;
  if (item == "deleted" || item == "missing") return vc::DELETED;
  return vc::MODIFIED;
}

// The changes by entry: an entry's own report decides its kind, a change
// deeper down marks it modified.  What is deleted but still there is
// modified too.
struct Tops {
  std::string dir;
  std::map<std::string, vc::ChangeKind> own, below;
  std::string self;  // what svn says of the directory itself

  void add(const std::string &path, const std::string &item) {
    if (path == ".") self = item;
    if (path.empty() || path == "." || item == "external" || item == "ignored") return;
    std::string p = path.compare(0, 2, "./") == 0 ? path.substr(2) : path;
    size_t slash = p.find('/');
    if (slash == std::string::npos) own[p] = kind_of(item);
    else below[p.substr(0, slash)] = vc::MODIFIED;
  }
  void append(vc::Changes *c) {
    for (const auto &b : below)
      if (!own.count(b.first)) own[b.first] = b.second;
    for (auto &o : own)
      if (o.second == vc::DELETED && vcwhere::exists(dir + "/" + o.first)) o.second = vc::MODIFIED;
    for (vc::ChangeKind kind : {vc::ADDED, vc::MODIFIED, vc::DELETED})
      for (const auto &o : own)
        if (o.second == kind) c->push_back({o.first, kind});
  }
};

// svn status --xml: <entry path="P"> and then <wc-status item="I" ...>.
void read_status(const std::string &xml, Tops *t) {
  std::vector<std::pair<size_t, std::string> > entries = tags(xml, "entry"),
                                              states = tags(xml, "wc-status");
  size_t s = 0;
  for (const auto &e : entries) {
    while (s < states.size() && states[s].first < e.first) s++;
    std::string item = s < states.size() ? attribute(states[s].second, "item") : "";
    t->add(attribute(e.second, "path"), item);
  }
}

// svn diff --summarize --xml: <path item="I" props="P" kind="K">PATH</path>.
void read_summary(const std::string &xml, Tops *t) {
  for (const auto &p : tags(xml, "path")) {
    size_t end = xml.find("</path>", p.first);
    if (end == std::string::npos) break;
    std::string item = attribute(p.second, "item");
    if (item == "none" && attribute(p.second, "props") == "none") continue;
    t->add(unescape(xml.substr(p.first, end - p.first)), item);
  }
}

// A directory that is gone: what the working copy's base (or rev) holds
// there, every entry deleted.  svn info lists the directory first, then
// its entries.
bool gone_changes(const char *dir, const std::string &rev, vc::Changes *c, std::string *why) {
  vcwhere::Above w = vcwhere::above(dir);
  vcrun::Command cmd = command("info", {"--xml", "--depth", "immediates"});
  if (!rev.empty()) cmd.argv.insert(cmd.argv.end(), {"-r", rev});
  cmd.argv.insert(cmd.argv.end(), {"--", pegged(w.rest)});
  cmd.setup.dir = w.dir.c_str();
  std::string xml;
  if (!vcrun::capture(cmd, &xml, why)) return false;
  std::vector<std::pair<size_t, std::string> > entries = tags(xml, "entry");
  std::set<std::string> names;
  for (size_t i = 1; i < entries.size(); i++)
    names.insert(platform::base_name(attribute(entries[i].second, "path").c_str()));
  for (const std::string &n : names) c->push_back({n, vc::DELETED});
  return true;
}

// A directory that the working copy does not hold as one (unversioned, or
// in the place of a file): every entry is the working copy's alone.
bool foreign_changes(const char *dir, vc::Changes *c) {
  std::vector<platform::DirEntry> entries;
  platform::DirId id;
  if (!platform::list_dir(dir, &entries, &id)) return true;  // the listing says why
  for (const platform::DirEntry &e : entries) c->push_back({e.name, vc::ADDED});
  return true;
}

} // namespace

bool changes(const char *dir, const std::string &rev, vc::Changes *c, std::string *why) {
  if (platform::path_kind(dir) != platform::KIND_DIR) return gone_changes(dir, rev, c, why);
  // svn status, of the directory alone against a revision: what it is.
  vcrun::Command status = command("status", {"--xml"});
  if (!rev.empty()) status.argv.insert(status.argv.end(), {"--depth", "empty"});
  status.argv.insert(status.argv.end(), {"--", "."});
  status.setup.dir = dir;
  std::string xml;
  if (!vcrun::capture(status, &xml, why)) return false;
  Tops t{dir, {}, {}, ""};
  read_status(xml, &t);
  if (t.self == "unversioned" || t.self == "obstructed") return foreign_changes(dir, c);
  if (!rev.empty()) {
    vcrun::Command summary = command("diff", {"--summarize", "--xml", "-r", rev, "--", "."});
    summary.setup.dir = dir;
    xml.clear();
    if (!vcrun::capture(summary, &xml, why)) return false;
    read_summary(xml, &t);
  }
  t.append(c);
  return true;
}

} // namespace vcsvn
