// SPDX-License-Identifier: GPL-2.0-or-later
// Result lines handed out while the comparing pass still runs, each as soon
// as its place in the list is final, for a sink that takes them early.
#ifndef TREVALO_EARLYLINES_H
#define TREVALO_EARLYLINES_H

#include <string>

// Before the comparing pass.  on: lines may go out early.  That is so in
// project mode with names compared exactly, where a record can receive a
// copy only from the entry of its own relative path, which the second walk
// meets in the same byte order the first one did; elsewhere any later
// entry may still bring a copy, and every line waits for the end.
void early_begin(bool on);

// The comparing walk is at the entry name in the directory of relative
// prefix rel: no record before it in the walk's order gets a copy any more.
void early_passed(const std::string &rel, const std::string &name);

// Outcomes were recorded: lines held back for them may go.
void early_recorded();

// The walk is over: whatever is left is for the caller to list.  True when
// lines went out early, so the listing has begun.
bool early_end();

// True when path a comes before path b in the order of a walk, where the
// entries of a directory follow each other by strcmp of their names and a
// subdirectory's entries stand at its place: a '/' ranks below every byte.
bool walk_order_less(const std::string &a, const std::string &b);

#endif
