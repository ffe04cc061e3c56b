// SPDX-License-Identifier: GPL-2.0-or-later
// The texts of the viewer's alerts about a load.
#include "viewer/outcome.h"

#include "platform/process.h"

std::string unable_to_open(const std::string &path, const char *why) {
  return "Unable to open \"" + path + "\":\n\n" + why;
}

std::string command_failed(const char *const argv[], std::string errors) {
  while (!errors.empty() && errors.back() == '\n') errors.pop_back();
  std::string msg = "Diff command failed!\n\n" + platform::command_line(argv);
  if (!errors.empty()) msg += "\n\n" + errors;
  return msg;
}
