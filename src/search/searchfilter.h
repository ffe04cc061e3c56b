// SPDX-License-Identifier: GPL-2.0-or-later
// The filter of a search: its text cut into inclusion and exclusion
// patterns, each a plain substring, and the tests the walk makes with them.
#ifndef TREVALO_SEARCHFILTER_H
#define TREVALO_SEARCHFILTER_H

class SearchFilter {
public:
  char *filter = 0;            // private copy of the text, cut into patterns
  char *filterAry[1024];       // inclusion patterns, pointing into filter
  int filterCount = 0;         // number of inclusion patterns, at most 1023
  char *filterOAry[1024];      // exclusion patterns, behind their '-'
  int filterOCount = 0;        // number of exclusion patterns, at most 1023

  SearchFilter() {}
  ~SearchFilter();

  // Cuts text into inclusion and exclusion patterns (blank, ',' and ';'
  // separate; a leading '-' marks an exclusion), replacing the patterns
  // of an earlier call.
  void parsefilter(const char *text);

  // An exclusion pattern in the entry's name or its relative prefix.
  bool excluded(const char *name, const char *rel) const;
  // No inclusion pattern, or one in the name.
  bool included(const char *name) const;

private:
  SearchFilter(const SearchFilter &) = delete;
  SearchFilter &operator=(const SearchFilter &) = delete;
};

#endif
