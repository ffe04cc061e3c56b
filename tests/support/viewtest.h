// SPDX-License-Identifier: GPL-2.0-or-later
// The fixture of the tests that load a DiffView: the widget, a scratch
// directory, the recording UI seam, and no child left at the end.
#ifndef TREVALO_TESTS_VIEWTEST_H
#define TREVALO_TESTS_VIEWTEST_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "viewer/DiffView.h"

class ViewTest : public ::testing::Test {
protected:
  std::string dir;
  DiffView view{0, 0, 640, 480};

  void SetUp() override;
  void TearDown() override;
  std::string at(const std::string &name) const { return dir + "/" + name; }
  // Writes a file below the scratch directory; returns its path.
  std::string put(const std::string &name, const std::string &text);
  std::vector<std::string> rows() const;
};

#endif
