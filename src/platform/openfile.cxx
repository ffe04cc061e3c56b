// SPDX-License-Identifier: GPL-2.0-or-later
// Opening for the viewer's loader: regular files only, directories tried.
#include "platform/openfile.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

const char kNotRegular[] = "Not a regular file";

// On success *why is left unset; strerror's text may be overwritten by a later call.
FILE *open_regular(const char *path, size_t buffer, const char **why) {
  int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  struct stat st;
  // Checks the open descriptor, not path, so the file judged is the one read.
  if (fd < 0 || fstat(fd, &st) != 0) {
    *why = strerror(errno);
  } else if (S_ISDIR(st.st_mode)) {
    *why = strerror(EISDIR);
  } else if (!S_ISREG(st.st_mode)) {
    *why = kNotRegular;
  } else {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (FILE *f = fdopen(fd, "r")) {
      setvbuf(f, 0, _IOFBF, buffer);
      return f;
    }
    *why = strerror(errno);
  }
  // Only failures get here, as a returned stream owns fd; *why is already set, so close may change
  // errno.
  if (fd >= 0) close(fd);
  return 0;
}

void widen_pipe(FILE *pipe, int bytes) {
  // The kernel may round bytes up; if it refuses, the pipe keeps its capacity.
  fcntl(fileno(pipe), F_SETPIPE_SZ, bytes);
}

} // namespace platform
