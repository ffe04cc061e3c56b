// SPDX-License-Identifier: GPL-2.0-or-later
// A preloaded shim that fails one open: the FAILOPEN_NTH open of the path
// FAILOPEN_PATH, as named, fails with the errno FAILOPEN_ERRNO, in the
// process that loaded it and not in its forks.  program::run builds it
// with the C compiler and preloads it.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

static pid_t owner;
static int opens;

__attribute__((constructor)) static void start(void) { owner = getpid(); }

static int fails(const char *path) {
  const char *want = getenv("FAILOPEN_PATH"), *nth = getenv("FAILOPEN_NTH");
  const char *err = getenv("FAILOPEN_ERRNO");
  if (!want || !nth || !err || !path || strcmp(want, path) != 0 || getpid() != owner) return 0;
  if (__atomic_add_fetch(&opens, 1, __ATOMIC_SEQ_CST) != atoi(nth)) return 0;
  errno = atoi(err);
  return 1;
}

static mode_t mode_of(int flags, va_list ap) {
  return (flags & (O_CREAT | O_TMPFILE)) ? va_arg(ap, mode_t) : 0;
}

#define SHIM(name, params, args)                                    \
  int name params {                                                 \
    va_list ap;                                                     \
    va_start(ap, flags);                                            \
    mode_t mode = mode_of(flags, ap);                               \
    va_end(ap);                                                     \
    if (fails(path)) return -1;                                     \
    static int (*real) params;                                      \
    if (!real) real = (int (*) params)dlsym(RTLD_NEXT, #name);      \
    return real args;                                               \
  }

SHIM(open, (const char *path, int flags, ...), (path, flags, mode))
SHIM(open64, (const char *path, int flags, ...), (path, flags, mode))
SHIM(openat, (int dir, const char *path, int flags, ...), (dir, path, flags, mode))
SHIM(openat64, (int dir, const char *path, int flags, ...), (dir, path, flags, mode))
