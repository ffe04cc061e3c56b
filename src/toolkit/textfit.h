// SPDX-License-Identifier: GPL-2.0-or-later
// Breaking long lines of a message so that it fits a width on screen: what
// keeps an alert about a very long path on a screen of ordinary size.
#ifndef TREVALO_TEXTFIT_H
#define TREVALO_TEXTFIT_H

#include <string>

// text with a newline put into every line wider than max_width pixels in the
// current font (fl_font), so that no line is wider; nothing is dropped.  A
// line is broken after its last '/' or blank that lies in the line's last
// third, or else between two characters (never inside one of UTF-8).
std::string fit_to_width(const char *text, double max_width);

#endif
