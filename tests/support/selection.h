// SPDX-License-Identifier: GPL-2.0-or-later
// Reading back what the program put into the X selections: in process
// through the toolkit's paste, or from another client (xclip).
#ifndef TREVALO_TESTS_SELECTION_H
#define TREVALO_TESTS_SELECTION_H

#include <string>

namespace selection {

// Makes this process own the primary selection with the given text, so that
// a later read shows whether anything was copied over it.
void put_primary(const char *text);

// The primary selection as this process holds it (the toolkit hands it to a
// receiver widget at once when the process owns it); empty otherwise.
std::string primary();

// The same two for the clipboard (what Ctrl+C copies).
void put_clipboard(const char *text);
std::string clipboard();

// Reads a selection ("primary" or "clipboard") with `xclip -o` while the
// event loop runs, so that this process can answer the request.  False when
// xclip fails (no owner, nothing selected) or cannot be started.
bool read_with_xclip(const char *which, std::string *text);

} // namespace selection

#endif
