// SPDX-License-Identifier: GPL-2.0-or-later
// Pairs of files that differ in blanks, tabs, line ends, blank lines, a
// final newline, bytes that only look like blanks, or in a binary file, and
// what GNU diff -q says of each under each of the 16 sets of its whitespace
// options: the table that the search, the report, the tree comparison and
// the viewer are tested with.  The table states the cases; the installed
// diff, run once per test program, states the truth.
#ifndef TREVALO_TESTS_BLANKPAIRS_H
#define TREVALO_TESTS_BLANKPAIRS_H

#include <gtest/gtest.h>
#include <sys/types.h>

#include <string>
#include <vector>

#include "platform/process.h"
#include "support/scratch.h"
#include "support/trees.h"

namespace blankpairs {

// A set of options is a sum of these; the sets are 0 to SETS - 1.
enum { SPACE_CHANGE = 1, ALL_SPACE = 2, BLANK_LINES = 4, TRAILING_CR = 8, SETS = 16 };

// The options of every set, in the order of the sets.
inline const std::vector<std::vector<std::string> > &option_sets() {
  static const std::vector<std::vector<std::string> > sets = [] {
    const char *words[] = {"--ignore-space-change", "--ignore-all-space", "--ignore-blank-lines",
                           "--strip-trailing-cr"};
    std::vector<std::vector<std::string> > all(SETS);
    for (int set = 0; set < SETS; set++)
      for (int bit = 0; bit < 4; bit++)
        if (set & (1 << bit)) all[set].push_back(words[bit]);
    return all;
  }();
  return sets;
}

// The sets of options as text, for messages.
inline std::string set_text(int set) { return ::testing::PrintToString(option_sets()[set]); }

struct Pair {
  const char *name;  // the file's name in both trees
  std::string left, right;
};

// "\0" in a literal ends a C string: a binary text is spelled out whole.
inline std::string bytes(const char *s, size_t n) { return std::string(s, n); }

inline const std::vector<Pair> &pairs() {
  static const std::vector<Pair> table = {
    {"blanks", "a b\nc\n", "a  b\nc\n"},
    {"inserted", "ab\n", "a b\n"},
    {"tab", "\tx\ny\n", "        x\ny\n"},
    {"trailing", "x\ny\n", "x  \ny\n"},
    {"crlf", "x\r\ny\r\n", "x\ny\n"},
    {"cronly", "x\ry\r", "x\ny\n"},
    {"crlast", "x\ny\r", "x\ny"},          // a lone CR ends the file
    {"crline", "x\n\r\ny\n", "x\ny\n"},    // a line of a lone CR
    {"crinside", "a\rb\n", "ab\n"},
    {"formfeed", "a\fb\n", "a b\n"},
    {"pagebreak", "x\n\f\ny\n", "x\ny\n"},
    {"vtab", "a\vb\n", "a b\n"},
    {"nbsp", "a\xc2\xa0" "b\n", "a b\n"},  // U+00A0 in UTF-8: no white space to diff
    {"nbspblank", "a\xc2\xa0" "b\n", "a\xc2\xa0 b\n"},
    {"blankline", "x\ny\n", "x\n\ny\n"},
    {"blankstart", "\n\nx\n", "x\n"},
    {"blankend", "x\n\n\n", "x\n"},
    // A blank line moved past a line is alike to -B one way round only:
    // what diff says depends on which file comes first.
    {"blankmoved", "\nx\n", "x\n\n"},
    {"blankmovedback", "x\n\n", "\nx\n"},
    {"spaceline", "x\n  \ny\n", "x\ny\n"},
    {"finalnl", "x\ny", "x\ny\n"},
    {"blankonly", " \t\n\n", ""},
    {"combined", "a b\n\nc\n", "ab\nc\n"},
    // A NUL early makes both binary to diff, which then compares their
    // bytes whatever the options: one more blank, and a blank for a tab.
    {"binary", bytes("\0a b\n", 5), bytes("\0a  b\n", 6)},
    {"binarytab", bytes("\0a b\n", 5), bytes("\0a\tb\n", 5)},
    {"text", "a\n", "b\n"},
    {"same", "a b\n", "a b\n"},
    {"empty", "", ""},
  };
  return table;
}

// The subdirectory that holds the pair called name alone (see build).
inline std::string apart(const std::string &name) { return "in-" + name; }

// Writes every pair's left side into a and its right into b, making the
// directories: at the top, and with apart set also each pair again in a
// subdirectory of its own (apart(NAME)/NAME).
inline void build(const std::string &a, const std::string &b, bool apart_too = false) {
  for (const Pair &p : pairs())
    for (const auto &side : {std::make_pair(&a, &p.left), std::make_pair(&b, &p.right)}) {
      std::vector<std::string> paths = {*side.first + "/" + p.name};
      if (apart_too) paths.push_back(*side.first + "/" + apart(p.name) + "/" + p.name);
      for (const std::string &path : paths) {
        trees::make_parents(path);
        scratch::write(path, *side.second);
      }
    }
}

// One name, class.txt, at a few places of each tree, all its files but one
// of the same bytes once every blank, tab, CR and newline is taken out:
// diff tells some of them apart under a set and takes others for the same,
// and in library mode each of the first tree's files pairs with every one
// of the second's.  Two copies have the same bytes.
struct Copy {
  const char *rel;
  std::string text;
};

inline const std::vector<Copy> &class_firsts() {
  static const std::vector<Copy> files = {
    {"class.txt", "a b\nc\n"},
    {"p/class.txt", "a\tb\r\nc\r\n"},
    {"q/class.txt", "a b\n\nc\n"},
  };
  return files;
}

inline const std::vector<Copy> &class_copies() {
  static const std::vector<Copy> files = {
    {"class.txt", "ab\nc\n"},          // the same under -w only
    {"p/class.txt", "a b\nc\n"},
    {"q/class.txt", "a b\nc\n\n"},  // alike to -B to the first, one way round only
    {"c1/class.txt", "a  b\nc\n"},
    {"c2/class.txt", "a b\r\nc\r\n"},
    {"c3/class.txt", "a b\n\nc\n"},    // not the same under -w
    {"c4/class.txt", "a  b\nc\n"},     // the bytes of c1
    {"c5/class.txt", "a b\nc"},
    {"c6/class.txt", "a\tb\r\n\r\nc\r\n"},
    {"c7/class.txt", "a b\nd\n"},      // a real change
  };
  return files;
}

// Writes the class's files into a and b, making their directories.
inline void build_class(const std::string &a, const std::string &b) {
  for (const auto &side :
       {std::make_pair(&a, &class_firsts()), std::make_pair(&b, &class_copies())})
    for (const Copy &c : *side.second) {
      trees::make_parents(*side.first + "/" + c.rel);
      scratch::write(*side.first + "/" + c.rel, c.text);
    }
}

// Expectations written by hand: they pin down what the table is for, and
// hold for every diff that means what GNU diff means.
struct Pin {
  const char *name;  // a pair of pairs(), or FIRST|COPY of the class
  int set;           // a set of options, or EVERY
  char same;         // 'S' identical, 'D' different, with the second file first
  char left_first = 0;  // the same with the first file first, where it differs
};
enum { EVERY = -1 };

inline const std::vector<Pin> &pins() {
  static const std::vector<Pin> list = {
    {"nbsp", EVERY, 'D'},         // two bytes that are no white space
    {"nbspblank", ALL_SPACE, 'S'},
    {"binary", EVERY, 'D'},       // diff compares binary files byte by byte
    {"binarytab", EVERY, 'D'},
    {"text", EVERY, 'D'},
    {"same", EVERY, 'S'},
    {"empty", EVERY, 'S'},
    {"vtab", ALL_SPACE, 'S'},     // a vertical tab, a form feed and a CR are white space
    {"formfeed", ALL_SPACE, 'S'},
    {"crinside", ALL_SPACE, 'S'},
    {"crlf", TRAILING_CR, 'S'},
    {"crlf", 0, 'D'},
    {"spaceline", BLANK_LINES, 'D'},  // a line of blanks is no blank line alone
    {"spaceline", ALL_SPACE | BLANK_LINES, 'S'},
    {"blankonly", ALL_SPACE | BLANK_LINES, 'S'},
    {"class.txt|c1/class.txt", ALL_SPACE, 'S'},  // a class that -w splits
    {"class.txt|c3/class.txt", ALL_SPACE, 'D'},
    {"blankmoved", BLANK_LINES, 'D', 'S'},
    {"blankmovedback", BLANK_LINES, 'S', 'D'},
    {"q/class.txt|q/class.txt", BLANK_LINES, 'D'},
    {"class.txt|q/class.txt", BLANK_LINES, 'S'},
    {"q/class.txt|c3/class.txt", BLANK_LINES, 'S'},
  };
  return list;
}

// What diff -q says, per set of options: 'S' (status 0) or 'D' (status
// 1), '?' for anything else.  The search runs diff with the second tree's
// file first; the directory views and the diff window with the left one.
struct Truth {
  std::vector<std::string> rows;       // per pair of pairs(), SETS letters, right file first
  std::vector<std::string> left_rows;  // the same, left file first
  std::vector<std::vector<std::string> > klass;  // [first][copy] of the class, copy first
  std::string faults;  // pins diff did not bear out, and odd statuses
};

// What the truth says of a pin's pair, the second file first (or with
// left_first the first file first: pairs() only); null for a name it does
// not know.
inline const std::string *said_of(const Truth &t, const std::string &name, bool left_first) {
  for (size_t r = 0; r < pairs().size(); r++)
    if (name == pairs()[r].name) return left_first ? &t.left_rows[r] : &t.rows[r];
  for (size_t f = 0; f < class_firsts().size() && !left_first; f++)
    for (size_t c = 0; c < class_copies().size(); c++)
      if (name == std::string(class_firsts()[f].rel) + "|" + class_copies()[c].rel)
        return &t.klass[f][c];
  return 0;
}

// diff -q with one set on each pair of texts written as N.l and N.r in
// dir, N.r first unless left_first, all side by side: a letter a pair,
// faults told in *faults.
inline std::string diff_says(const std::string &dir, size_t count, int set, bool left_first,
                             std::string *faults) {
  std::vector<pid_t> pids;
  for (size_t i = 0; i < count; i++) {
    std::vector<std::string> args = {"diff", "-q"};
    args.insert(args.end(), option_sets()[set].begin(), option_sets()[set].end());
    std::string l = dir + "/" + std::to_string(i) + ".l", r = dir + "/" + std::to_string(i) + ".r";
    args.insert(args.end(), {"--", left_first ? l : r, left_first ? r : l});
    std::vector<const char *> argv;
    for (const std::string &s : args) argv.push_back(s.c_str());
    argv.push_back(0);
    pids.push_back(platform::spawn_quiet(argv.data()));
  }
  std::string said;
  for (size_t i = 0; i < count; i++) {
    int status = pids[i] < 0 ? -1 : platform::wait_exit(pids[i]);
    said += status == 0 ? 'S' : status == 1 ? 'D' : '?';
    if (status != 0 && status != 1)
      *faults += "diff -q " + set_text(set) + " on pair " + std::to_string(i) + ": status " +
                 std::to_string(status) + "\n";
  }
  return said;
}

// Adds to t.faults where t does not say what pin says.
inline void hold_to(Truth &t, const Pin &pin) {
  for (bool left_first : {false, true}) {
    const std::string *row = said_of(t, pin.name, left_first);
    char same = left_first && pin.left_first ? pin.left_first : pin.same;
    if (!row) {
      if (!left_first) t.faults += std::string("no pair called ") + pin.name + "\n";
      continue;
    }
    for (int set = 0; set < SETS; set++)
      if ((pin.set == EVERY || pin.set == set) && (*row)[set] != same)
        t.faults += std::string(pin.name) + " " + set_text(set) +
                    (left_first ? " left first" : "") + ": diff says " + (*row)[set] +
                    ", the pin " + same + "\n";
  }
}

// Runs diff -q with every set on every pair, then holds it to the pins.
inline Truth find_truth() {
  std::vector<std::pair<std::string, std::string> > texts;
  for (const Pair &p : pairs()) texts.push_back({p.left, p.right});
  for (const Copy &f : class_firsts())
    for (const Copy &c : class_copies()) texts.push_back({f.text, c.text});
  std::string dir = scratch::make_dir();
  for (size_t i = 0; i < texts.size(); i++) {
    scratch::write(dir + "/" + std::to_string(i) + ".l", texts[i].first);
    scratch::write(dir + "/" + std::to_string(i) + ".r", texts[i].second);
  }
  Truth t;
  std::vector<std::string> said(texts.size()), left(pairs().size());
  for (int set = 0; set < SETS; set++) {
    std::string column = diff_says(dir, texts.size(), set, false, &t.faults);
    std::string left_column = diff_says(dir, pairs().size(), set, true, &t.faults);
    for (size_t i = 0; i < texts.size(); i++) said[i] += column[i];
    for (size_t i = 0; i < pairs().size(); i++) left[i] += left_column[i];
  }
  scratch::remove_tree(dir);
  size_t at = pairs().size();
  t.rows.assign(said.begin(), said.begin() + at);
  t.left_rows = left;
  for (size_t f = 0; f < class_firsts().size(); f++, at += class_copies().size())
    t.klass.emplace_back(said.begin() + at, said.begin() + at + class_copies().size());
  for (const Pin &pin : pins()) hold_to(t, pin);
  return t;
}

// The truth, found on the first call; every call fails the running test
// when diff did not bear out a pin.
inline const Truth &truth() {
  static const Truth t = find_truth();
  EXPECT_EQ(t.faults, "");
  return t;
}

// A pair the search makes of trees written by build and build_class: the
// relative paths of its two files, and what diff -q with a set says of it.
struct Outcome {
  std::string first, second;
  char same;
};

// Every pair the search makes under the set, in project mode or library
// mode (where each of the class's first files pairs with every copy).
inline std::vector<Outcome> outcomes(int set, bool project) {
  const Truth &t = truth();
  std::vector<Outcome> out;
  for (size_t r = 0; r < pairs().size(); r++)
    out.push_back({pairs()[r].name, pairs()[r].name, t.rows[r][set]});
  for (size_t f = 0; f < class_firsts().size(); f++)
    for (size_t c = 0; c < class_copies().size(); c++)
      if (!project || std::string(class_firsts()[f].rel) == class_copies()[c].rel)
        out.push_back({class_firsts()[f].rel, class_copies()[c].rel, t.klass[f][c][set]});
  return out;
}

} // namespace blankpairs

#endif
