// SPDX-License-Identifier: GPL-2.0-or-later
// Names as the result list and the window titles show them: a control
// character or a backslash becomes an escape, so that every line reads
// whole and two names never show alike.
#ifndef TREVALO_PRINTABLE_H
#define TREVALO_PRINTABLE_H

#include <string>

// s itself when it holds no control character and no backslash; otherwise
// its shown form, kept in *keep: "\\" for a backslash, "\n" and "\t" for
// newline and tab, "\x01" and the like for the other bytes below 32 and for
// 127.  Every other byte stays as it is, so the form reads back one way.
const char *printable(const char *s, std::string *keep);

#endif
