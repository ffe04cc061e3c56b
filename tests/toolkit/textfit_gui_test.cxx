// SPDX-License-Identifier: GPL-2.0-or-later
// Long message lines broken to a width, and the program's real alert window
// for a message about a very long path: on a 1024-pixel screen, every byte
// of the path still there.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <algorithm>
#include <string>
#include <vector>

#include "toolkit/textfit.h"
#include "toolkit/uihooks.h"

namespace {

std::vector<std::string> lines_of(const std::string &s) {
  std::vector<std::string> out(1);
  for (char c : s) {
    if (c == '\n') out.emplace_back();
    else out.back() += c;
  }
  return out;
}

std::string without_newlines(std::string s) {
  s.erase(std::remove(s.begin(), s.end(), '\n'), s.end());
  return s;
}

std::string long_path(size_t bytes) {
  std::string p;
  for (int i = 0; p.size() < bytes; i++) p += "/component-" + std::to_string(i);
  return p.substr(0, bytes);
}

class FitToWidth : public ::testing::Test {
protected:
  void SetUp() override {
    fl_open_display();
    fl_font(FL_HELVETICA, 14);
  }
};

TEST_F(FitToWidth, BreaksOnlyWhatIsTooWideAndKeepsEveryByte) {
  const std::string path = long_path(6000), word(3000, 'w');
  std::string utf8;
  while (utf8.size() < 3000) utf8 += "\xc3\xa8\xe2\x82\xac";  // è and €, two and three bytes
  struct Case {
    const char *name;
    std::string text;
    bool fits;  // comes back as it is
  } cases[] = {
    {"a message that fits", "Unable to open \"a\":\n\nNo such file or directory", true},
    {"a 6000-byte path", "Unable to open \"" + path + "\":\n\nNot a regular file", false},
    {"one word without breaks", word + "\n\nend", false},
    {"UTF-8 text", utf8, false},
    {"empty", "", true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::string fitted = fit_to_width(c.text.c_str(), 400);
    EXPECT_EQ(without_newlines(fitted), without_newlines(c.text));
    std::vector<std::string> in = lines_of(c.text), out = lines_of(fitted);
    EXPECT_GE(out.size(), in.size());
    for (const std::string &l : out) {
      EXPECT_LE(fl_width(l.c_str(), (int)l.size()), 400 + 2) << l;
      // No UTF-8 character is split: no line starts with a continuation byte.
      if (!l.empty()) {
        EXPECT_NE(l[0] & 0xC0, 0x80) << l;
      }
    }
    if (c.fits) {
      EXPECT_EQ(fitted, c.text);
    } else {
      EXPECT_GT(out.size(), in.size());
    }
  }
}

// A path breaks after a '/', so each piece reads as whole components.
TEST_F(FitToWidth, PathsBreakAfterASlash) {
  std::string path = long_path(2000);
  std::vector<std::string> out = lines_of(fit_to_width(path.c_str(), 400));
  ASSERT_GT(out.size(), 3u);
  for (size_t i = 0; i + 1 < out.size(); i++) {
    EXPECT_EQ(out[i].back(), '/') << out[i];
    EXPECT_GE(fl_width(out[i].c_str()), 400 * 2 / 3 - 1) << out[i];
  }
}

Fl_Window *alert_window = 0;
int alert_w = 0, alert_h = 0;

void close_alert(void *) {
  alert_window = Fl::first_window();
  if (!alert_window) return;
  alert_w = alert_window->w();
  alert_h = alert_window->h();
  alert_window->hide();  // the alert returns as its window goes
}

TEST(DefaultAlert, FitsTheScreenWithAVeryLongPath) {
  fl_open_display();
  const std::string path = long_path(6000);
  std::string message = "Unable to open \"" + path + "\":\n\nNot a regular file";
  Fl::add_timeout(0.2, close_alert);
  default_uihooks().alert(message.c_str());
  ASSERT_NE(alert_window, nullptr) << "no alert window was shown";
  EXPECT_GT(alert_w, 0);
  EXPECT_LE(alert_w, 1024);
  EXPECT_LE(alert_h, 1024);
  EXPECT_LT(fl_message_size_, 10) << "the alert's size is put back";
}

} // namespace
