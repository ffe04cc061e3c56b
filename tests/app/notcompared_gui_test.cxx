// SPDX-License-Identifier: GPL-2.0-or-later
// A pair diff cannot compare, in the main window: its light red line,
// drawn apart from the other outcomes, and on a double click an alert with
// diff's reason instead of a diff window.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Image_Surface.H>
#include <FL/fl_draw.H>

#include <string>
#include <vector>

#include "app/UImain.h"
#include "app/opendiff.h"
#include "app/windowsearch.h"
#include "search/search.h"
#include "support/events.h"
#include "support/hooks.h"
#include "support/trees.h"
#include "support/window.h"

namespace {

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb &o) const { return r == o.r && g == o.g && b == o.b; }
};

std::ostream &operator<<(std::ostream &os, const Rgb &c) {
  return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// The background of each listed line, taken near the list's right edge,
// away from the text, as the list draws itself.
std::vector<Rgb> line_backgrounds(ResultList *list, int height) {
  std::vector<uchar> px;
  int w = list->w(), h = list->h();
  {
    Fl_Image_Surface surface(w, h);
    surface.set_current();
    surface.draw(list, 0, 0);
    Fl_RGB_Image *img = surface.image();
    const uchar *data = reinterpret_cast<const uchar *>(img->data()[0]);
    px.assign(data, data + size_t(img->w()) * img->h() * 3);
    w = img->w();
    delete img;
  }
  Fl_Display_Device::display_device()->set_current();
  std::vector<Rgb> rows;
  for (int n = 1; n <= list->size(); n++) {
    size_t at = (size_t(2 + (n - 1) * height + height / 2) * w + (w - 12)) * 3;
    rows.push_back(Rgb{px[at], px[at + 1], px[at + 2]});
  }
  return rows;
}

class NotComparedTest : public trees::WindowSearchTest {};

TEST_F(NotComparedTest, ALightRedLineWhoseDoubleClickTellsWhy) {
  trees::main_window();
  a.build({"differs=1\n", "gone=1\n", "missing=1\n", "same=1\n"});
  b.build({"differs=2\n", "gone->nowhere", "same=1\n"});
  trees::fill_fields(search, false);
  fillfilelist();
  ASSERT_EQ(trees::list_lines(),
            (std::vector<std::string>{"@B3PROG/differs differente da LIBR/differs",
                                      "@B4289374720PROG/gone non confrontabile con LIBR/gone",
                                      "@B50PROG/missing non presente",
                                      "PROG/same copia di LIBR/same"}));
  ResultList *list = UI->filelist;
  list->deselect();
  fl_font(FL_COURIER, 12);
  int height = fl_height() + 2;
  std::vector<Rgb> rows = line_backgrounds(list, height);
  EXPECT_EQ(rows, (std::vector<Rgb>{{255, 255, 0}, {255, 170, 170}, {203, 203, 203},
                                    {255, 255, 255}}));

  int x = list->x() + 40, y = list->y() + 2 + height + height / 2;  // line 2
  Fl::focus(list);
  events::push(list, x, y, 0);
  events::release(list, x, y);
  events::push(list, x, y, 1);
  events::mouse(list, FL_RELEASE, x, y, 1);
  ASSERT_EQ(list->value(), 2);
  ASSERT_EQ(hooks::alerts.size(), 1u);
  const std::string &why = hooks::alerts[0];
  EXPECT_EQ(why.rfind("diff: ", 0), 0u) << why;
  EXPECT_NE(why.find(b / "gone"), std::string::npos) << why;
  EXPECT_EQ(why.find('\n'), std::string::npos) << "diff's line, without its newline: " << why;
  EXPECT_EQ(wDiff, nullptr) << "nothing to show side by side";
}

} // namespace
