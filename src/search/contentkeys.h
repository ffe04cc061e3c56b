// SPDX-License-Identifier: GPL-2.0-or-later
// Content keys: each file of a search looked at once, read at most once
// and known by its size and a 128-bit hash; files with equal keys are
// confirmed equal by their bytes, so that no hash collision makes two
// different files the same.
#ifndef TREVALO_CONTENTKEYS_H
#define TREVALO_CONTENTKEYS_H

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "platform/hashreader.h"

// Test hooks: every hash made is this one, so that files of one size
// collide; and a call once the files are looked at, before any is read.
extern bool contentkeysCollide;
extern void (*contentkeysBeforeReading)();

// Why a pair is not compared when its file at path changed size or
// vanished between the walk and its reading.
std::string changed_reason(const std::string &path);

class ContentKeys {
public:
  // How a pair of files is decided.
  enum Outcome {
    SAME,      // two regular files with the same bytes
    DIFFER,    // two regular files whose sizes or bytes differ
    CHANGED,   // one changed size or vanished between the walk and its reading
    ASK_DIFF,  // not two readable regular files: diff decides
    OTHER      // a FIFO, a device or a socket: never opened
  };

  // A file of side 0 or 1 by its path; returns its number.
  int add(const std::string &path, int side);

  // Finds out what each file added is (kind, size, whether it can be
  // opened), side by side on width threads.  poll as for key.
  bool look(int width, const std::function<bool()> &poll);

  // Every pair of a file of firsts with a file of seconds will be decided:
  // each regular file whose size a regular file of the other list has
  // needs its key; with nonempty, only files of one byte or more do.
  void want_alike(const std::vector<int> &firsts, const std::vector<int> &seconds,
                  bool nonempty = false);

  // Reads and hashes every file wanted, side by side on width threads,
  // then confirms each class of equal keys that holds files of both sides
  // by the bytes of each member against the class's first.  poll is
  // called on this thread meanwhile; false from it stops the work, also
  // the reading of a file under way, and makes the result false.
  bool key(int width, const std::function<bool()> &poll);

  // The pair a, b once key has run.
  Outcome decide(int a, int b) const;

  // The class of file f once key has run: the first file added of those
  // with its bytes, the same for all of them and for no other file; -1
  // when its bytes are not known (not read, or not confirmed).
  int class_of(int f) const {
    return files_[f].state == READ && files_[f].same_as >= 0 ? files_[f].same_as : -1;
  }

  // File f's path, its size as the look found it (-1 for no regular file),
  // and whether it changed size or vanished between the walk and its
  // reading.
  const std::string &path(int f) const { return files_[f].path; }
  long long size(int f) const { return files_[f].size; }
  bool changed(int f) const { return files_[f].state == READ_CHANGED; }

  // Files read for their keys so far.
  long files_read() const { return read_; }

private:
  enum Kind : unsigned char { K_UNSEEN, K_REGULAR, K_UNREADABLE, K_DIR, K_OTHER, K_MISSING };
  enum State : unsigned char { NOT_READ, READ, READ_CHANGED, READ_FAILED };
  struct File {
    std::string path;
    long long size = -1;
    Kind kind = K_UNSEEN;
    State state = NOT_READ;
    bool side = false;
    bool wanted = false;
    platform::Hash128 hash{0, 0};
    // The file whose bytes it holds: itself unless confirmed, UNSURE when
    // its bytes could not be compared with those of its equal keys.
    int same_as = -1;
  };
  enum { UNSURE = -2 };
  std::vector<File> files_;
  long read_ = 0;
  std::atomic<bool> stop_{false};  // the reading threads give up

  bool going(const std::function<bool()> &poll);

  void look_at(File &f);
  void read_one(File &f);
  bool confirm(int width, const std::function<bool()> &poll);
  void settle_unconfirmed(const std::vector<int> &members);
  bool comparable(const File &f) const { return f.kind == K_REGULAR; }
};

#endif
