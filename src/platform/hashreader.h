// SPDX-License-Identifier: GPL-2.0-or-later
// A file read once from start to end and hashed on the way (XXH3, 128
// bits), as it is and with its white space taken out, in a block of
// memory whatever its size.
#ifndef TREVALO_PLATFORM_HASHREADER_H
#define TREVALO_PLATFORM_HASHREADER_H

#include <atomic>

namespace platform {

struct WhiteSpace;

struct Hash128 {
  unsigned long long low, high;
  bool operator==(const Hash128 &o) const { return low == o.low && high == o.high; }
};

// Test hook: every white-space-free key made is the same, so that every
// pair whose bytes differ is left to diff.
extern bool blankKeysCollide;

enum HashRead {
  HASH_READ,     // read whole, *hash holds its hash
  HASH_CHANGED,  // not a regular file of the expected size any more, or it
                 // grew or shrank while it was read
  HASH_FAILED    // could not be opened or read
};

// Reads the regular file path, which the walk saw with size bytes, and
// hashes its contents into *hash (none when hash is null) and, with
// blanks, its contents without the bytes blanks holds into *blank_free,
// in the same read.  Never blocks on a FIFO or a device put in its place.
// Buffers of its own per thread.  Once *stop is set (when stop is given)
// it reads no further block and says HASH_FAILED.
HashRead hash_file(const char *path, long long size, Hash128 *hash,
                   const std::atomic<bool> *stop = 0, const WhiteSpace *blanks = 0,
                   Hash128 *blank_free = 0);

// The same for the open descriptor fd, read from where it stands.
HashRead hash_fd(int fd, long long size, Hash128 *hash, const std::atomic<bool> *stop = 0,
                 const WhiteSpace *blanks = 0, Hash128 *blank_free = 0);

} // namespace platform

#endif
