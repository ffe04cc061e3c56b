// SPDX-License-Identifier: GPL-2.0-or-later
// Content keys: each file of a search looked at once, read at most once
// and known by its size and a 128-bit hash; files with equal keys are
// confirmed equal by their bytes, so that no hash collision makes two
// different files the same.  Where diff ignores white space, the same read
// makes each file's white-space-free key too, and diff splits the files
// whose white-space-free keys are equal but not their bytes.
#ifndef TREVALO_CONTENTKEYS_H
#define TREVALO_CONTENTKEYS_H

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "platform/hashreader.h"

// Test hooks: every hash made is this one, so that files of one size
// collide (platform::blankKeysCollide does the same for the white-space-free
// keys); and a call once the files are looked at, before any is read.
extern bool contentkeysCollide;
extern void (*contentkeysBeforeReading)();

// Why a pair is not compared when its file at path changed size or
// vanished between the walk and its reading.
std::string changed_reason(const std::string &path);

namespace platform {
struct WhiteSpace;
}

class ContentKeys {
public:
  // options: diff's, which decide the pairs whose bytes differ but not
  // their white-space-free keys.
  explicit ContentKeys(const std::vector<std::string> &options = {});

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

  // The same where diff's options ignore white space, for the files of
  // one name, group: files of other sizes may be alike too, so every
  // regular file of firsts and seconds needs its key, and its
  // white-space-free key.  A file is of one group only.
  void want_all(const std::vector<int> &firsts, const std::vector<int> &seconds, int group);

  // Whether diff's options ignore white space: want_all, not want_alike.
  bool ignores_white_space() const { return blanks_ != 0; }

  // Reads and hashes every file wanted, side by side on width threads,
  // then confirms each class of equal keys that holds files of both sides
  // by the bytes of each member against the class's first; where diff
  // ignores white space, then splits each class of equal white-space-free
  // keys of one group that holds files of both sides by diff
  // (split_classes), once per distinct bytes of the class, unless
  // diff's options make no equivalence of it (diff_alike_is_equivalence):
  // then each such pair is diff's one by one.  poll is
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
    // Where diff ignores white space: the key without it; the group of
    // want_all, -1 for none; and the file whose bytes stand first for
    // those diff found alike to this file's in its group, -1 when not
    // known.
    platform::Hash128 blank_free{0, 0};
    int group = -1;
    int alike_as = -1;
  };
  enum { UNSURE = -2 };
  std::vector<std::string> options_;
  const platform::WhiteSpace *blanks_;
  bool splits_;  // classes of equal white-space-free keys are split by diff
  std::vector<File> files_;
  long read_ = 0;
  std::atomic<bool> stop_{false};  // the reading threads give up

  bool going(const std::function<bool()> &poll);

  void look_at(File &f);
  void read_one(File &f);
  bool confirm(int width, const std::function<bool()> &poll);
  void settle_unconfirmed(const std::vector<int> &members);
  void classes_to_split(std::vector<std::vector<int> > *classes,
                        std::vector<std::vector<int> > *members) const;
  bool split(int width, const std::function<bool()> &poll);
  Outcome by_bytes(const File &a, const File &b) const;
  bool comparable(const File &f) const { return f.kind == K_REGULAR; }
};

#endif
