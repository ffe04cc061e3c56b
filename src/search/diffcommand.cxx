// SPDX-License-Identifier: GPL-2.0-or-later
// The quiet and the unified diff command, composed in one place each.
#include "search/diffcommand.h"

#include "platform/whitespace.h"

namespace {

// The mode comes first, then the options in their given order: "-q" with {"--ignore-all-space"}
// gives diff -q --ignore-all-space -- a b.
std::vector<std::string> diff_words(const char *mode, const std::string &a, const std::string &b,
                                    const std::vector<std::string> &options) {
  std::vector<std::string> words = {"diff", mode};
  words.insert(words.end(), options.begin(), options.end());
  // Without "--", a path that begins with '-' would be read as an option.
  words.insert(words.end(), {"--", a, b});
  return words;
}

} // namespace

std::vector<std::string> quiet_diff_words(const std::string &a, const std::string &b,
                                          const std::vector<std::string> &options) {
  return diff_words("-q", a, b, options);
}

std::vector<std::string> unified_diff_words(const std::string &a, const std::string &b,
                                            const std::vector<std::string> &options) {
  return diff_words("-u", a, b, options);
}

bool bytes_decide(const std::vector<std::string> &options) { return options.empty(); }

const platform::WhiteSpace *ignored_white_space(const std::vector<std::string> &options) {
  // Any option at all gives a non-null result, even --strip-trailing-cr alone, and
  // ContentKeys::ignores_white_space tests just that.
  return bytes_decide(options) ? 0 : &platform::diff_white_space();
}

// The pointers borrow the strings' own storage, so words must outlive the result and stay
// unmodified; passing a temporary leaves them dangling once the full expression ends.
std::vector<const char *> argv_of(const std::vector<std::string> &words) {
  std::vector<const char *> v;
  for (const std::string &w : words) v.push_back(w.c_str());
  v.push_back(0);
  return v;
}
