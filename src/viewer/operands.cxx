// SPDX-License-Identifier: GPL-2.0-or-later
// The operands of a load from the paths the user gave.
#include "viewer/operands.h"

#include <sys/stat.h>

namespace {

// path names the null device, perhaps through links.
bool null_device(const char *path) {
  struct stat st, null;
  return stat(path, &st) == 0 && S_ISCHR(st.st_mode) && stat("/dev/null", &null) == 0 &&
         st.st_rdev == null.st_rdev;
}

} // namespace

Operand operand_of(const std::string &path) {
  return Operand{null_device(path.c_str()) ? Operand::EMPTY : Operand::PATH, path};
}

Operands operands_of(const std::string &left, const std::string &right) {
  Operands o;
  o.left = operand_of(left);
  if (!right.empty() && right[0] == ':') o.right = Operand{Operand::REVISION, right.substr(1)};
  else o.right = operand_of(right);
  return o;
}
