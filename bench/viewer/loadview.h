// SPDX-License-Identifier: GPL-2.0-or-later
// A load as the diff window makes it, for the benchmarks: the view lets its
// rows go, the loader fills a model, the view takes and measures it.
#ifndef TREVALO_BENCH_LOADVIEW_H
#define TREVALO_BENCH_LOADVIEW_H

#include <string>
#include <utility>
#include <vector>

#include "viewer/runoptions.h"
#include "viewer/DiffView.h"
#include "viewer/loader.h"

// a against b in view, with diff's options; false when the load failed.
inline bool load_view(DiffView *view, const std::string &a, const std::string &b,
                      const std::vector<std::string> &options = run_diff_options()) {
  view->clear();
  DiffModel rows;
  LoadOutcome o = loader::load(operands_of(a, b), options, &rows);
  view->rows(std::move(rows));
  return o.loaded;
}

#endif
