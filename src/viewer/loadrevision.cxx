// SPDX-License-Identifier: GPL-2.0-or-later
// The loader of a version-control view: a working file beside the unified
// diff of its working copy's system, or a working directory's listing with
// the entries that the system reports changed marked.
#include "viewer/loader.h"

#include "platform/memfile.h"
#include "platform/openfile.h"
#include "viewer/vc/vcprobe.h"

#include <errno.h>
#include <string.h>

namespace loader {

namespace {

// The rows of what the system found changed in a directory.
void mark_changes(const vc::Changes &changes, DiffModel *rows) {
  for (const vc::Change &c : changes) {
    if (c.kind == vc::DELETED) rows->insert_left_only(c.name.c_str());
    else rows->mark_entry(c.name.c_str(), c.kind == vc::ADDED);
  }
}

// A directory view: its listing (none for a directory that is gone), marked.
LoadOutcome directory_view(const std::string &path, const vc::Job &job, DiffModel *rows) {
  rows->directory(true);
  int err = job.gone() ? 0 : list_rows(path.c_str(), rows);
  if (err) {
    rows->clear();
    return LoadOutcome::failed(unable_to_open(path, strerror(err)));
  }
  mark_changes(job.changes(), rows);
  return LoadOutcome::shown();
}

// A file view: the system's unified diff beside the working side, which it
// may hold in memory (a link's text, a file that is gone), and with diff's
// options the revision's text beside it too.  A file that the system takes
// for binary has no rows.
LoadOutcome file_view(const std::string &path, const vc::Job &job,
                      const std::vector<std::string> &options, DiffModel *rows) {
  const vc::FileSide &side = job.side();
  const char *why = "";
  FILE *right = side.in_memory ? platform::memory_stream(side.right)
                               : platform::open_regular(path.c_str(), kReadBuffer, &why);
  if (!right) return LoadOutcome::failed(unable_to_open(path, side.in_memory ? strerror(errno) : why));
  FILE *diff = side.binary ? 0 : platform::memory_stream(job.out());
  if (!diff) {
    fclose(right);
    return LoadOutcome::failed(side.binary ? "Binary files differ" : unable_to_open(path, strerror(ENOMEM)));
  }
  FILE *left = !options.empty() && side.has_left ? platform::memory_stream(side.left) : 0;
  bool text = read_text(diff, left, right, rows);
  fclose(diff);
  if (!text) return LoadOutcome::failed("Binary files differ");
  LoadOutcome o = LoadOutcome::shown();
  o.note = side.note;
  return o;
}

} // namespace

LoadOutcome load_revision(const std::string &path, const std::string &rev,
                          const std::vector<std::string> &options, DiffModel *rows) {
  vc::Job job;
  if (!job.choose(path.c_str(), rev.c_str())) return LoadOutcome::failed("Not a working copy: " + path);
  if (job.unreadable()) return LoadOutcome::failed(unable_to_open(path, platform::kNotRegular));
  std::string why;
  if (!job.run(options, &why)) return LoadOutcome::failed(why);
  return job.directory() ? directory_view(path, job, rows) : file_view(path, job, options, rows);
}

} // namespace loader
