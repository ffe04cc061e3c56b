// SPDX-License-Identifier: GPL-2.0-or-later
// Byte comparison of two regular files: sizes first, then the contents in
// large blocks, stopping at the first block that differs; where white
// space may be ignored, the white-space-free keys of files that differ.
#include "platform/samebytes.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/hashreader.h"

namespace platform {

namespace {

enum { BLOCK = 64 * 1024 };
thread_local char block_a[BLOCK], block_b[BLOCK];

// Reads up to want bytes, fewer only at the end of the file; -1 on error.
ssize_t read_upto(int fd, char *buf, size_t want) {
  size_t got = 0;
  while (got < want) {
    ssize_t n = read(fd, buf + got, want - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    got += n;
  }
  return (ssize_t)got;
}

bool special(const struct stat &st) {
  return S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ||
         S_ISSOCK(st.st_mode);
}

// One special file on both sides: the same FIFO, socket or device node,
// or two nodes of one device, which diff takes for the same file too.
bool one_special(const struct stat &sa, const struct stat &sb) {
  if (!special(sa) || !special(sb)) return false;
  if (sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino) return true;
  bool devices = (S_ISCHR(sa.st_mode) && S_ISCHR(sb.st_mode)) ||
                 (S_ISBLK(sa.st_mode) && S_ISBLK(sb.st_mode));
  return devices && sa.st_rdev == sb.st_rdev;
}

// Whether the kinds alone decide the pair, and *bytes then: anything but
// two regular files is never read.
bool kinds_decide(const struct stat &sa, const struct stat &sb, Bytes *bytes) {
  if (special(sa) || special(sb)) *bytes = one_special(sa, sb) ? BYTES_SAME : BYTES_SPECIAL;
  else if (!S_ISREG(sa.st_mode) || !S_ISREG(sb.st_mode)) *bytes = BYTES_UNKNOWN;
  else return false;
  return true;
}

// Both descriptors to their ends, block by block; a read that fails, or
// a stop, leaves the answer open.
Bytes same_contents(int fa, int fb, const std::atomic<bool> *stop) {
  for (;;) {
    if (stop && *stop) return BYTES_UNKNOWN;
    ssize_t na = read_upto(fa, block_a, BLOCK), nb = read_upto(fb, block_b, BLOCK);
    if (na < 0 || nb < 0) return BYTES_UNKNOWN;
    if (na != nb || memcmp(block_a, block_b, na) != 0) return BYTES_DIFFER;
    if (na < BLOCK) return BYTES_SAME;
  }
}

// Opened without blocking or taking a terminal, in case the path was
// replaced by something else since it was looked at.
int open_plain(const char *path) {
  return open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
}

// The white-space-free key of fd, a regular file of size bytes, read
// whole from its start.
HashRead key_of(int fd, long long size, const WhiteSpace &blanks, Hash128 *key,
                const std::atomic<bool> *stop) {
  if (lseek(fd, 0, SEEK_SET) != 0) return HASH_FAILED;
  return hash_fd(fd, size, 0, stop, &blanks, key);
}

Bytes compare_open(int fa, int fb, const WhiteSpace *blanks, const std::atomic<bool> *stop) {
  struct stat sa, sb;
  if (fstat(fa, &sa) != 0 || fstat(fb, &sb) != 0) return BYTES_UNKNOWN;
  Bytes kinds;
  if (kinds_decide(sa, sb, &kinds)) return kinds;  // either may have been replaced since
  if (sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino) return BYTES_SAME;
  Bytes bytes = sa.st_size != sb.st_size ? BYTES_DIFFER : same_contents(fa, fb, stop);
  if (bytes != BYTES_DIFFER || !blanks) return bytes;
  Hash128 ka, kb;
  if (key_of(fa, sa.st_size, *blanks, &ka, stop) != HASH_READ ||
      key_of(fb, sb.st_size, *blanks, &kb, stop) != HASH_READ)
    return BYTES_UNKNOWN;
  return ka == kb ? BYTES_UNKNOWN : BYTES_DIFFER;
}

Bytes compare_files(const char *a, const char *b, const WhiteSpace *blanks,
                    const std::atomic<bool> *stop) {
  struct stat sa, sb;
  if (stat(a, &sa) != 0 || stat(b, &sb) != 0) return BYTES_UNKNOWN;
  Bytes kinds;
  if (kinds_decide(sa, sb, &kinds)) return kinds;
  int fa = open_plain(a);
  if (fa < 0) return BYTES_UNKNOWN;
  int fb = open_plain(b);
  Bytes bytes = fb < 0 ? BYTES_UNKNOWN : compare_open(fa, fb, blanks, stop);
  if (fb >= 0) close(fb);
  close(fa);
  return bytes;
}

} // namespace

Bytes compare_bytes(const char *a, const char *b, const std::atomic<bool> *stop) {
  return compare_files(a, b, 0, stop);
}

Bytes compare_bytes_blank_free(const char *a, const char *b, const WhiteSpace *blanks,
                               const std::atomic<bool> *stop) {
  return compare_files(a, b, blanks, stop);
}

bool bytes_by_facts(const FileFacts &a, const FileFacts &b, Bytes *out) {
  if (a.kind == KIND_OTHER || b.kind == KIND_OTHER) *out = BYTES_SPECIAL;
  else if (a.size < 0 || b.size < 0) *out = BYTES_UNKNOWN;  // no regular file seen
  else if (a.dev == b.dev && a.ino == b.ino) *out = BYTES_SAME;
  else if (a.size != b.size) *out = BYTES_DIFFER;
  else return false;
  return true;
}

namespace {

// Compares the size bytes of fa and fb that the walk saw, block by block,
// reading one byte more at the end to make sure both end there.  A file
// that does not is no longer the one seen: SEEN_CHANGED_A or _B.
Seen seen_contents(int fa, int fb, long long size, const std::atomic<bool> *stop) {
  for (long long left = size;; left -= BLOCK) {
    if (stop && *stop) return SEEN_UNREADABLE;
    bool last = left < BLOCK;
    size_t want = last ? (size_t)left + 1 : (size_t)BLOCK;
    ssize_t expect = last ? (ssize_t)left : (ssize_t)BLOCK;
    ssize_t na = read_upto(fa, block_a, want), nb = read_upto(fb, block_b, want);
    if (na < 0 || nb < 0) return SEEN_UNREADABLE;
    if (na != expect) return SEEN_CHANGED_A;
    if (nb != expect) return SEEN_CHANGED_B;
    if (memcmp(block_a, block_b, na) != 0) return SEEN_DIFFER;
    if (last) return SEEN_SAME;
  }
}

// Two files seen with sizes sa and sb whose bytes differ, by their
// white-space-free keys.
Seen seen_keys(int fa, long long sa, int fb, long long sb, const WhiteSpace &blanks,
               const std::atomic<bool> *stop) {
  Hash128 ka, kb;
  HashRead ra = key_of(fa, sa, blanks, &ka, stop);
  if (ra != HASH_READ) return ra == HASH_CHANGED ? SEEN_CHANGED_A : SEEN_UNREADABLE;
  HashRead rb = key_of(fb, sb, blanks, &kb, stop);
  if (rb != HASH_READ) return rb == HASH_CHANGED ? SEEN_CHANGED_B : SEEN_UNREADABLE;
  return ka == kb ? SEEN_ALIKE : SEEN_DIFFER;
}

} // namespace

Seen compare_seen(const char *a, const char *b, long long size, int *err,
                  const std::atomic<bool> *stop) {
  return compare_seen_blank_free(a, size, b, size, 0, err, stop);
}

Seen compare_seen_blank_free(const char *a, long long size_a, const char *b, long long size_b,
                             const WhiteSpace *blanks, int *err,
                             const std::atomic<bool> *stop) {
  *err = 0;
  int fa = open_plain(a);
  if (fa < 0) {
    *err = errno;
    return errno == ENOENT ? SEEN_CHANGED_A : SEEN_UNREADABLE;
  }
  int fb = open_plain(b);
  if (fb < 0) {
    *err = errno;
    close(fa);
    return *err == ENOENT ? SEEN_CHANGED_B : SEEN_UNREADABLE;
  }
  Seen seen = size_a == size_b ? seen_contents(fa, fb, size_a, stop) : SEEN_DIFFER;
  if (seen == SEEN_DIFFER && blanks) seen = seen_keys(fa, size_a, fb, size_b, *blanks, stop);
  close(fb);
  close(fa);
  return seen;
}

bool same_special(const char *a, const char *b) {
  struct stat sa, sb;
  return stat(a, &sa) == 0 && stat(b, &sb) == 0 && one_special(sa, sb);
}

} // namespace platform
