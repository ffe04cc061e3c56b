// SPDX-License-Identifier: GPL-2.0-or-later
// The hashing reader: one descriptor, one block reused, XXH3-128 streamed
// over the contents, and the size checked before and after.
#include "platform/hashreader.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <xxhash.h>

namespace platform {

namespace {

enum { BLOCK = 128 * 1024 };
thread_local char block[BLOCK];

// The contents to their end into state; the bytes read, or -1 on error
// or once *stop is set.
long long hash_contents(int fd, XXH3_state_t *state, const std::atomic<bool> *stop) {
  long long total = 0;
  for (;;) {
    if (stop && *stop) return -1;
    ssize_t n = read(fd, block, BLOCK);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) return total;
    XXH3_128bits_update(state, block, (size_t)n);
    total += n;
  }
}

HashRead hash_open(int fd, long long size, Hash128 *hash, const std::atomic<bool> *stop) {
  struct stat st;
  if (fstat(fd, &st) != 0) return HASH_FAILED;
  if (!S_ISREG(st.st_mode) || st.st_size != size) return HASH_CHANGED;
  posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  XXH3_state_t *state = XXH3_createState();
  if (!state) return HASH_FAILED;
  XXH3_128bits_reset(state);
  long long got = hash_contents(fd, state, stop);
  XXH128_hash_t h = XXH3_128bits_digest(state);
  XXH3_freeState(state);
  if (got < 0) return HASH_FAILED;
  if (got != size || fstat(fd, &st) != 0 || st.st_size != size) return HASH_CHANGED;
  hash->low = h.low64;
  hash->high = h.high64;
  return HASH_READ;
}

} // namespace

HashRead hash_file(const char *path, long long size, Hash128 *hash,
                   const std::atomic<bool> *stop) {
  int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return errno == ENOENT ? HASH_CHANGED : HASH_FAILED;
  HashRead r = hash_open(fd, size, hash, stop);
  close(fd);
  return r;
}

} // namespace platform
