// SPDX-License-Identifier: GPL-2.0-or-later
// Text in memory as a file: an anonymous file that a child reads on its
// standard input, or a stream that we read ourselves.
#include "platform/memfile.h"

#include <errno.h>
#include <sys/mman.h>
#include <unistd.h>

namespace platform {

int memory_file(const std::string &text) {
  int fd = memfd_create("trevalo", MFD_CLOEXEC);
  if (fd < 0) return -1;
  for (size_t done = 0; done < text.size();) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      int err = n < 0 ? errno : EIO;
      close(fd);
      errno = err;
      return -1;
    }
    done += (size_t)n;
  }
  if (lseek(fd, 0, SEEK_SET) != 0) {
    int err = errno;
    close(fd);
    errno = err;
    return -1;
  }
  return fd;
}

FILE *memory_stream(const std::string &text) {
  // A stream in memory cannot be empty: an empty text reads as the null device.
  if (text.empty()) return fopen("/dev/null", "re");
  return fmemopen(const_cast<char *>(text.data()), text.size(), "r");
}

} // namespace platform
