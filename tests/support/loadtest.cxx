// SPDX-License-Identifier: GPL-2.0-or-later
// The loads of a diff window without the window, and their fixture.
#include "support/loadtest.h"

#include "support/diffrows.h"
#include "support/scratch.h"
#include "viewer/loader.h"

// Passes a pair of paths through operands_of and loader::load into the shared rows, keeping the
// latest outcome and every non-empty alert, while the fixture gives each test its own scratch
// directory.
int Loads::load(const std::string &path, const std::string &path2) {
  last = loader::load(operands_of(path, path2), options, &rows);
  if (!last.alert.empty()) alerts.push_back(last.alert);
  return last.loaded;
}

void LoadTest::SetUp() { dir = scratch::make_dir(); }

void LoadTest::TearDown() {
  // Fails the test for a child still running or unreaped.
  EXPECT_TRUE(scratch::no_children());
  scratch::remove_tree(dir);
}

std::string LoadTest::put(const std::string &name, const std::string &text) {
  scratch::write(at(name), text);
  return at(name);
}

std::vector<std::string> LoadTest::rows() const { return diffrows::rows(loads.rows); }
