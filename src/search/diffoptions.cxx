// SPDX-License-Identifier: GPL-2.0-or-later
// The diff options' names, and the probe that asks the installed diff
// whether it knows one.
#include "search/diffoptions.h"

#include <algorithm>

#include "platform/process.h"

const char *const kDiffOptionNames[4] = {"--ignore-space-change", "--ignore-all-space",
                                         "--ignore-blank-lines", "--strip-trailing-cr"};
const char kIgnoreAllSpace[] = "--ignore-all-space";

namespace {

// diff with the option on two empty inputs: 0 when it knows the option,
// 2 when it does not.  A try that events ended takes the option.
bool diff_takes(const std::string &program, const std::string &option,
                const std::function<bool()> &events) {
  const char *argv[] = {program.c_str(), "-q", option.c_str(), "--", "/dev/null", "/dev/null", 0};
  pid_t pid = platform::spawn_quiet(argv);
  return pid < 0 || platform::wait_exit(pid, events) != 2;
}

} // namespace

bool has_diff_option(const std::vector<std::string> &options, const char *option) {
  return std::find(options.begin(), options.end(), option) != options.end();
}

std::vector<std::string> toggle_diff_option(const std::vector<std::string> &options,
                                            const char *option) {
  std::vector<std::string> out;
  for (const std::string &o : options)
    if (o != option) out.push_back(o);
  if (out.size() == options.size()) out.push_back(option);
  return out;
}

bool diff_alike_is_equivalence(const std::vector<std::string> &options) {
  return !has_diff_option(options, "--ignore-blank-lines");
}

std::string unsupported_diff_option(const std::vector<std::string> &options,
                                    const std::function<bool()> &events) {
  std::string program;
  if (options.empty() || !platform::find_program("diff", &program)) return "";
  for (const std::string &o : options)
    if (!diff_takes(program, o, events)) return o;
  return "";
}
