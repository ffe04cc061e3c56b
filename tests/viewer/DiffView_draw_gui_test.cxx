// SPDX-License-Identifier: GPL-2.0-or-later
// Pixel tests of the diff widget's drawing: the widget is drawn into an
// offscreen image and probed at positions worked out from its geometry.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Image_Surface.H>
#include <FL/fl_draw.H>

#include <stdlib.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "support/viewprobe.h"

namespace {

struct Rgb {
  uchar r, g, b;
  bool operator==(const Rgb &o) const { return r == o.r && g == o.g && b == o.b; }
  bool operator!=(const Rgb &o) const { return !(*this == o); }
  int sum() const { return r + g + b; }
};

std::ostream &operator<<(std::ostream &os, const Rgb &c) {
  return os << "(" << int(c.r) << "," << int(c.g) << "," << int(c.b) << ")";
}

Rgb rgb(Fl_Color c) {
  Rgb out;
  Fl::get_color(c, out.r, out.g, out.b);
  return out;
}

// The pixels of one offscreen drawing.
struct Shot {
  int w = 0, h = 0;
  std::vector<uchar> px;
  Rgb at(int x, int y) const {
    const uchar *p = &px[(size_t(y) * w + x) * 3];
    return Rgb{p[0], p[1], p[2]};
  }
  // Whether some / every pixel of [x0, x1) x [y0, y1) has colour c.
  bool any(int x0, int y0, int x1, int y1, Rgb c) const {
    for (int y = y0; y < y1; y++)
      for (int x = x0; x < x1; x++)
        if (at(x, y) == c) return true;
    return false;
  }
  bool all(int x0, int y0, int x1, int y1, Rgb c) const {
    for (int y = y0; y < y1; y++)
      for (int x = x0; x < x1; x++)
        if (at(x, y) != c) return false;
    return true;
  }
  // Text drawn in colour ink over ground: some pixel of the area differs
  // from ground and every pixel is a blend of the two (the glyph edges are
  // antialiased).
  bool ink(int x0, int y0, int x1, int y1, Rgb ground, Rgb ink) const {
    bool seen = false;
    int d[3] = {ink.r - ground.r, ink.g - ground.g, ink.b - ground.b};
    int m = 0;
    for (int i = 1; i < 3; i++)
      if (abs(d[i]) > abs(d[m])) m = i;
    for (int y = y0; y < y1; y++)
      for (int x = x0; x < x1; x++) {
        Rgb c = at(x, y);
        if (c == ground) continue;
        int p[3] = {c.r - ground.r, c.g - ground.g, c.b - ground.b};
        if (d[m] == 0) return false;
        double a = double(p[m]) / d[m];
        if (a < 0 || a > 1) return false;
        for (int i = 0; i < 3; i++)
          if (abs(p[i] - a * d[i]) > 3) return false;
        seen = true;
      }
    return seen;
  }
  bool same(const Shot &o, int x0, int y0, int x1, int y1) const {
    for (int y = y0; y < y1; y++)
      for (int x = x0; x < x1; x++)
        if (at(x, y) != o.at(x, y)) return false;
    return true;
  }
};

// Runs paint with a W x H offscreen image current, first filled with ground.
template <class Paint> Shot shoot(int W, int H, Fl_Color ground, Paint paint) {
  Shot shot;
  {
    Fl_Image_Surface surface(W, H);
    surface.set_current();
    fl_color(ground);
    fl_rectf(0, 0, W, H);
    paint();
    Fl_RGB_Image *img = surface.image();
    shot.w = img->w();
    shot.h = img->h();
    const uchar *data = reinterpret_cast<const uchar *>(img->data()[0]);
    shot.px.assign(data, data + size_t(shot.w) * shot.h * 3);
    delete img;
  }
  Fl_Display_Device::display_device()->set_current();
  return shot;
}

// Draws v with exactly the given damage bits over a ground colour that the
// widget never uses, so that unpainted areas show.
Shot shoot(ViewProbe &v, uchar damage = FL_DAMAGE_ALL, Fl_Color ground = FL_RED) {
  return shoot(v.x() + v.w() + 2, v.y() + v.h() + 2, ground, [&] {
    v.clear_damage(damage);
    v.draw();
    v.clear_damage();
  });
}

// The widget's areas: panes, middle strip and number columns.
struct Geo {
  int x, y, w, h, pw, sx, rx, lnw, ts;
  explicit Geo(const ViewProbe &v)
    : x(v.x()), y(v.y()), w(v.w()), h(v.h()), pw((v.w() - 10) / 2), sx(v.x() + (v.w() - 10) / 2),
      rx(v.x() + (v.w() + 10) / 2), lnw(v.linenum_width()), ts(v.textsize()) {}
  int text_x(bool right) const { return (right ? rx : x) + lnw; }
  int text_w() const { return pw - lnw; }
  int row_top(const ViewProbe &v, int k) const {
    int first = v.topline() / ts;
    return y + ts - v.topline() % ts + (k - first) * ts - ts;
  }
};

int char_width(const ViewProbe &v) {
  fl_font(v.textfont(), v.textsize());
  return (int)fl_width(' ');
}

typedef ViewProbe::Row Row;

// A measured view at (X, Y) of W x H holding rows.
std::unique_ptr<ViewProbe> make_view(const std::vector<Row> &rows, int W = 301, int H = 130,
                                    int X = 5, int Y = 7) {
  std::unique_ptr<ViewProbe> v(new ViewProbe(X, Y, W, H));
  v->show(rows);
  return v;
}

// n unchanged rows of the same short line.
std::unique_ptr<ViewProbe> plain_view(int n, int W = 301, int H = 130) {
  std::unique_ptr<ViewProbe> v(new ViewProbe(5, 7, W, H));
  v->show(std::vector<Row>(n, Row{"| x\n", "| x\n", false}));
  return v;
}

class DiffViewDraw : public ::testing::Test {
protected:
  void SetUp() override { fl_open_display(); }
};

// ---- Backgrounds, strip and arrow boxes ----

TEST_F(DiffViewDraw, EmptyViewShowsBackgroundsStripAndDimmedArrowsOnly) {
  ViewProbe v(5, 7, 301, 130);
  Geo g(v);
  Shot s = shoot(v);
  Rgb white = rgb(FL_WHITE), light = rgb(FL_LIGHT1);
  EXPECT_TRUE(s.all(g.x, g.y, g.x + g.pw, g.y + g.h - 10, white));
  EXPECT_TRUE(s.all(g.rx, g.y, g.rx + g.pw, g.y + g.h - 10, white));
  EXPECT_TRUE(s.all(g.sx, g.y + 10, g.sx + 10, g.y + g.h - 20, light));  // no thumb
  EXPECT_TRUE(s.all(g.sx, g.y + g.h - 10, g.sx + 10, g.y + g.h, light));  // corner
  EXPECT_EQ(s.at(g.sx + 7, g.y + 7), rgb(fl_inactive(FL_LIGHT1)));
  EXPECT_EQ(s.at(g.sx + 7, g.y + g.h - 13), rgb(fl_inactive(FL_LIGHT1)));
  EXPECT_EQ(s.at(g.sx + 4, g.y + 4), rgb(fl_inactive(v.labelcolor())));
  EXPECT_EQ(s.at(g.sx + 4, g.y + g.h - 16), rgb(fl_inactive(v.labelcolor())));
  // The right pane of an odd width ends one pixel short of the edge.
  EXPECT_EQ(s.at(g.x + g.w - 1, g.y + 20), rgb(FL_WHITE));
  EXPECT_EQ(g.rx + g.pw, g.x + g.w - 1);
}

// The arrow boxes: raised or pressed by the mouse mode, inactive while all
// rows fit.  A raised box is lit at its top left and dark at its bottom
// right; a pressed one the other way round.
TEST_F(DiffViewDraw, ArrowBoxesShowPressAndInactiveLook) {
  struct Case {
    int rows, drag;
    bool dim, up_pressed, down_pressed;
  } cases[] = {
    {5, 0, true, false, false},   {100, 0, false, false, false},
    {100, 3, false, true, false}, {100, 4, false, false, true},
    {5, 3, true, true, false},    {5, 4, true, false, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE("rows " + std::to_string(c.rows) + " drag " + std::to_string(c.drag));
    std::unique_ptr<ViewProbe> v = plain_view(c.rows);
    v->drag(c.drag);
    Geo g(*v);
    Shot s = shoot(*v);
    Fl_Color fill = c.dim ? fl_inactive(FL_LIGHT1) : FL_LIGHT1;
    Fl_Color arrow = c.dim ? fl_inactive(v->labelcolor()) : v->labelcolor();
    int tops[2] = {g.y, g.y + g.h - 20};
    bool pressed[2] = {c.up_pressed, c.down_pressed};
    for (int i = 0; i < 2; i++) {
      int bx = g.sx, by = tops[i];
      EXPECT_EQ(s.at(bx + 7, by + 7), rgb(fill));
      bool lit_top_left = s.at(bx, by).sum() > s.at(bx + 9, by + 9).sum();
      EXPECT_EQ(lit_top_left, !pressed[i]) << "box " << i;
    }
    EXPECT_EQ(s.at(g.sx + 4, g.y + 4), rgb(arrow));
    EXPECT_EQ(s.at(g.sx + 4, g.y + g.h - 16), rgb(arrow));
    EXPECT_TRUE(s.all(g.sx, g.y + g.h - 10, g.sx + 10, g.y + g.h, rgb(FL_LIGHT1)));
    EXPECT_TRUE(v->active());  // the inactive look leaves the widget active
  }
}

// A content-only redraw repaints the panes and the strip but neither the
// scrollbars nor the corner; child damage alone goes through the group,
// which leaves the panes alone but paints the corner.
TEST_F(DiffViewDraw, DamageBitsChooseWhatIsRepainted) {
  struct Case {
    uchar damage;
    bool panes, corner;
  } cases[] = {
    {FL_DAMAGE_ALL, true, true},
    {FL_DAMAGE_SCROLL, true, false},
    {FL_DAMAGE_CHILD, false, true},
  };
  std::unique_ptr<ViewProbe> v = plain_view(3);
  Geo g(*v);
  Rgb red = rgb(FL_RED);
  for (const Case &c : cases) {
    SCOPED_TRACE("damage " + std::to_string(c.damage));
    Shot s = shoot(*v, c.damage);
    int below = g.y + 5 * g.ts;  // under the last row, right of the numbers
    EXPECT_EQ(s.at(g.text_x(false) + 10, below), c.panes ? rgb(FL_WHITE) : red);
    EXPECT_EQ(s.at(g.text_x(true) + 10, below), c.panes ? rgb(FL_WHITE) : red);
    EXPECT_EQ(s.at(g.sx + 5, g.y + g.h - 5), c.corner ? rgb(FL_LIGHT1) : red);
    if (c.damage == FL_DAMAGE_SCROLL) {
      EXPECT_EQ(s.at(g.x + 40, g.y + g.h - 5), red);  // the left scrollbar
    }
    EXPECT_EQ(s.at(g.sx + 7, g.y + 7), rgb(fl_inactive(FL_LIGHT1)));  // the strip always
  }
}

// ---- Overview ----

struct Thumb {
  int top, bottom;  // rows of the outline's top and bottom lines
};

// The thumb outline: a column of textcolor at sx from top to bottom.
Thumb find_thumb(const Shot &s, const Geo &g, Rgb outline) {
  Thumb t{-1, -1};
  for (int yy = g.y + 10; yy < g.y + g.h - 20; yy++)
    if (s.at(g.sx, yy) == outline) {
      if (t.top < 0) t.top = yy;
      t.bottom = yy;
    }
  return t;
}

TEST_F(DiffViewDraw, ThumbCoversTheVisiblePartOfTheTrack) {
  struct Case {
    int rows, topline, W, H;
  } cases[] = {
    {5, 0, 301, 130},     // fits: the whole track
    {100, 0, 301, 130},   // scrolls, at the top
    {100, 600, 301, 130}, // half way
    {100, 1080, 301, 130},
    // Scrolled to the end of a long view: S x topline passes 32 bits.
    {250000, 250000 * 12 - 990, 301, 1000},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE("rows " + std::to_string(c.rows) + " topline " + std::to_string(c.topline));
    std::unique_ptr<ViewProbe> v = plain_view(c.rows, c.W, c.H);
    v->topline(c.topline);
    Geo g(*v);
    long long S = c.H - 32, n = c.rows, top = 0, bottom = S;
    if (n * 12 > c.H - 10) {
      top = S * c.topline / 12 / n;
      bottom = S * (c.topline + c.H - 10LL) / 12 / n;
    }
    Shot s = shoot(*v);
    Thumb t = find_thumb(s, g, rgb(FL_BLACK));
    EXPECT_EQ(t.top, g.y + 10 + top);
    EXPECT_EQ(t.bottom, g.y + 10 + bottom + 1);
    EXPECT_TRUE(s.all(g.sx, t.top, g.sx + 10, t.top + 1, rgb(FL_BLACK)));
    EXPECT_TRUE(s.all(g.sx, t.bottom, g.sx + 10, t.bottom + 1, rgb(FL_BLACK)));
    Rgb fill = rgb(fl_color_average(FL_DARK2, FL_BLACK, 0.5f)), light = rgb(FL_LIGHT1);
    if (t.bottom - t.top > 2) {
      EXPECT_EQ(s.at(g.sx + 5, (t.top + t.bottom) / 2), fill);
    }
    if (t.top > g.y + 10) {
      EXPECT_EQ(s.at(g.sx + 5, t.top - 1), light);
    }
    if (t.bottom < g.y + g.h - 21) {
      EXPECT_EQ(s.at(g.sx + 5, t.bottom + 1), light);
    }
  }
}

// The mark rows that the change runs of rows give, each run by itself: a
// band from a*S/n to (b+1)*S/n - 1, or a one-pixel line when that is empty.
std::vector<bool> expected_marks(const std::vector<bool> &changed, int S) {
  std::vector<bool> marked(S + 1, false);
  long long n = changed.size();
  for (long long a = 0; a < n; a++) {
    if (!changed[a]) continue;
    long long b = a;
    while (b + 1 < n && changed[b + 1]) b++;
    long long y0 = a * S / n, y1 = (b + 1) * S / n - 1;
    if (y0 < y1)
      for (long long r = y0; r < y1; r++) marked[r] = true;
    else
      marked[y0] = true;
    a = b;
  }
  return marked;
}

// Checks every track row of the mark columns sx+1..sx+8 against the marks
// expected, except the thumb outline's two lines, and that the columns
// beside them carry no mark.
void expect_marks(const Shot &s, const Geo &g, const std::vector<bool> &changed) {
  int S = g.h - 32;
  std::vector<bool> marked = expected_marks(changed, S);
  Thumb t = find_thumb(s, g, rgb(FL_BLACK));
  Rgb mark = rgb(FL_YELLOW);
  for (int r = 0; r < S; r++) {
    int yy = g.y + 11 + r;
    if (yy == t.top || yy == t.bottom) continue;
    SCOPED_TRACE("track row " + std::to_string(r));
    if (marked[r]) {
      EXPECT_TRUE(s.all(g.sx + 1, yy, g.sx + 9, yy + 1, mark));
    } else {
      EXPECT_FALSE(s.any(g.sx + 1, yy, g.sx + 9, yy + 1, mark));
    }
    EXPECT_NE(s.at(g.sx, yy), mark);
    EXPECT_NE(s.at(g.sx + 9, yy), mark);
  }
}

std::unique_ptr<ViewProbe> marked_view(const std::vector<bool> &changed, int H = 130) {
  std::unique_ptr<ViewProbe> v(new ViewProbe(5, 7, 301, H));
  std::vector<Row> rows;
  for (bool c : changed) rows.push_back({"x\n", c ? "y\n" : "x\n", (bool)c});
  v->show(rows);
  return v;
}

TEST_F(DiffViewDraw, ChangeMarksShowEachRunOverTheThumb) {
  // 100 rows on a track of S = 98: a ten-row run gives a band, single rows
  // one-pixel lines (29 and 31 from rows 30 and 32, 47 and 49 from rows 48
  // and 50, each pair with an unmarked row between), and the run that ends
  // at the last row lies under the thumb when scrolled there.
  std::vector<bool> changed(100, false);
  for (int i = 10; i < 20; i++) changed[i] = true;
  changed[30] = changed[32] = changed[48] = changed[50] = true;
  for (int i = 97; i < 100; i++) changed[i] = true;
  std::unique_ptr<ViewProbe> v = marked_view(changed);
  v->topline(1080);
  Geo g(*v);
  Shot s = shoot(*v);
  expect_marks(s, g, changed);
  // Spot checks of the cases named above.
  EXPECT_EQ(s.at(g.sx + 4, g.y + 11 + 9), rgb(FL_YELLOW));    // band 9..17
  EXPECT_EQ(s.at(g.sx + 4, g.y + 11 + 18), rgb(FL_LIGHT1));
  EXPECT_EQ(s.at(g.sx + 8, g.y + 11 + 49), rgb(FL_YELLOW));   // line of row 50
  EXPECT_EQ(s.at(g.sx + 4, g.y + 11 + 47), rgb(FL_YELLOW));   // line of row 48
  EXPECT_EQ(s.at(g.sx + 4, g.y + 11 + 48), rgb(FL_LIGHT1));
  EXPECT_EQ(s.at(g.sx + 4, g.y + 11 + 50), rgb(FL_LIGHT1));
  EXPECT_EQ(s.at(g.sx + 4, g.y + 11 + 30), rgb(FL_LIGHT1));   // between 29 and 31
  EXPECT_EQ(s.at(g.sx + 4, g.y + 11 + 95), rgb(FL_YELLOW));   // over the thumb
  EXPECT_EQ(find_thumb(s, g, rgb(FL_BLACK)).top, g.y + 10 + 88);
}

// Many short runs crowd onto the track; their marks must stay exactly those
// of the runs drawn one by one, also when the view fits and when the track
// has rows to spare.
TEST_F(DiffViewDraw, CrowdedChangeMarksMatchTheRunsOneByOne) {
  struct Case {
    int rows, H;
    unsigned seed;
  } cases[] = {{5000, 130, 1}, {5000, 400, 2}, {7, 130, 3}, {300, 500, 4}};
  for (const Case &c : cases) {
    SCOPED_TRACE("rows " + std::to_string(c.rows) + " H " + std::to_string(c.H));
    std::vector<bool> changed(c.rows);
    unsigned r = c.seed;
    for (int i = 0; i < c.rows; i++) {
      r = r * 1103515245u + 12345u;
      changed[i] = ((r >> 16) % 7) < 2;
    }
    std::unique_ptr<ViewProbe> v = marked_view(changed, c.H);
    Geo g(*v);
    expect_marks(shoot(*v), g, changed);
  }
}

// ---- Panes ----

// Rows for the pane cases: a plain row, a changed pair whose stretch (3..5)
// covers blanks on the left and letters on the right, a row with the left
// side only and one with the right side only.
const std::vector<Row> pane_rows = {
  {"|| plain\n", "|| plain\n", false},
  {"ab   ||\n", "ab XY||\n", true},
  {"|| gone\n", 0, true},
  {0, "|| new\n", true},
};

// A changed row: pale background, full stretch, text in the colour that
// contrasts with the selection colour; a dark selection colour turns it
// white while plain text stays in the text colour.
TEST_F(DiffViewDraw, ChangedRowShowsBackgroundStretchAndContrastingText) {
  Fl_Color selections[] = {FL_YELLOW, FL_BLUE};
  for (Fl_Color sel : selections) {
    SCOPED_TRACE("selection colour " + std::to_string(sel));
    std::unique_ptr<ViewProbe> v = make_view(pane_rows);
    v->selection_color(sel);
    Geo g(*v);
    int cw = char_width(*v);
    Shot s = shoot(*v);
    Rgb bg = rgb(fl_color_average(sel, FL_WHITE, 0.33f)), stretch = rgb(sel);
    Rgb text = rgb(fl_contrast(FL_BLACK, sel));
    int top = g.row_top(*v, 1);
    for (bool right : {false, true}) {
      SCOPED_TRACE(right ? "right pane" : "left pane");
      int tx = g.text_x(right);
      EXPECT_TRUE(s.all(tx + 7 * cw, top, tx + g.text_w(), top + g.ts, bg));
      EXPECT_TRUE(s.any(tx + 3 * cw, top, tx + 5 * cw, top + g.ts, stretch));
      EXPECT_TRUE(s.ink(tx + 5 * cw, top, tx + 7 * cw, top + g.ts - 2, bg, text));  // the bars
      EXPECT_EQ(s.at(tx + 2 * cw + cw / 2, top + g.ts / 2), bg);              // a blank before it
    }
    // On the left the stretch holds blanks: it is solid.
    EXPECT_TRUE(s.all(g.text_x(false) + 3 * cw, top, g.text_x(false) + 5 * cw, top + g.ts, stretch));
    // Plain text keeps the text colour on the background.
    int ptop = g.row_top(*v, 0);
    EXPECT_TRUE(s.ink(g.text_x(false), ptop, g.text_x(false) + 2 * cw, ptop + g.ts - 2,
                      rgb(FL_WHITE), rgb(FL_BLACK)));
    EXPECT_TRUE(s.all(g.text_x(false) + 9 * cw, ptop, g.text_x(false) + g.text_w(), ptop + g.ts,
                      rgb(FL_WHITE)));
  }
}

// A row without a side fills that side's text area with the missing-side
// grey and draws nothing in it; the number column stays clear.  (Tall glyphs
// of the row below reach two pixels up into a row, so the area checked
// across the texts stops short of that.)
TEST_F(DiffViewDraw, MissingSideIsGreyAcrossTheTextArea) {
  std::unique_ptr<ViewProbe> v = make_view(pane_rows);
  Geo g(*v);
  Shot s = shoot(*v);
  Rgb grey = rgb(fl_color_average(FL_BLACK, FL_WHITE, 0.1f));
  int tw = g.text_w();
  int top2 = g.row_top(*v, 2), top3 = g.row_top(*v, 3);
  int cw = char_width(*v);
  EXPECT_TRUE(s.all(g.text_x(true), top2, g.text_x(true) + tw, top2 + g.ts - 2, grey));
  EXPECT_TRUE(s.all(g.text_x(true) + 8 * cw, top2, g.text_x(true) + tw, top2 + g.ts, grey));
  EXPECT_TRUE(s.all(g.text_x(false), top3, g.text_x(false) + tw, top3 + g.ts, grey));
  EXPECT_TRUE(s.all(g.rx, top2 + 2, g.rx + g.lnw - 2, top2 + g.ts - 2, rgb(FL_WHITE)));
  EXPECT_TRUE(s.all(g.x, top3 + 2, g.x + g.lnw - 2, top3 + g.ts - 2, rgb(FL_WHITE)));
}

// Scrolling sideways moves the text and the stretch, not the row
// backgrounds or the numbers.
TEST_F(DiffViewDraw, HorizontalScrollMovesTextAndStretchOnly) {
  std::unique_ptr<ViewProbe> v = make_view(pane_rows);
  Geo g(*v);
  int cw = char_width(*v);
  Shot before = shoot(*v);
  v->lscroll()->value(2 * cw);
  Shot after = shoot(*v);
  int top = g.row_top(*v, 1), tx = g.text_x(false);
  Rgb bg = rgb(fl_color_average(FL_YELLOW, FL_WHITE, 0.33f));
  EXPECT_TRUE(after.all(tx + cw, top, tx + 3 * cw, top + g.ts, rgb(FL_YELLOW)));
  EXPECT_EQ(after.at(tx + cw / 2, top + g.ts / 2), bg);  // the blank of column 2
  EXPECT_TRUE(after.all(tx + 5 * cw, top, tx + g.text_w(), top + g.ts, bg));
  // The right pane follows the left scrollbar too.
  EXPECT_TRUE(after.any(g.text_x(true) + cw, top, g.text_x(true) + 3 * cw, top + g.ts, rgb(FL_YELLOW)));
  EXPECT_FALSE(after.any(g.text_x(true) + 3 * cw, top, g.text_x(true) + 5 * cw, top + g.ts,
                         rgb(FL_YELLOW)));
  EXPECT_TRUE(after.same(before, g.x, g.y, g.x + g.lnw, g.y + g.h - 10));
  EXPECT_TRUE(after.same(before, g.rx, g.y, g.rx + g.lnw, g.y + g.h - 10));
  int top3 = g.row_top(*v, 3);
  EXPECT_TRUE(after.same(before, tx, top3, tx + g.text_w(), top3 + g.ts));  // missing side
}

// A row of a line far wider than the pane shows, scrolled, exactly the
// columns under the pane: text there, blanks around it in their places.
TEST_F(DiffViewDraw, LongLineShowsTheColumnsUnderThePane) {
  std::string line(5000000, ' ');
  for (int c : {0, 1500, 1501, 1502, 1503}) line[c] = 'M';
  line += "\n";
  std::unique_ptr<ViewProbe> v = make_view({{line.c_str(), line.c_str(), false}});
  Geo g(*v);
  int cw = char_width(*v), top = g.row_top(*v, 0), tx = g.text_x(false);
  Rgb white = rgb(FL_WHITE), black = rgb(FL_BLACK);
  struct Case {
    int column;   // first column in the pane
    int ink_from, ink_to;  // columns of the pane that hold the Ms, none when equal
  } cases[] = {{0, 0, 1}, {1498, 2, 6}, {1502, 0, 2}, {1504, 0, 0}, {1490, 10, 14}};
  for (const Case &c : cases) {
    SCOPED_TRACE("column " + std::to_string(c.column));
    v->lscroll()->value(c.column * cw);
    Shot s = shoot(*v);
    for (int col = 0; col * cw < g.text_w(); col++) {
      int x0 = tx + col * cw, x1 = std::min(x0 + cw, tx + g.text_w());
      bool inked = col >= c.ink_from && col < c.ink_to;
      EXPECT_EQ(s.ink(x0, top, x1, top + g.ts, white, black), inked) << "pane column " << col;
    }
  }
}

// Scrolled by part of a row, the pane shows the cut rows at both edges: the
// rows come from one division of the scroll position, and enough of them are
// drawn to reach the bottom.
TEST_F(DiffViewDraw, PartlyScrolledPaneShowsCutRowsAtBothEdges) {
  std::vector<Row> rows;
  for (int i = 0; i < 40; i++) rows.push_back({"x\n", i % 2 ? "x\n" : "y\n", i % 2 == 0});
  Rgb bg = rgb(fl_color_average(FL_YELLOW, FL_WHITE, 0.33f)), white = rgb(FL_WHITE);
  struct Case {
    int topline;
    Rgb top, next, bottom;  // at y+1 and y+7 from the top, at the last pane row
  } cases[] = {
    {6, bg, white, bg},        // rows 0 and 10 cut in half
    {18, white, bg, white},    // rows 1 and 11
    {126, bg, white, bg},      // rows 10 and 20
  };
  for (const Case &c : cases) {
    SCOPED_TRACE("topline " + std::to_string(c.topline));
    std::unique_ptr<ViewProbe> v = make_view(rows);
    v->topline(c.topline);
    Geo g(*v);
    int xx = g.text_x(false) + 4 * char_width(*v);
    Shot s = shoot(*v);
    EXPECT_EQ(s.at(xx, g.y + 1), c.top);
    EXPECT_EQ(s.at(xx, g.y + 7), c.next);
    EXPECT_EQ(s.at(xx, g.y + g.h - 11), c.bottom);
  }
}

// Which panes show rows 1..2 (or nothing) as selected, by selection and mode.
TEST_F(DiffViewDraw, SelectionIsShownInItsPaneOrInBothInDirectoryMode) {
  struct Case {
    const char *name;
    int start, end;
    bool right, directory, left_shown, right_shown;
  } cases[] = {
    {"left block", 1, 2, false, false, true, false},
    {"right block", 1, 2, true, false, false, true},
    {"directory, left chosen", 1, 2, false, true, true, true},
    {"directory, right chosen", 1, 2, true, true, true, true},
    {"upward drag", 2, 1, false, false, false, false},
    {"click without drag", 1, -1, true, true, false, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<ViewProbe> v(new ViewProbe(5, 7, 301, 130));
    v->show(std::vector<Row>(5, Row{"|| name\n", "|| name\n", false}), c.directory);
    v->selection_range(c.start, c.end, c.right);
    Geo g(*v);
    int cw = char_width(*v);
    Shot s = shoot(*v);
    bool shown[2] = {c.left_shown, c.right_shown};
    for (int side = 0; side < 2; side++) {
      int tx = g.text_x(side == 1);
      for (int k = 0; k < 5; k++) {
        SCOPED_TRACE("pane " + std::to_string(side) + " row " + std::to_string(k));
        bool sel = shown[side] && k >= 1 && k <= 2;
        int top = g.row_top(*v, k);
        Rgb ground = sel ? rgb(FL_BLACK) : rgb(FL_WHITE), ink = sel ? rgb(FL_WHITE) : rgb(FL_BLACK);
        EXPECT_TRUE(s.all(tx + 8 * cw, top, tx + g.text_w(), top + g.ts, ground));
        EXPECT_TRUE(s.ink(tx, top, tx + 7 * cw, top + g.ts - 2, ground, ink));
      }
    }
  }
}

// A selected row without text on the selected side shows the missing-side
// grey, not the selection.
TEST_F(DiffViewDraw, SelectedRowWithoutThatSideStaysGrey) {
  std::unique_ptr<ViewProbe> v = make_view(pane_rows);
  v->selection_range(1, 3, true);
  Geo g(*v);
  int cw = char_width(*v);
  Shot s = shoot(*v);
  int tx = g.text_x(true), tw = g.text_w();
  int top1 = g.row_top(*v, 1), top2 = g.row_top(*v, 2), top3 = g.row_top(*v, 3);
  EXPECT_TRUE(s.all(tx + 8 * cw, top1, tx + tw, top1 + g.ts, rgb(FL_BLACK)));
  Rgb grey = rgb(fl_color_average(FL_BLACK, FL_WHITE, 0.1f));
  EXPECT_TRUE(s.all(tx, top2, tx + tw, top2 + g.ts - 2, grey));
  EXPECT_TRUE(s.all(tx + 8 * cw, top2, tx + tw, top2 + g.ts, grey));
  EXPECT_TRUE(s.all(tx + 8 * cw, top3, tx + tw, top3 + g.ts, rgb(FL_BLACK)));
  // The left pane keeps its own look: changed row 1, grey row 3.
  EXPECT_EQ(s.at(g.text_x(false) + 10 * cw, top1), rgb(fl_color_average(FL_YELLOW, FL_WHITE, 0.33f)));
}

// ---- Line numbers ----

// What the number columns should hold: each side's numbers, drawn in the
// text font at the baselines of the rows (row k's baseline is its bottom
// edge less the descent), over the background, clipped like the widget.
Shot expected_numbers(const ViewProbe &v, const std::vector<int> &left,
                      const std::vector<int> &right) {
  Geo g(v);
  return shoot(g.x + g.w + 2, g.y + g.h + 2, FL_WHITE, [&] {
    fl_push_clip(g.x, g.y, g.w, g.h - 10);
    fl_font(v.textfont(), v.textsize());
    fl_color(v.textcolor());
    char num[32];
    for (size_t k = 0; k < left.size(); k++) {
      int base = g.y + g.ts - fl_descent() - v.topline() + int(k) * g.ts;
      if (base < g.y) continue;
      if (base >= g.y + g.h - 10) break;
      if (left[k]) {
        snprintf(num, sizeof num, v.linefmt(), left[k]);
        fl_draw(num, g.x, base);
      }
      if (right[k]) {
        snprintf(num, sizeof num, v.linefmt(), right[k]);
        fl_draw(num, g.rx, base);
      }
    }
    fl_pop_clip();
  });
}

void expect_number_columns(const ViewProbe &v, const Shot &s, const Shot &want) {
  Geo g(v);
  EXPECT_TRUE(s.same(want, g.x, g.y, g.x + g.lnw - 2, g.y + g.h - 10));
  EXPECT_TRUE(s.same(want, g.rx, g.y, g.rx + g.lnw - 2, g.y + g.h - 10));
  Rgb sep = rgb(fl_color_average(FL_WHITE, FL_BLACK, 0.75f));
  EXPECT_TRUE(s.all(g.x + g.lnw - 2, g.y, g.x + g.lnw - 1, g.y + g.h - 10, sep));
  EXPECT_TRUE(s.all(g.rx + g.lnw - 2, g.y, g.rx + g.lnw - 1, g.y + g.h - 10, sep));
}

TEST_F(DiffViewDraw, LineNumbersSkipRowsWithoutThatSide) {
  std::unique_ptr<ViewProbe> v = make_view({
    {"a\n", "a\n", false},
    {"b\n", 0, true},
    {"c\n", "c\n", false},
    {0, "d\n", true},
    {"e\n", "e\n", false},
  });
  Shot s = shoot(*v);
  expect_number_columns(*v, s, expected_numbers(*v, {1, 2, 3, 0, 4}, {1, 0, 2, 3, 4}));
}

// Scrolled into a long view, the numbers still count every one-sided row
// above the screen; a top row whose baseline is above the pane gets none.
TEST_F(DiffViewDraw, LineNumbersCountTheRowsAboveTheScreen) {
  std::vector<Row> rows;
  std::vector<int> left, right;
  int l = 0, r = 0;
  for (int i = 0; i < 150; i++) {
    bool no_left = i % 7 == 3, no_right = i % 5 == 1 && !no_left;
    rows.push_back({no_left ? 0 : "x\n", no_right ? 0 : "x\n", no_left || no_right});
    left.push_back(no_left ? 0 : ++l);
    right.push_back(no_right ? 0 : ++r);
  }
  for (int topline : {1200, 1206, 1210, 1800 - 120}) {
    SCOPED_TRACE("topline " + std::to_string(topline));
    std::unique_ptr<ViewProbe> v = make_view(rows);
    v->topline(topline);
    EXPECT_STREQ(v->linefmt(), "%3d ");
    Shot s = shoot(*v);
    expect_number_columns(*v, s, expected_numbers(*v, left, right));
  }
}

} // namespace
