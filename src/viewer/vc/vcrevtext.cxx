// SPDX-License-Identifier: GPL-2.0-or-later
// cvs's text of a revision, and diff run on a text in memory.
#include "viewer/vc/vcrevtext.h"

#include "search/diffcommand.h"
#include "viewer/vc/vcrun.h"

namespace vcrevtext {

bool cvs_text(const char *path, const std::string &rev, std::string *text, std::string *why) {
  vcrun::Command c;
  c.argv = {"cvs", "-Q", "update", "-p"};
  if (!rev.empty()) c.argv.insert(c.argv.end(), {"-r", rev});
  c.argv.insert(c.argv.end(), {"--", path});
  text->clear();
  return vcrun::capture(c, text, why);
}

bool diff_text(const std::string &text, const char *path, const std::vector<std::string> &options,
               std::string *out, std::string *why) {
  vcrun::Command diff;
  diff.argv = unified_diff_words("-", path, options);
  diff.accept = 1;  // the files differ
  return vcrun::capture_fed(diff, text, out, why);
}

} // namespace vcrevtext
