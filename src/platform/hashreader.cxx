// SPDX-License-Identifier: GPL-2.0-or-later
// The hashing reader: one descriptor, one block reused, XXH3-128 streamed
// over the contents (and over them without white space), and the size
// checked before and after.
#include "platform/hashreader.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <xxhash.h>

#include "platform/whitespace.h"

namespace platform {

bool blankKeysCollide = false;

namespace {

enum { BLOCK = 128 * 1024 };
thread_local char block[BLOCK];

// The streams a reading feeds: the contents, and the contents without
// white space; either may be absent.
struct Streams {
  XXH3_state_t *whole = 0, *free = 0;
  const WhiteSpace *blanks = 0;

  bool made(bool want_whole, const WhiteSpace *ws) {
    blanks = ws;
    if (want_whole && !(whole = XXH3_createState())) return false;
    if (ws && !(free = XXH3_createState())) return false;
    if (whole) XXH3_128bits_reset(whole);
    if (free) XXH3_128bits_reset(free);
    return true;
  }
  // Strips the white space from bytes in place once the whole stream has
  // them (strip_white never writes ahead of what it has read).
  void update(char *bytes, size_t n) {
    if (whole) XXH3_128bits_update(whole, bytes, n);
    if (free) XXH3_128bits_update(free, bytes, strip_white(*blanks, bytes, n, bytes));
  }
  ~Streams() {
    if (whole) XXH3_freeState(whole);
    if (free) XXH3_freeState(free);
  }
};

Hash128 digest(XXH3_state_t *state) {
  XXH128_hash_t h = XXH3_128bits_digest(state);
  return Hash128{h.low64, h.high64};
}

// The contents to their end into the streams; the bytes read, or -1 on
// error or once *stop is set.
long long hash_contents(int fd, Streams *streams, const std::atomic<bool> *stop) {
  long long total = 0;
  for (;;) {
    if (stop && *stop) return -1;
    ssize_t n = read(fd, block, BLOCK);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) return total;
    streams->update(block, (size_t)n);
    total += n;
  }
}

} // namespace

HashRead hash_fd(int fd, long long size, Hash128 *hash, const std::atomic<bool> *stop,
                 const WhiteSpace *blanks, Hash128 *blank_free) {
  struct stat st;
  if (fstat(fd, &st) != 0) return HASH_FAILED;
  if (!S_ISREG(st.st_mode) || st.st_size != size) return HASH_CHANGED;
  posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  Streams streams;
  if (!streams.made(hash != 0, blank_free ? blanks : 0)) return HASH_FAILED;
  long long got = hash_contents(fd, &streams, stop);
  if (got < 0) return HASH_FAILED;
  if (got != size || fstat(fd, &st) != 0 || st.st_size != size) return HASH_CHANGED;
  if (streams.whole) *hash = digest(streams.whole);
  if (streams.free) *blank_free = blankKeysCollide ? Hash128{0, 0} : digest(streams.free);
  return HASH_READ;
}

HashRead hash_file(const char *path, long long size, Hash128 *hash,
                   const std::atomic<bool> *stop, const WhiteSpace *blanks,
                   Hash128 *blank_free) {
  int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return errno == ENOENT ? HASH_CHANGED : HASH_FAILED;
  HashRead r = hash_fd(fd, size, hash, stop, blanks, blank_free);
  close(fd);
  return r;
}

} // namespace platform
