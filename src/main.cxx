// Start-up: the command line, then the main window and the event loop.
#include <FL/Fl.H>

#include "UImain.h"
#include "search.h"
#include "uihooks.h"

int main() {
  UI = new UImain();
  UI->make_window();
  uihooks.run();
  return 0;
}
