// SPDX-License-Identifier: GPL-2.0-or-later
// The loaders of files: two files, a file and its namesake in a directory,
// and a file beside the empty side, each by diff -u.
#include "viewer/loader.h"

#include "platform/dirlist.h"
#include "platform/openfile.h"
#include "search/diffcommand.h"

namespace loader {

namespace {

// dir, '/', name.
std::string join(const std::string &dir, const char *name) { return dir + "/" + name; }

} // namespace

LoadOutcome load_pair(const std::string &path, const std::string &path2, const bool dir[2],
                      const std::vector<std::string> &options, DiffModel *rows) {
  using platform::base_name;
  // A path joined with a base name is used whole: a cut path would name
  // another file.
  std::string a = dir[0] && !dir[1] ? join(path, base_name(path2.c_str())) : path;
  std::string b = !dir[0] && dir[1] ? join(path2, base_name(path.c_str())) : path2;
  // What is neither a regular file nor a directory (a FIFO, a socket, a
  // device) can block a reader for good: never opened, nor handed to diff.
  for (const std::string &p : {a, b})
    if (platform::path_kind(p) == platform::KIND_OTHER)
      return LoadOutcome::failed(unable_to_open(p, platform::kNotRegular));
  std::vector<std::string> words = unified_diff_words(a, b, options);
  std::vector<const char *> argv = argv_of(words);
  platform::Reader diff;
  if (!platform::spawn_reader(argv.data(), true, &diff))
    return LoadOutcome::failed(command_failed(argv.data(), ""));
  // The left-hand text, read beside the stream when diff ignores something.
  // A left-hand file that cannot be read leaves diff to say why, and the
  // right-hand file is shown as without options.
  const char *why = "";
  FILE *left = options.empty() ? 0 : platform::open_regular(a.c_str(), kReadBuffer, &why);
  // A directory cannot be read as lines, so it counts as a file that cannot
  // be opened; nor can anything else that is not a regular file.
  FILE *right = platform::open_regular(b.c_str(), kReadBuffer, &why);
  if (!right) {
    std::string reason = why;
    if (left) fclose(left);
    platform::finish_reader(&diff);
    return LoadOutcome::failed(unable_to_open(b, reason.c_str()));
  }
  return finish_text(&diff, argv.data(), left, right, rows);
}

namespace {

// A side to read beside the diff stream: the empty side reads as an empty
// file; null with the alert's text in *why for anything but a regular file.
FILE *open_side(const Operand &side, std::string *why) {
  if (side.kind == Operand::EMPTY) return fopen("/dev/null", "re");
  const char *reason;
  FILE *f = platform::open_regular(side.text.c_str(), kReadBuffer, &reason);
  if (!f) *why = unable_to_open(side.text, reason);
  return f;
}

} // namespace

// The rows of diff's unified output, with the right-hand file (or nothing)
// read beside it.
LoadOutcome load_empty_side(const Operand &left, const Operand &right,
                            const std::vector<std::string> &options, DiffModel *rows) {
  std::string why;
  FILE *l = open_side(left, &why);  // tried first, so that it is named first
  if (!l) return LoadOutcome::failed(why);
  fclose(l);
  FILE *r = open_side(right, &why);
  if (!r) return LoadOutcome::failed(why);
  std::vector<std::string> words = unified_diff_words(left.text, right.text, options);
  std::vector<const char *> argv = argv_of(words);
  platform::Reader diff;
  if (!platform::spawn_reader(argv.data(), true, &diff)) {
    fclose(r);
    return LoadOutcome::failed(command_failed(argv.data(), ""));
  }
  return finish_text(&diff, argv.data(), 0, r, rows);
}

} // namespace loader
