// SPDX-License-Identifier: GPL-2.0-or-later
// The loads of a diff window without the window: what the user gave goes
// through the loaders into rows, and what each load said is kept; and the
// fixture of the tests that load, with a scratch directory and no child
// left at the end.  No toolkit, no display.
#ifndef TREVALO_TESTS_LOADTEST_H
#define TREVALO_TESTS_LOADTEST_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "viewer/diffmodel.h"
#include "viewer/outcome.h"

struct Loads {
  DiffModel rows;
  std::vector<std::string> options;  // diff's
  LoadOutcome last;                  // what the last load said
  std::vector<std::string> alerts;   // every alert the window would have shown, in order

  // path against path2 as a window loads them: 1 when there are rows to
  // show, 0 when the load failed (its alert kept).
  int load(const std::string &path, const std::string &path2);
  int num_lines() const { return rows.num_lines(); }
  const DiffLine *line(int i) const { return rows.line(i); }
  bool directory() const { return rows.directory(); }
  const std::string &title_note() const { return last.note; }
};

class LoadTest : public ::testing::Test {
protected:
  std::string dir;
  Loads loads;

  void SetUp() override;
  void TearDown() override;
  std::string at(const std::string &name) const { return dir + "/" + name; }
  // Writes a file below the scratch directory; returns its path.
  std::string put(const std::string &name, const std::string &text);
  std::vector<std::string> rows() const;
};

#endif
