// SPDX-License-Identifier: GPL-2.0-or-later
// The recording sink of the search tests.
#include "support/searchlog.h"

#include "search/search.h"

namespace searchlog {

std::vector<std::string> alerts;
std::vector<std::string> lines;
int (*pump)() = 0;
void (*on_alert)(const char *) = 0;

namespace {

class Recorder : public ResultSink {
public:
  void clear() override { lines.clear(); }
  void line(const char *text, int, int) override { lines.push_back(text); }
  void progress(long, long) override {}
  void progress_end() override {}
  void alert(const char *message) override {
    alerts.push_back(message);
    if (on_alert) on_alert(message);
  }
  bool poll() override { return pump ? pump() != 0 : true; }
  void end() override {}
};

} // namespace

ResultSink &sink() {
  static Recorder recorder;  // the file table may speak to it at any time
  return recorder;
}

void install() {
  alerts.clear();
  lines.clear();
  pump = 0;
  on_alert = 0;
  searchSink = &sink();
}

} // namespace searchlog
