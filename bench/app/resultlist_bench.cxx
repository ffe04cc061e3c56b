// SPDX-License-Identifier: GPL-2.0-or-later
// The result list on the lines of a large library search (6,607,852 by
// default), against the toolkit's browser that held them before, in the
// same run: the memory each widget takes per line, the time to take the
// lines a burst at a time (the first and the last bursts apart), and the
// time of a redraw at the top, the middle and the end.  Needs a display
// (for example: tests/xrun build/bench/resultlist_bench).
// Usage: resultlist_bench [LINES] [BURST]
#include <FL/Fl.H>
#include <FL/Fl_Browser.H>
#include <FL/Fl_Double_Window.H>
#include <FL/x.H>

#include <malloc.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/UImain.h"
#include "app/resultlist.h"
#include "app/windowsearch.h"
#include "../search/runtool.h"
#include "../viewer/drawtiming.h"

namespace {

using drawtiming::median;
using drawtiming::now_ms;

// Lines as a search of two dependency trees lists them: deep paths, many
// copies of a few names, most copies identical, some differing, a few
// files without copies and a few pairs not compared.
void compose(long n, std::string *out) {
  static const char *const names[] = {"index.js", "package.json", "README.md", "LICENSE",
                                      "index.d.ts", "util.js", "CHANGELOG.md", "main.js"};
  static const char *const pkgs[] = {"@babel/core", "lodash", "react-dom", "@types/node",
                                     "eslint-plugin-import", "webpack", "chalk", "semver"};
  char buf[400];
  const char *name = names[n % 8], *pkg = pkgs[n / 8 % 8];
  long k = n / 64 % 1000, j = n % 997;
  int kind = static_cast<int>(n % 100);
  if (kind < 4)
    snprintf(buf, sizeof buf, "@B50PROG/node_modules/%s/lib/v%ld/%s non presente", pkg, k, name);
  else if (kind < 5)
    snprintf(buf, sizeof buf,
             "@B4289374720PROG/node_modules/%s/lib/v%ld/%s non confrontabile con "
             "LIBR/node_modules/.pnpm/%s@%ld.0.%ld/node_modules/%s/%s",
             pkg, k, name, pkg, j % 20, j, pkg, name);
  else
    snprintf(buf, sizeof buf,
             "%sPROG/node_modules/%s/lib/v%ld/%s %s LIBR/node_modules/.pnpm/%s@%ld.0.%ld/"
             "node_modules/%s/dist/%s",
             kind < 40 ? "@B3" : "", pkg, k, name, kind < 40 ? "differente da" : "copia di", pkg,
             j % 20, j, pkg, name);
  *out = buf;
}

struct Generated : ResultList::Source {
  long count = 0;
  long lines() const override { return count; }
  void text(long n, std::string *out) const override { compose(n, out); }
};

// The list as it was: the toolkit's browser, a copy of every line in it.
struct BrowserList : Fl_Browser {
  BrowserList(int x, int y, int w, int h) : Fl_Browser(x, y, w, h) {}
};

size_t heap_bytes() {
  struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

std::string load() {
  std::string l = runtool::load_average();
  return l.substr(0, l.find(' ', l.find(' ', l.find(' ') + 1) + 1));  // the three averages
}

struct Bursts {
  double total_ms = 0, first_ms = 0, last_ms = 0;  // first and last tenth of the bursts
  size_t bytes = 0;
};

// Takes `lines` lines in bursts of `burst`: give(from, to) hands over lines
// from..to-1 and whatever follows a burst; times each burst.
template <class Give>
Bursts take(long lines, long burst, Give give) {
  Bursts b;
  long count = (lines + burst - 1) / burst, tenth = std::max(1L, count / 10);
  size_t before = heap_bytes();
  for (long i = 0; i < count; i++) {
    double t = now_ms();
    give(i * burst + 1, std::min(lines, (i + 1) * burst) + 1);
    double ms = now_ms() - t;
    b.total_ms += ms;
    if (i < tenth) b.first_ms += ms / tenth;
    if (i >= count - tenth) b.last_ms += ms / tenth;
  }
  b.bytes = heap_bytes() - before;
  return b;
}

void report(const char *what, const Bursts &b, long lines) {
  printf("  %-44s %8.1f ms in all; a burst: first %9.1f us, last %9.1f us; %7.2f bytes a line"
         "  (load %s)\n",
         what, b.total_ms, b.first_ms * 1000, b.last_ms * 1000, double(b.bytes) / lines,
         load().c_str());
}

// The browser settings of the main window's list.
template <class List>
void as_the_window_has_it(List *l) {
  l->type(FL_HOLD_BROWSER);
  l->box(FL_BORDER_BOX);
  l->textfont(FL_COURIER);
  l->textsize(12);
}

void wait_drawn(Fl_Widget *w) {
  for (int i = 0; i < 1000 && w->damage(); i++) {
    XSync(fl_display, False);
    Fl::wait(0.01);
  }
}

struct Redraw {
  double jump_ms, again_ms;  // the first redraw at a place, then a redraw there
};

// Scrolls l to put `line` at the top and times the redraw that follows,
// then the median of redraws at the same place.
template <class List>
Redraw redraw_at(List *l, long line) {
  Redraw r;
  double t = now_ms();
  l->topline(static_cast<int>(line));
  drawtiming::finish_drawing();
  r.jump_ms = now_ms() - t;
  std::vector<double> again;
  for (int i = 0; i < 21; i++) again.push_back(drawtiming::redraw_ms(l));
  r.again_ms = median(again);
  return r;
}

} // namespace

int main(int argc, char **argv) {
  long lines = argc > 1 ? atol(argv[1]) : 6607852;
  long burst = argc > 2 ? atol(argv[2]) : 10000;
  if (lines < 1 || burst < 1 || !getenv("DISPLAY")) {
    fprintf(stderr, "usage: resultlist_bench [LINES] [BURST] (with a display)\n");
    return 2;
  }
  fl_open_display();
  UI = new UImain();
  UI->make_window();
  Fl_Double_Window peer_win(600, 330, "today's list");
  BrowserList *peer = new BrowserList(10, 10, 562, 302);
  peer_win.end();
  as_the_window_has_it(peer);
  peer_win.show();
  wait_drawn(UI->window);
  wait_drawn(&peer_win);
  printf("%ld lines in bursts of %ld (the first and the last tenth of the bursts apart)\n",
         lines, burst);

  // The texts alone, made as the two loops below make them.
  std::string text;
  Bursts texts = take(lines, burst, [&](long from, long to) {
    for (long n = from; n < to; n++) compose(n, &text);
  });
  // The widget alone, over a source that keeps nothing.
  Generated generated;
  ResultList *list = UI->filelist;
  list->source(&generated);
  Bursts alone = take(lines, burst, [&](long, long to) {
    generated.count = to - 1;
    list->lines(generated.count);
  });
  // The window's sink: each line kept by its store, the list told per burst.
  ResultSink &sink = window_sink();
  sink.clear();
  const ListedLine same{ListedLine::SAME, 0, 0, 0};
  Bursts window = take(lines, burst, [&](long from, long to) {
    for (long n = from; n < to; n++) {
      compose(n, &text);
      sink.line(text.c_str(), text.size(), same);
    }
    sink.flush();
  });
  // Today's browser, one add per line.
  Bursts browser = take(lines, burst, [&](long from, long to) {
    for (long n = from; n < to; n++) {
      compose(n, &text);
      peer->add(text.substr(0, ResultList::most).c_str());
    }
  });
  printf("\ntaking the lines:\n");
  report("making the texts, nothing kept", texts, lines);
  report("the list alone, over a source of its own", alone, lines);
  report("the window's sink and the list (store kept)", window, lines);
  report("today's browser (Fl_Browser::add)", browser, lines);
  printf("  window / browser: %.2f with the texts made, %.2f beyond them\n",
         window.total_ms / browser.total_ms,
         (window.total_ms - texts.total_ms) / (browser.total_ms - texts.total_ms));

  printf("\nredraw of a %dx%d list, first after the jump from the place before / again "
         "there (median of 21):\n",
         list->w(), list->h());
  struct {
    const char *what;
    long line;
  } places[] = {{"middle", lines / 2}, {"end", lines}, {"top", 1}, {"end again", lines}};
  wait_drawn(UI->window);  // the lines taken, drawn at the top
  wait_drawn(&peer_win);
  for (const auto &p : places) {
    Redraw ours = redraw_at(list, p.line), theirs = redraw_at(peer, p.line);
    printf("  %-10s list %8.3f / %.3f ms   browser %8.3f / %.3f ms   (load %s)\n", p.what,
           ours.jump_ms, ours.again_ms, theirs.jump_ms, theirs.again_ms, load().c_str());
  }
  return 0;
}
