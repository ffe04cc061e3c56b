// SPDX-License-Identifier: GPL-2.0-or-later
// FileInfo: one file of the first tree with every copy of it found in the
// second tree; clearfilelist empties the file table and the result list.
#ifndef TREVALO_FILEINFO_H
#define TREVALO_FILEINFO_H

class FileInfo {
public:
  char *name;          // the file's name, without any directory
  char *relDir;        // relative prefix of its directory below the first root
  char *dir;           // its directory as the walk reached it
  int foundCount;      // copies found
  char **foundDir;     // per copy: the directory that holds it
  char **foundRelDir;  // per copy: its relative prefix below the second root
  char **foundName;    // per copy: its name as the second tree spells it
  bool *foundSame;     // per copy: the quiet comparison found it identical
  char **foundTrouble; // per copy: why it could not be compared, null when it was;
                       // the array itself null until a copy could not be

  FileInfo(const char *name, const char *dir, const char *relDir);
  virtual ~FileInfo();

  // Appends a copy with the outcome of its comparison: identical (same),
  // different, or, with a trouble text (diff's error lines), not compared
  // at all; returns the new foundCount.  Every outcome is recorded here.
  int AddFound(const char *name, const char *dir, const char *relDir, bool same,
               const char *trouble = 0);

  // Why copy j could not be compared, or null when it was.
  const char *trouble(int j) const { return foundTrouble ? foundTrouble[j] : 0; }

private:
  FileInfo(const FileInfo &) = delete;
  FileInfo &operator=(const FileInfo &) = delete;
};

// Empties the result list and the file table.
void clearfilelist();

// Changes every time the file table is emptied, so that whatever was worked
// out from an earlier table can tell that it is stale.
extern unsigned fiAryEpoch;

#endif
