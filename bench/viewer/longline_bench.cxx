// SPDX-License-Identifier: GPL-2.0-or-later
// Long-line benchmark: the load into a view and one full redraw on a pair of files
// that hold one 5 MB line each, against the same on 1,000-line pairs: one
// of ordinary source lines, one of the same 5 MB in lines of 5,000 bytes.
// `diff -u` alone on each pair is timed beside them, and the redraw of each
// view scrolled to its far right.
// Usage: longline_bench [RUNS]; it needs a display (tests/xrun).
#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "viewer/DiffView.h"
#include "loadview.h"
#include "drawtiming.h"
#include "load_pair.h"
#include "platform/process.h"

namespace {

using drawtiming::finish_drawing;
using drawtiming::median;
using drawtiming::now_ms;

// Minified-script text: short tokens, no blank line, no newline.
std::string minified(size_t bytes) {
  static const char *tokens[] = {"var a=", "function(b,c){", "return ", "b.length", ";", "}",
                                 "c[0]", "+1", "==null?", ":", "e.push(", ")", ","};
  load_pair::Random r{42};
  std::string s;
  while (s.size() < bytes) s += tokens[r.below(13)];
  s.resize(bytes);
  return s;
}

bool write_file(const std::string &path, const std::string &text) {
  FILE *f = fopen(path.c_str(), "w");
  if (!f) return false;
  bool ok = fwrite(text.data(), 1, text.size(), f) == text.size();
  return fclose(f) == 0 && ok;
}

struct Case {
  const char *name;
  std::string a, b;
  Fl_Double_Window *win = 0;
  DiffView *view = 0;
  std::vector<double> open_ms, scrolled_ms, diff_ms;
};

// diff -u run as the loader runs it, its output read through a pipe.
double diff_alone(const Case &c) {
  const char *argv[] = {"diff", "-u", "--", c.a.c_str(), c.b.c_str(), 0};
  double t = now_ms();
  platform::Reader r;
  if (!platform::spawn_reader(argv, true, &r)) exit(1);
  static char buf[1 << 16];
  while (fread(buf, 1, sizeof buf, r.out) > 0) {
  }
  platform::finish_reader(&r);
  return now_ms() - t;
}

// load, then one full redraw finished on the server.
double open_and_draw(Case &c) {
  double t = now_ms();
  if (!load_view(c.view, c.a, c.b)) {
    fprintf(stderr, "longline_bench: %s did not load\n", c.name);
    exit(1);
  }
  c.view->redraw();
  finish_drawing();
  return now_ms() - t;
}

// A redraw with the text scrolled as far right as it goes.
double scrolled_redraw(Case &c) {
  Fl_Scrollbar *bar = static_cast<Fl_Scrollbar *>(c.view->child(0));  // the left one
  bar->value(bar->maximum());
  bar->do_callback();
  return drawtiming::redraw_ms(c.view);
}

} // namespace

int main(int argc, char **argv) {
  int runs = argc > 1 ? atoi(argv[1]) : 15;
  if (runs < 1) runs = 1;
  char tmpl[] = "/tmp/longline_bench.XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  std::string dir = tmpl;
  Case cases[3];
  const char *names[3] = {"1,000 source lines", "1,000 lines, 5 MB", "one 5 MB line"};
  for (int i = 0; i < 3; i++) {
    cases[i].name = names[i];
    cases[i].a = dir + "/" + std::to_string(i) + ".old";
    cases[i].b = dir + "/" + std::to_string(i) + ".new";
  }
  // The same text and the same one-byte change for both 5 MB pairs.
  std::string line = minified(5000000), changed = line;
  changed[changed.size() / 2] = '#';
  std::string lines = line, changed_lines = changed;
  for (size_t at = 4999; at < lines.size(); at += 5000) lines[at] = changed_lines[at] = '\n';
  if (!load_pair::write(cases[0].a.c_str(), cases[0].b.c_str(), 1000) ||
      !write_file(cases[1].a, lines + "\n") || !write_file(cases[1].b, changed_lines + "\n") ||
      !write_file(cases[2].a, line + "\n") || !write_file(cases[2].b, changed + "\n"))
    return 1;

  fl_open_display();
  int slot = 0;
  for (Case &c : cases) {
    c.win = new Fl_Double_Window(slot % 2 * 640, slot / 2 * 512, 640, 480, c.name);
    slot++;
    c.view = new DiffView(0, 0, 640, 480);
    c.win->end();
    c.win->show();
  }
  for (int i = 0; i < 100; i++) Fl::wait(0.01);  // mapped and exposed
  for (Case &c : cases) open_and_draw(c);         // warm caches and font
  for (int r = 0; r < runs; r++)                  // interleaved, so drift hits all
    for (Case &c : cases) {
      c.open_ms.push_back(open_and_draw(c));
      c.diff_ms.push_back(diff_alone(c));
    }
  for (int r = 0; r < runs * 10; r++)
    for (Case &c : cases) c.scrolled_ms.push_back(scrolled_redraw(c));

  printf("load and one full redraw of a 640x480 view, %d runs each (medians):\n", runs);
  for (Case &c : cases)
    printf("  %-20s open %8.2f ms  diff -u alone %8.2f ms  rows %d\n", c.name, median(c.open_ms),
           median(c.diff_ms), c.view->rows().num_lines());
  double ratio = median(cases[2].open_ms) / median(cases[1].open_ms);
  printf("one 5 MB line against the same 5 MB in 1,000 lines: %.2f (target 2)\n", ratio);
  printf("one 5 MB line against 1,000 source lines: %.2f (diff -u alone: %.2f)\n",
         median(cases[2].open_ms) / median(cases[0].open_ms),
         median(cases[2].diff_ms) / median(cases[0].diff_ms));
  printf("full redraw scrolled to the far right, %d runs each:\n", runs * 10);
  for (Case &c : cases) printf("  %-20s median %8.3f ms\n", c.name, median(c.scrolled_ms));

  for (Case &c : cases) {
    delete c.win;
    unlink(c.a.c_str());
    unlink(c.b.c_str());
  }
  rmdir(dir.c_str());
  return ratio <= 2 ? 0 : 1;
}
