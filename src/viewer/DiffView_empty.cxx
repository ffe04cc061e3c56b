// SPDX-License-Identifier: GPL-2.0-or-later
// DiffView pairs that the loader hands over: two directories, shown as a
// tree view, and the null device as either side, read as an empty file (or,
// beside a directory, an empty directory), as git passes it for a file
// that one version lacks.
#include "viewer/DiffView.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/dirlist.h"
#include "platform/openfile.h"
#include "platform/process.h"
#include "search/diffcommand.h"
#include "toolkit/uihooks.h"
#include "viewer/vc/vcrun.h"

namespace {

void alert_open(const char *path, const char *why) {
  uihooks.alert(("Unable to open \"" + std::string(path) + "\":\n\n" + why).c_str());
}

// The file to read beside the diff stream, or null after the alert; the
// null device reads as an empty file, and nothing else that is not a
// regular file is read.
FILE *open_side(const char *path) {
  if (DiffView::null_device(path)) return fopen("/dev/null", "re");
  const char *why;
  FILE *f = platform::open_regular(path, 1 << 16, &why);
  if (!f) alert_open(path, why);
  return f;
}

bool is_dir(const char *p) { return platform::path_kind(p) == platform::KIND_DIR; }

} // namespace

bool DiffView::null_device(const char *path) {
  struct stat st, null;
  return path && stat(path, &st) == 0 && S_ISCHR(st.st_mode) && stat("/dev/null", &null) == 0 &&
         st.st_rdev == null.st_rdev;
}

bool DiffView::own_pair(const char *path, const char *path2) {
  if (!path || !path2 || path2[0] == ':') return false;
  return null_device(path) || null_device(path2) || (is_dir(path) && is_dir(path2));
}

int DiffView::load_own(const char *path, const char *path2) {
  bool empty[2] = {null_device(path), null_device(path2)};
  const char *side[2] = {empty[0] ? 0 : path, empty[1] ? 0 : path2};
  if ((side[0] && is_dir(side[0])) || (side[1] && is_dir(side[1])))
    return load_trees(side[0], side[1]);
  return load_empty_side(path, path2);
}

// A file beside the empty side: diff's unified output, with the right-hand
// file (or nothing) read beside it.  Two empty sides give no rows.
int DiffView::load_empty_side(const char *path, const char *path2) {
  clear();
  FILE *left = open_side(path);  // tried first, so that it is named first
  if (!left) return 0;
  fclose(left);
  FILE *right = open_side(path2);
  if (!right) return 0;
  std::vector<std::string> words = unified_diff_words(path, path2, diff_options_);
  std::vector<const char *> argv = argv_of(words);
  platform::Reader diff;
  if (!platform::spawn_reader(argv.data(), true, &diff)) {
    fclose(right);
    vcrun::alert_failed(argv.data(), "");
    return 0;
  }
  bool text = read_unified(diff.out, right);
  fclose(right);
  std::string errors;
  int status = platform::finish_reader(&diff, &errors);
  if (!text) {
    clear();
    uihooks.alert("Binary files differ");
    return 0;
  }
  if (status == 2 || status < 0) vcrun::alert_failed(argv.data(), errors);
  measure();
  return 1;
}
