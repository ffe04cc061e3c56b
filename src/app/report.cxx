// SPDX-License-Identifier: GPL-2.0-or-later
// The report printer: a search with its lines on standard output as soon
// as each is final, its alerts and diff's complaints on standard error, a
// progress line for a terminal, and an exit status as diff's; no window.
#include "app/report.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "app/startsettings.h"
#include "platform/process.h"
#include "platform/stdfds.h"
#include "search/search.h"

namespace {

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

// The report's sink: list lines, progress and alerts as text, and what
// they say for the exit status.  Lines are dropped once written.
class ReportSink : public ResultSink {
public:
  ReportSink(bool project, bool terminal) : project_(project), terminal_(terminal) {}

  void clear() override {}  // nothing is printed before the listing
  void line(const char *text, size_t length, const ListedLine &what) override;
  // Lines go out as the search hands them over, a burst at a time.
  void flush() override { written(fflush(stdout) == 0); }
  bool streams() const override { return true; }
  bool keeps() const override { return false; }
  void progress(long files, long compared) override;
  void progress_end() override { erase_progress(); }
  void alert(const char *message) override;
  // No events; a standard output that failed stops the search.
  bool poll() override { return failed_ == 0; }
  void end() override {}

  // After the search: the last lines out, and the exit status.
  int finish();
  // Standard output cannot take the report: its answer is lost.
  int output_failed(int err);

private:
  bool project_;           // a file without its copy is a difference
  bool terminal_;          // standard error is a terminal: progress is shown
  bool listing_ = false;   // result lines have begun: progress is over
  bool trouble_ = false;   // an alert was given, or a listed pair not compared
  bool differs_ = false;   // a listed pair differs, or in project mode a file has no copy
  int failed_ = 0;         // why standard output could not be written, 0 while it can
  size_t shownWidth_ = 0;  // characters of the progress line on the terminal

  void written(bool ok);
  void weigh(const ListedLine &what);
  void overwrite(const char *text);
  void erase_progress();
};

// Notes the first write that failed; nothing more is written after it.
void ReportSink::written(bool ok) {
  if (!ok && !failed_) failed_ = errno ? errno : EIO;
}

void ReportSink::line(const char *text, size_t length, const ListedLine &what) {
  if (failed_) return;
  if (!listing_) erase_progress();
  listing_ = true;
  const char *shown = without_codes(text);
  size_t n = length - (shown - text);
  written(fwrite_unlocked(shown, 1, n, stdout) == n && putc_unlocked('\n', stdout) != EOF);
  weigh(what);
}

// What a line says for the exit status; a pair not compared has diff's
// own lines on standard error, after the line itself.
void ReportSink::weigh(const ListedLine &what) {
  if (what.kind == ListedLine::MISSING) {
    if (project_) differs_ = true;  // a library need not hold every file
  } else if (what.kind == ListedLine::NOT_COMPARED) {
    trouble_ = true;
    flush();  // the reason after its line
    if (!failed_) fprintf(stderr, "%s\n", what.trouble);
  } else if (what.kind == ListedLine::DIFFERS) {
    differs_ = true;
  }
}

// Writes text over the progress line, blanking what it leaves of the old one.
void ReportSink::overwrite(const char *text) {
  size_t len = strlen(text);
  std::string line = "\r" + std::string(text);
  if (len < shownWidth_) line += std::string(shownWidth_ - len, ' ') + "\r" + text;
  fputs(line.c_str(), stderr);
  shownWidth_ = len;
}

void ReportSink::erase_progress() {
  if (shownWidth_ == 0) return;
  overwrite("");  // blanks, and back to the start of the line
}

// The walk's progress on a terminal, until the listing begins.
void ReportSink::progress(long files, long compared) {
  if (!terminal_ || listing_) return;
  char text[96];
  snprintf(text, sizeof text, "%ld files read, %ld comparisons done", files, compared);
  overwrite(text);
}

// One line on standard error per alert, its own line breaks made blanks.
void ReportSink::alert(const char *message) {
  erase_progress();
  std::string line = message;
  for (char &c : line)
    if (c == '\n' || c == '\r') c = ' ';
  fprintf(stderr, "trevalo: %s\n", line.c_str());
  trouble_ = true;
}

int ReportSink::output_failed(int err) {
  erase_progress();
  fprintf(stderr, "trevalo: cannot write standard output: %s\n", strerror(err));
  return 2;
}

int ReportSink::finish() {
  erase_progress();
  if (!failed_) written(fflush(stdout) == 0 && !ferror(stdout));
  if (failed_) return output_failed(failed_);
  if (trouble_) return 2;  // trouble wins over differences
  return differs_ ? 1 : 0;
}

} // namespace

int print_report(const StartSettings &s) {
  ReportSink sink(s.mode == StartSettings::PROJECT, isatty(2) == 1);
  if (!platform::standard_output_writable()) return sink.output_failed(errno);  // closed at start
  setvbuf(stdout, 0, _IOFBF, 1 << 16);  // the lines leave a burst at a time
  platform::end_children_on_signals();  // a diff run here ends with the report
  Search search(search_request(s));
  search.run(sink);  // its alerts made trouble already, a diff that cannot be started too
  return sink.finish();
}
