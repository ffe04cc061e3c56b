// SPDX-License-Identifier: GPL-2.0-or-later
// The report printer: a search with its lines on standard output as soon
// as each is final, its alerts and diff's complaints on standard error, a
// progress line for a terminal, and an exit status as diff's; no window.
#include "app/report.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "app/startsettings.h"
#include "platform/stdfds.h"
#include "search/FileInfo.h"
#include "search/comparequeue.h"
#include "search/search.h"

namespace {

bool terminal = false;  // standard error is a terminal: progress is shown
bool listing = false;   // result lines have begun: progress is over
bool trouble = false;   // an alert was given, or a listed pair not compared
bool differs = false;   // a listed pair differs, or in project mode a file has no copy
size_t shownWidth = 0;  // characters of the progress line on the terminal

// Writes text over the progress line, blanking what it leaves of the old one.
void overwrite(const char *text) {
  size_t len = strlen(text);
  std::string line = "\r" + std::string(text);
  if (len < shownWidth) line += std::string(shownWidth - len, ' ') + "\r" + text;
  fputs(line.c_str(), stderr);
  shownWidth = len;
}

void erase_progress() {
  if (shownWidth == 0) return;
  overwrite("");  // blanks, and back to the start of the line
}

// One line on standard error per alert, its own line breaks made blanks.
void alert_line(const char *message) {
  erase_progress();
  std::string line = message;
  for (char &c : line)
    if (c == '\n' || c == '\r') c = ' ';
  fprintf(stderr, "trevalo: %s\n", line.c_str());
}

// The text of a list line behind its leading format codes ("@B3" and the
// like: '@', a letter, and a number for the letters that take one).
const char *without_codes(const char *line) {
  while (line[0] == '@' && line[1]) {
    char code = line[1];
    if (code == '.') return line + 2;  // the text proper follows
    if (code == '@') return line + 1;   // a literal '@'
    line += 2;
    if (strchr("BCFS", code))
      while (*line >= '0' && *line <= '9') line++;
  }
  return line;
}

// Standard output cannot take the report: its answer is lost, so the
// program ends at once rather than claim one.
[[noreturn]] void output_failed() {
  int err = errno;
  erase_progress();
  fprintf(stderr, "trevalo: cannot write standard output: %s\n", strerror(err));
  comparequeue_abandon();
  exit(2);
}

// What a line says for the exit status; a pair not compared has diff's
// own lines on standard error, after the line itself.
void weigh(int record, int copy) {
  const FileInfo *r = fiAry[record];
  if (copy < 0) {
    if (projmode) differs = true;  // a library need not hold every file
  } else if (r->trouble(copy)) {
    trouble = true;
    if (fflush(stdout) != 0) output_failed();  // the reason after its line
    fprintf(stderr, "%s\n", r->trouble(copy));
  } else if (!r->foundSame[copy]) {
    differs = true;
  }
}

// The report's sink: list lines, progress and alerts as text.
class ReportSink : public ResultSink {
public:
  void clear() override {}  // nothing is printed before the listing
  void line(const char *text, int record, int copy) override {
    if (!listing) erase_progress();
    listing = true;
    if (puts(without_codes(text)) < 0) output_failed();
    weigh(record, copy);
  }
  // Lines go out as the search hands them over, a burst at a time.
  void flush() override {
    if (fflush(stdout) != 0) output_failed();
  }
  bool streams() const override { return true; }
  // The walk's progress on a terminal, until the listing begins.
  void progress(long files, long compared) override {
    if (!terminal || listing) return;
    char text[96];
    snprintf(text, sizeof text, "%ld files read, %ld comparisons done", files, compared);
    overwrite(text);
  }
  void progress_end() override { erase_progress(); }
  void alert(const char *message) override {
    alert_line(message);
    trouble = true;
  }
  bool poll() override { return true; }  // no events: the search goes on
  void end() override {}
};

} // namespace

int print_report(const StartSettings &s) {
  static ReportSink sink;  // the file table may speak to it after the search
  terminal = isatty(2) == 1;
  diffMissingStatus = 2;
  if (!platform::standard_output_writable()) output_failed();  // closed at start
  run_search(search_request(s), sink);
  erase_progress();
  if (fflush(stdout) != 0 || ferror(stdout)) output_failed();
  if (trouble) return 2;  // trouble wins over differences
  return differs ? 1 : 0;
}
