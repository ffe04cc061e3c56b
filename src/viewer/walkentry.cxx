// SPDX-License-Identifier: GPL-2.0-or-later
// Opening the entry of a directory view's row.
#include "viewer/walkentry.h"

#include "viewer/outcome.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace loader {

namespace {

// Why path cannot be opened as an entry, or null: it vanished, or it cannot
// be read (a directory listed, a file opened).  Nothing waits for a writer
// of a FIFO.
const char *entry_error(const std::string &path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return strerror(errno);
  if (S_ISDIR(st.st_mode)) {
    DIR *d = opendir(path.c_str());
    if (!d) return strerror(errno);
    closedir(d);
    return 0;
  }
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return strerror(errno);
  close(fd);
  return 0;
}

} // namespace

std::string below(const std::string &dir, const char *name) {
  if (!dir.empty() && dir[dir.size() - 1] == '/') return dir + name;
  return dir + "/" + name;
}

Operands entry_of(const Operands &what, const char *name, bool left, bool right) {
  Operands e;
  bool revision = what.right.kind == Operand::REVISION;
  e.left = left || revision ? operand_of(below(what.left.text, name)) : Operand::empty();
  if (revision) e.right = what.right;
  else e.right = right ? operand_of(below(what.right.text, name)) : Operand::empty();
  return e;
}

std::string entry_trouble(const Operands &entry) {
  if (entry.right.kind == Operand::REVISION) return "";
  for (const Operand *side : {&entry.left, &entry.right}) {
    if (side->kind != Operand::PATH) continue;
    if (const char *why = entry_error(side->text)) return unable_to_open(side->text, why);
  }
  return "";
}

} // namespace loader
