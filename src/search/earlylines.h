// SPDX-License-Identifier: GPL-2.0-or-later
// Result lines handed out while the comparing pass still runs, each as soon
// as its place in the list is final, for a sink that takes them early.
#ifndef TREVALO_EARLYLINES_H
#define TREVALO_EARLYLINES_H

#include <string>

// Before the comparing pass; on: lines may go out early.  A record's lines
// are final once no copy can come for it any more and its comparisons are
// recorded.  in_order: project mode with names compared exactly, where a
// record can receive a copy only from the entry of its own relative path,
// which the second walk meets in the byte order the first one did, so a
// record is done with once the walk is past it; otherwise any entry may
// still bring a copy, until the walk is over.
void early_begin(bool on, bool in_order);

// The comparing walk is at the entry name in the directory of relative
// prefix rel: with in_order, no record before it gets a copy any more.
void early_passed(const std::string &rel, const std::string &name);

// The comparing walk is over: no record gets a copy any more, only the
// outcomes of the comparisons asked for are still to come.
void early_walked();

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
