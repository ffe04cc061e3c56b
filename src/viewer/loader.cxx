// SPDX-License-Identifier: GPL-2.0-or-later
// Choosing the loader for what a load compares, and the pieces the loaders
// share: reading a diff's rows to their end and judging the diff.
#include "viewer/loader.h"

#include "platform/dirlist.h"
#include "platform/openfile.h"
#include "viewer/unifiedrows.h"

#include <errno.h>
#include <string.h>

#include <algorithm>

namespace loader {

namespace {

// diff ran but could not compare: exit status 2, or killed by a signal.
bool comparison_failed(int status) { return status == 2 || status < 0; }

} // namespace

bool is_dir(const std::string &p) { return platform::path_kind(p) == platform::KIND_DIR; }

LoadOutcome load(const Operands &what, const std::vector<std::string> &options, DiffModel *rows,
                 const Poll &poll) {
  rows->clear();
  const Operand &l = what.left, &r = what.right;
  // Tested first because the right text is then a revision, not a path that could be looked up.
  if (r.kind == Operand::REVISION) return load_revision(l.text, r.text, options, rows);
  bool dir[2] = {l.kind == Operand::PATH && is_dir(l.text), r.kind == Operand::PATH && is_dir(r.text)};
  bool empty = l.kind == Operand::EMPTY || r.kind == Operand::EMPTY;
  // An empty side leaves its flag false, so one directory is enough there: a directory beside the
  // null device goes to load_trees with a null side. Without an empty side both must be
  // directories; a file and a directory fall through to load_pair.
  if (empty ? dir[0] || dir[1] : dir[0] && dir[1])
    return load_trees(l.kind == Operand::EMPTY ? 0 : l.text.c_str(),
                      r.kind == Operand::EMPTY ? 0 : r.text.c_str(), options, rows, poll);
  if (empty) return load_empty_side(l, r, options, rows);
  return load_pair(l.text, r.text, dir, options, rows);
}

// Closes left and right on either result; diff stays open for the caller to close or reap.
bool read_text(FILE *diff, FILE *left, FILE *right, DiffModel *rows) {
  bool text = left ? unified::read_rows_both(diff, left, right, rows)
                   : unified::read_rows(diff, right, rows);
  if (left) fclose(left);
  fclose(right);
  // Drops rows stored before the binary notice was met.
  if (!text) rows->clear();
  return text;
}

LoadOutcome finish_text(platform::Reader *diff, const char *const argv[], FILE *left, FILE *right,
                        DiffModel *rows) {
  // Buffering must be set before the first read from the stream.
  setvbuf(diff->out, 0, _IOFBF, kReadBuffer);
  platform::widen_pipe(diff->out, 1 << 20);
  bool text = read_text(diff->out, left, right, rows);
  std::string errors;
  int status = platform::finish_reader(diff, &errors);
  // Judged before the exit status, so a binary notice wins even when diff also exits with 2.
  if (!text) return LoadOutcome::failed("Binary files differ");
  // A failed comparison still counts as loaded: the rows read so far stay, with the alert beside
  // them.
  return LoadOutcome::shown(comparison_failed(status) ? command_failed(argv, errors) : "");
}

int list_rows(const char *dir, DiffModel *rows) {
  std::vector<platform::DirEntry> entries;
  platform::DirId id;
  // EIO stands in for an unset errno, since returning 0 would mean success.
  if (!platform::list_dir(dir, &entries, &id)) return errno ? errno : EIO;
  for (const char *dot : {".", ".."}) entries.push_back(platform::DirEntry{dot, platform::KIND_DIR});
  std::sort(entries.begin(), entries.end(),
            [](const platform::DirEntry &a, const platform::DirEntry &b) {
              // Bytes compare as unsigned and without locale: "-x" sorts before ".", and "B"
              // before "a".
              return strcmp(a.name.c_str(), b.name.c_str()) < 0;
            });
  for (const platform::DirEntry &e : entries) rows->add_entry(e.name.c_str(), true, true, false);
  return 0;
}

} // namespace loader
