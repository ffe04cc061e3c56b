// SPDX-License-Identifier: GPL-2.0-or-later
// The report printer: the search behind a main window that is built but
// never shown, the seam turned to standard error, the list lines to
// standard output, and a progress line for a terminal.
#include "app/report.h"

#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "search/FileInfo.h"
#include "app/UImain.h"
#include "platform/clock.h"
#include "search/search.h"
#include "app/startsettings.h"
#include "toolkit/uihooks.h"

namespace {

bool terminal = false;  // standard error is a terminal: progress is shown
bool listing = false;   // result lines have begun: progress is over
bool trouble = false;   // an alert was given
bool differs = false;   // a listed pair differs
size_t shownWidth = 0;  // characters of the progress line on the terminal
long long lastShown = -1;  // when it was drawn, in milliseconds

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

// The event pump of a report: there are no events, only the progress line,
// drawn at the first call and then at most ten times a second.
int show_progress() {
  if (!terminal || listing) return 1;
  long long t = platform::monotonic_ms();
  if (lastShown >= 0 && t - lastShown < 100) return 1;
  lastShown = t;
  char text[96];
  snprintf(text, sizeof text, "%ld files read, %ld comparisons done", progressFiles,
           progressCompared);
  overwrite(text);
  return 1;
}

// One line on standard error per alert, its own line breaks made blanks.
void alert_line(const char *message) {
  erase_progress();
  std::string line = message;
  for (char &c : line)
    if (c == '\n' || c == '\r') c = ' ';
  fprintf(stderr, "trevalo: %s\n", line.c_str());
  trouble = true;
}

const char *no_choice(const char *) { return 0; }
int no_loop() { return 0; }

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

void print_line(const char *line, int i, int j) {
  if (!listing) erase_progress();
  listing = true;
  if (j >= 0 && !fiAry[i]->foundSame[j]) differs = true;
  puts(without_codes(line));
}

} // namespace

int print_report(const StartSettings &s) {
  terminal = isatty(2) == 1;
  uihooks = UiHooks{alert_line, no_choice, no_choice, show_progress, no_loop};
  resultSink = print_line;
  diffMissingStatus = 2;
  UI = new UImain();  // its window is never shown: the search reads its widgets
  UI->build_window();
  apply_start_settings(UI, s);
  fillfilelist();
  erase_progress();
  bool written = fflush(stdout) == 0 && !ferror(stdout);
  if (trouble || !written) return 2;
  return differs ? 1 : 0;
}
