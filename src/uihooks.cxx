// Default seam: the real toolkit calls.
#include "uihooks.h"

#include <FL/Fl.H>
#include <FL/fl_ask.H>
#include <FL/Fl_File_Chooser.H>

namespace {
// fl_alert takes a printf format, so the message goes in as an argument and its '%' stays literal.
void real_alert(const char *message) { fl_alert("%s", message); }
const char *real_file_chooser(const char *title) { return fl_file_chooser(title, 0, 0, 0); }
const char *real_dir_chooser(const char *title) { return fl_dir_chooser(title, 0, 0); }
int real_check() { return Fl::check(); }
int real_run() { return Fl::run(); }
}

UiHooks default_uihooks() {
  return UiHooks{real_alert, real_file_chooser, real_dir_chooser, real_check, real_run};
}

// Set during static initialization; another file's static initializer may still find null pointers
// here.
UiHooks uihooks = default_uihooks();
