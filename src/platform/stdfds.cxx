// SPDX-License-Identifier: GPL-2.0-or-later
// The standard descriptors on /dev/null where they are closed.
#include "platform/stdfds.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

void open_standard_descriptors() {
  for (int fd = 0; fd <= 2; fd++) {
    if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    int got = open("/dev/null", O_RDONLY);  // the lowest free number: fd itself
    if (got >= 0 && got != fd) {
      dup2(got, fd);
      close(got);
    }
  }
}

bool standard_output_writable() {
  int flags = fcntl(1, F_GETFL);
  if (flags >= 0 && (flags & O_ACCMODE) != O_RDONLY) return true;
  errno = EBADF;
  return false;
}

} // namespace platform
