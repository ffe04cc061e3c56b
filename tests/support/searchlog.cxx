// SPDX-License-Identifier: GPL-2.0-or-later
// The recording sink of the search tests.
#include "support/searchlog.h"

namespace searchlog {

// Records what a search reports through ResultSink in namespace variables that tests read
// directly, filled by one shared Recorder that lives for the whole process, so install() is what
// separates one test's results from the next.
std::vector<std::string> alerts;
std::vector<std::string> lines;
int (*pump)() = 0;
bool walked = false;
void (*on_alert)(const char *) = 0;

namespace {

class Recorder : public ResultSink {
public:
  // Leaves alerts alone: they pile up over several searches until install().
  void clear() override {
    lines.clear();
    walked = false;
  }
  void line(const char *text, size_t, const ListedLine &) override { lines.push_back(text); }
  void progress(long, long) override {}
  void progress_end() override { walked = true; }
  void alert(const char *message) override {
    alerts.push_back(message);
    if (on_alert) on_alert(message);
  }
  bool poll() override { return pump ? pump() != 0 : true; }
  void end() override {}
};

} // namespace

ResultSink &sink() {
  static Recorder recorder;
  return recorder;
}

void install() {
  alerts.clear();
  lines.clear();
  pump = 0;
  on_alert = 0;
  walked = false;
}

} // namespace searchlog
