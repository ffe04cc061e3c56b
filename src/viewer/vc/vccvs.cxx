// SPDX-License-Identifier: GPL-2.0-or-later
// Reading cvs's CVS/Entries and CVS/Entries.Log.
#include "viewer/vc/vccvs.h"

#include "platform/dirlist.h"
#include "platform/openfile.h"

#include <stdlib.h>
#include <string.h>

namespace vccvs {

namespace {

// "/NAME/VERSION/TIMESTAMP/OPTIONS/TAGDATE": a file; a directory's line
// begins with 'D'.
bool parse(const char *line, Entry *e) {
  if (line[0] != '/') return false;
  const char *name = line + 1, *slash = strchr(name, '/');
  // An empty name is refused, and a directory's "D/sub////" has already failed on its first
  // character.
  if (!slash || slash == name) return false;
  const char *version = slash + 1, *end = strchr(version, '/');
  if (!end) return false;
  e->name.assign(name, slash - name);
  // "/a.c/1.4/DATE//" gives "a.c" and "1.4"; whatever follows the third slash is ignored.
  e->version.assign(version, end - version);
  return true;
}

void remove(std::vector<Entry> *v, const std::string &name) {
  for (size_t i = 0; i < v->size(); i++)
    if ((*v)[i].name == name) {
      v->erase(v->begin() + i);
      return;
    }
}

// Each line of the file path, to line.
template <typename F> void each_line(const std::string &path, F line) {
  const char *why;
  FILE *f = platform::open_regular(path.c_str(), 1 << 16, &why);
  // A file that cannot be opened counts as one without lines, so a missing Entries.Log leaves the
  // entries as they are.
  if (!f) return;
  char *buf = 0;
  size_t cap = 0;
  ssize_t n;
  while ((n = getline(&buf, &cap, f)) > 0) {
    if (buf[n - 1] == '\n') buf[n - 1] = '\0';
    line(buf);
  }
  // getline allocates the buffer and grows it as needed, so it is freed once, after the last line.
  free(buf);
  fclose(f);
}

} // namespace

std::vector<Entry> entries(const std::string &dir) {
  std::vector<Entry> v;
  Entry e;
  each_line(dir + "/CVS/Entries", [&](const char *line) {
    if (parse(line, &e)) v.push_back(e);
  });
  // "A ENTRY" adds or replaces an entry, "R ENTRY" removes one.
  each_line(dir + "/CVS/Entries.Log", [&](const char *line) {
    if ((line[0] != 'A' && line[0] != 'R') || line[1] != ' ' || !parse(line + 2, &e)) return;
    // Removing first keeps an "A" for a known name from listing it twice; the new entry goes to
    // the end.
    remove(&v, e.name);
    if (line[0] == 'A') v.push_back(e);
  });
  return v;
}

std::vector<std::string> diff_names(const std::string &out) {
  const std::string index = "Index: ";
  std::vector<std::string> names;
  for (size_t pos = 0; pos < out.size();) {
    size_t end = out.find('\n', pos);
    if (end == std::string::npos) end = out.size();
    // The prefix holds no newline, so after a match end is at least pos + 7 and the length cannot
    // wrap below zero.
    if (out.compare(pos, index.size(), index) == 0)
      names.push_back(platform::base_name(out.substr(pos + index.size(), end - pos - index.size()).c_str()));
    pos = end + 1;
  }
  return names;
}

} // namespace vccvs
