// SPDX-License-Identifier: GPL-2.0-or-later
// Redraw benchmark: times a full redraw of a 1,000,000-row diff view
// scrolled to its end against that of a 1,000-row view.  Needs an X display
// (for example: tests/xrun build/bench/redraw_bench).
#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/x.H>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "viewer/DiffView.h"
#include "drawtiming.h"

namespace {

using drawtiming::median;
using drawtiming::now_ms;

// A source-like line of about 40 characters that depends on the row number
// modulo 1000 only, so that the last rows of both sizes read alike.
void make_line(int i, char *buf, size_t size, const char *tag) {
  snprintf(buf, size, "    value_%03d = compute(%s, %d) + %d;\n", i % 1000, tag, i % 7, i % 13);
}

// Fills v with rows in hunks: in every 40 rows, 3 changed pairs, one row
// with the left side only and two with the right side only; dense puts a
// change run on every other row instead.
void fill(DiffView *view, int rows, bool dense) {
  DiffModel m, *v = &m;
  char a[128], b[128];
  for (int i = 0; i < rows; i++) {
    make_line(i, a, sizeof a, "old");
    make_line(i, b, sizeof b, "new");
    int phase = dense ? i % 2 + 10 : i % 40;
    if (phase < 3) v->add_line(a, b, true, -1);
    else if (phase == 3) v->add_line(a, 0, true, -1);
    else if (phase < 6) v->add_line(0, b, true, -1);
    else if (phase == 10) v->add_line(a, b, true, -1);
    else v->add_line(a, a, false, -1);
  }
  view->rows(std::move(m));
}

struct Case {
  const char *name;
  int rows;
  bool dense;
  int base;  // the case this one is measured against
  Fl_Double_Window *win;
  DiffView *view;
  std::vector<double> ms;
};

// Each window gets its own quarter of a 1280x1024 screen: none covers
// another, so every redraw copies the whole back buffer to the screen.
void open_case(Case &c, int slot) {
  c.win = new Fl_Double_Window(slot % 2 * 640, slot / 2 * 512, 640, 480, c.name);
  c.view = new DiffView(0, 0, 640, 480);
  c.win->end();
  c.win->resizable(c.view);
  fill(c.view, c.rows, c.dense);
  long long total = (long long)c.rows * c.view->textsize();
  int page = c.view->h() - 10;
  DiffView::Place end;
  end.topline = total > page ? (int)(total - page) : 0;  // scrolled to the end
  c.view->place(end);
  c.win->show();
}

// Pumps events until every window has been exposed and drawn once.
bool wait_drawn(Case *cases, int count) {
  for (int i = 0; i < 1000; i++) {
    bool pending = false;
    for (int k = 0; k < count; k++) pending = pending || cases[k].win->damage();
    if (!pending) return true;
    XSync(fl_display, False);
    Fl::wait(0.01);
  }
  return false;
}

// One full redraw, finished on the server.
double time_redraw(Case &c) { return drawtiming::redraw_ms(c.view); }

} // namespace

int main(int argc, char **argv) {
  int reps = argc > 1 ? atoi(argv[1]) : 300;
  if (reps < 1) reps = 1;
  fl_open_display();
  Case cases[] = {
    {"1,000 rows", 1000, false, 0, 0, 0, {}},
    {"1,000,000 rows", 1000000, false, 0, 0, 0, {}},
    {"1,000 rows, changes on every other row", 1000, true, 2, 0, 0, {}},
    {"1,000,000 rows, changes on every other row", 1000000, true, 2, 0, 0, {}},
  };
  const int count = sizeof cases / sizeof cases[0];
  int slot = 0;
  for (Case &c : cases) {
    double t = now_ms();
    open_case(c, slot++);
    printf("%-46s built in %.0f ms, %zu change runs\n", c.name, now_ms() - t,
           c.view->rows().change_runs().size());
  }
  if (!wait_drawn(cases, count)) {
    fprintf(stderr, "redraw_bench: the windows were never exposed\n");
    return 2;
  }
  for (Case &c : cases) time_redraw(c);  // warm the font and the back buffers
  for (int r = 0; r < reps; r++)         // interleaved, so drift hits all alike
    for (Case &c : cases) c.ms.push_back(time_redraw(c));

  printf("\nfull redraw of a 640x480 view scrolled to its end, %d runs each:\n", reps);
  double worst = 0;
  for (Case &c : cases) {
    double m = median(c.ms), ratio = m / median(cases[c.base].ms);
    worst = std::max(worst, ratio);
    printf("  %-46s median %.3f ms  min %.3f ms  ratio to %s: %.2f\n", c.name, m,
           *std::min_element(c.ms.begin(), c.ms.end()), cases[c.base].name, ratio);
  }
  bool met = worst <= 2.0;
  printf("target (every ratio within 2): %s\n", met ? "met" : "missed");
  for (Case &c : cases) delete c.win;
  return met ? 0 : 1;
}
