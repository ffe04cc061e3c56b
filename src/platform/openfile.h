// SPDX-License-Identifier: GPL-2.0-or-later
// Opening for the viewer's loader: a regular file read as a stream without
// ever waiting on a FIFO, and a pipe made wider.
#ifndef TREVALO_PLATFORM_OPENFILE_H
#define TREVALO_PLATFORM_OPENFILE_H

#include <stddef.h>
#include <stdio.h>

namespace platform {

// The reason given for what exists but is neither a regular file nor a
// directory: a FIFO, a socket, a device.
extern const char kNotRegular[];

// path, after following links, open for reading through a buffer of
// buffer bytes, the descriptor close-on-exec.  Null with the reason in
// *why for anything but a regular file: the system's text for the error,
// that of EISDIR for a directory, kNotRegular for the rest.  The open does
// not wait for a writer, should a FIFO have taken the file's place.
FILE *open_regular(const char *path, size_t buffer, const char **why);

// Asks the system for a pipe buffer of bytes behind the stream, so that
// the writer at its other end stops less often; a refusal is no error.
void widen_pipe(FILE *pipe, int bytes);

} // namespace platform

#endif
