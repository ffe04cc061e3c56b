// SPDX-License-Identifier: GPL-2.0-or-later
// Selection read-back for tests: an in-process paste receiver and xclip.
#include "support/selection.h"

#include <FL/Fl.H>
#include <FL/Fl_Widget.H>
#include <FL/x.H>

#include <chrono>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

#include "platform/process.h"

namespace selection {

namespace {

// Keeps the text of the FL_PASTE event it receives.
class Receiver : public Fl_Widget {
public:
  std::string text;
  Receiver() : Fl_Widget(0, 0, 1, 1) {}
  int handle(int event) override {
    if (event != FL_PASTE) return 0;
    // The length is passed along, so the text is not cut at an embedded NUL.
    text.assign(Fl::event_text(), Fl::event_length());
    return 1;
  }
  void draw() override {}
};

void put(const char *text, int clipboard) {
  // Owning a selection needs a display connection, which may not be open yet when no window has
  // been shown.
  fl_open_display();
  Fl::copy(text, (int)strlen(text), clipboard);
}

std::string held(int clipboard) {
  Fl_Group *saved = Fl_Group::current();
  // A new widget joins the current group. With none current, no group takes in this receiver,
  // which lives on the stack only until the function returns.
  Fl_Group::current(0);
  Receiver receiver;
  Fl_Group::current(saved);
  Fl::paste(receiver, clipboard);
  return receiver.text;
}

} // namespace

void put_primary(const char *text) { put(text, 0); }
std::string primary() { return held(0); }
void put_clipboard(const char *text) { put(text, 1); }
std::string clipboard() { return held(1); }

bool read_with_xclip(const char *which, std::string *text) {
  text->clear();
  // The server must have taken our claim to the selection before xclip
  // asks who holds it: Fl::copy only queues the request.
  if (fl_display) XSync(fl_display, False);
  const char *argv[] = {"xclip", "-o", "-selection", which, 0};
  platform::Reader reader;
  if (!platform::spawn_reader(argv, false, &reader)) return false;
  int fd = fileno(reader.out);
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (;;) {
    char buf[4096];
    ssize_t n = read(fd, buf, sizeof buf);
    if (n > 0) { text->append(buf, n); continue; }
    if (n == 0 || (errno != EAGAIN && errno != EINTR)) break;
    if (std::chrono::steady_clock::now() > deadline) { kill(reader.pid, SIGKILL); break; }
    Fl::wait(0.02);  // answers xclip's request for the selection
  }
  return platform::finish_reader(&reader) == 0;
}

} // namespace selection
