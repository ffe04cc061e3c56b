// SPDX-License-Identifier: GPL-2.0-or-later
// Default seam: the real toolkit calls.
#include "toolkit/uihooks.h"

#include <FL/Fl.H>
#include <FL/fl_ask.H>
#include <FL/Fl_File_Chooser.H>
#include <FL/fl_draw.H>

#include "toolkit/textfit.h"

#include <algorithm>
#include <string>

namespace {

// The text of an alert may be this wide and high: its window adds about 90
// pixels to either, and must fit a screen of 1024 by 1024 with a title bar.
const double kAlertTextWidth = 900;
const int kAlertTextHeight = 850;

// Long lines (a deep path) are broken, never cut, so that the window and its
// button stay on the screen; a message that is still too high for it is
// shown in a smaller size, down to 8 pixels.
void real_alert(const char *message) {
  fl_open_display();
  Fl_Fontsize saved = fl_message_size_;
  Fl_Fontsize base = saved > 0 ? saved : FL_NORMAL_SIZE, size = base;
  std::string text;
  for (;; size -= 2) {
    fl_font(fl_message_font_, size);
    text = fit_to_width(message, kAlertTextWidth);
    long lines = std::count(text.begin(), text.end(), '\n') + 1;
    if (lines * fl_height() <= kAlertTextHeight || size <= 8) break;
  }
  if (size != base) fl_message_size_ = size;
  fl_alert("%s", text.c_str());
  fl_message_size_ = saved;
}

const char *real_file_chooser(const char *title) { return fl_file_chooser(title, 0, 0, 0); }
const char *real_dir_chooser(const char *title) { return fl_dir_chooser(title, 0, 0); }
int real_check() { return Fl::check(); }
int real_run() { return Fl::run(); }

} // namespace

UiHooks default_uihooks() {
  return UiHooks{real_alert, real_file_chooser, real_dir_chooser, real_check, real_run};
}

UiHooks uihooks = default_uihooks();
