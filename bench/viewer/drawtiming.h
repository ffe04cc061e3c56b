// SPDX-License-Identifier: GPL-2.0-or-later
// Timing for the drawing benchmarks: a clock in milliseconds, drawing
// finished on the X server, a timed redraw and the median of a set of runs.
#ifndef TREVALO_BENCH_DRAWTIMING_H
#define TREVALO_BENCH_DRAWTIMING_H

#include <FL/Fl.H>
#include <FL/Fl_Widget.H>
#include <FL/x.H>

#include <algorithm>
#include <chrono>
#include <vector>

namespace drawtiming {

inline double now_ms() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Sends what is pending and waits until the server has drawn it.
inline void finish_drawing() {
  Fl::flush();
  XSync(fl_display, False);
}

// One full redraw of w, finished on the server, in milliseconds.
inline double redraw_ms(Fl_Widget *w) {
  double t = now_ms();
  w->redraw();
  finish_drawing();
  return now_ms() - t;
}

inline double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

} // namespace drawtiming

#endif
