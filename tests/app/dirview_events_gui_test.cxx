// SPDX-License-Identifier: GPL-2.0-or-later
// The events that run while a directory view's pairs are compared: an
// opening asked for meanwhile opens nothing, and a close stops the load.
#include <gtest/gtest.h>

#include <FL/Fl.H>

#include "app/UImain.h"
#include "app/opendiff.h"
#include "support/hooks.h"
#include "support/trees.h"
#include "support/window.h"
#include "viewer/UIdiff.h"
#include "viewer/runoptions.h"

namespace {

// What the events inside the load do: once the window is on the screen, a
// second opening; from the tenth on, the close of every diff window shown.
struct Inside {
  std::string left, right;
  int pumps = 0;
  bool opened = false, closed = false;
};
Inside inside;

int pump() {
  Fl_Window *w = Fl::first_window();
  UIdiff *d = w ? dynamic_cast<UIdiff *>(w) : 0;
  if (d && ++inside.pumps == 5) {
    showcompare(inside.left, inside.right);
    inside.opened = true;
  } else if (d && inside.pumps >= 10) {
    d->hide();  // as Escape or the window manager's close does
    inside.closed = true;
  }
  return Fl::check();
}

TEST(DirviewEvents, AnOpeningMeanwhileOpensNothingAndACloseStopsTheLoad) {
  hooks::install();
  trees::main_window();
  trees::HangingDiff hang;
  trees::TempDir a, b;
  a.build({"f=a b\n"});
  b.build({"f=ab\n"});  // alike but for blanks: diff must decide
  set_run_diff_options({"--ignore-all-space"});
  inside.left = a.path();
  inside.right = b.path();
  hooks::pump = pump;
  showcompare(a.path(), b.path());
  hooks::pump = 0;
  set_run_diff_options({});
  EXPECT_TRUE(inside.opened && inside.closed);
  ASSERT_NE(wDiff, nullptr);
  EXPECT_FALSE(wDiff->shown());
  EXPECT_FALSE(wDiff->failed());
  EXPECT_TRUE(hooks::alerts.empty());
  std::vector<pid_t> pids = hang.pids();
  EXPECT_EQ(pids.size(), 1u) << "the one load ran diff, the opening inside it none";
  for (pid_t p : pids) EXPECT_TRUE(trees::ends_soon(p)) << "diff " << p << " still runs";
  hooks::restore();
}

} // namespace
