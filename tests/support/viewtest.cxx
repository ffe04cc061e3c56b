// SPDX-License-Identifier: GPL-2.0-or-later
// The DiffView fixture.
#include "support/viewtest.h"

#include <FL/x.H>

#include "support/diffrows.h"
#include "support/hooks.h"
#include "support/scratch.h"

void ViewTest::SetUp() {
  fl_open_display();
  hooks::install();
  dir = scratch::make_dir();
}

void ViewTest::TearDown() {
  // A failed EXPECT does not return, so the hooks are still restored and the directory removed
  // when a child is left.
  EXPECT_TRUE(scratch::no_children());
  hooks::restore();
  scratch::remove_tree(dir);
}

std::string ViewTest::put(const std::string &name, const std::string &text) {
  // Needs the dir that SetUp makes.
  scratch::write(at(name), text);
  return at(name);
}

std::vector<std::string> ViewTest::rows() const { return diffrows::rows(view); }
