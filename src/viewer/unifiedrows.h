// SPDX-License-Identifier: GPL-2.0-or-later
// The rows of a unified diff: the diff stream read beside the right-hand
// file, or, when diff ignored some differences, beside both files.
#ifndef TREVALO_UNIFIEDROWS_H
#define TREVALO_UNIFIEDROWS_H

#include <stdio.h>

class DiffModel;

namespace unified {

// The rows of diff's stream beside the right-hand file, appended to
// *rows: each hunk's lines paired, the lines between hunks and after the
// last one from the file.  While the stream is silent at its start the
// file is read ahead, a few megabytes at most.  False when diff found the
// two files binary and different: no rows then.
bool read_rows(FILE *diff, FILE *right, DiffModel *rows);

// The same when diff ignored some differences: each row's texts come from
// the left-hand and the right-hand file, read beside the stream, so that
// lines alike in diff's eyes are unchanged rows with their own texts.
bool read_rows_both(FILE *diff, FILE *left, FILE *right, DiffModel *rows);

} // namespace unified

#endif
