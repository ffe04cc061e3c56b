// SPDX-License-Identifier: GPL-2.0-or-later
// ResultList: the main window's result list.  It keeps no text of its own:
// it asks a source for a line's text only when it draws or measures it.
#ifndef TREVALO_RESULTLIST_H
#define TREVALO_RESULTLIST_H

#include <FL/Fl_Browser_.H>

#include <stddef.h>

#include <string>

// A hold browser whose lines are numbered 1 to size(), as Fl_Browser's are,
// and drawn as Fl_Browser draws them: a leading "@B" code followed by a
// colour number (an index, or FLTK's 0xRRGGBB00 form) fills the line's
// background unless the line is selected.  A line shows at most its first
// `most` bytes.  Return or keypad Enter runs the callback, so that a line
// can be opened from the keyboard.
class ResultList : public Fl_Browser_ {
public:
  // Where the lines come from.
  struct Source {
    virtual ~Source() {}
    // How many lines there are now.
    virtual long lines() const = 0;
    // Replaces *out with line n (1 <= n <= lines()), whole, with its
    // leading format codes.
    virtual void text(long n, std::string *out) const = 0;
  };

  static const size_t most = 2047;  // bytes of a line that are shown

  ResultList(int x, int y, int w, int h, const char *label = 0);

  // Shows s's lines from the top, none selected; null shows none.
  void source(const Source *s);
  const Source *source() const { return source_; }
  // The source holds n lines now, those beyond the last count added at
  // its end (fewer: its last ones went).  Costs the same however many
  // lines there are; the lines are drawn at the next redraw.
  void lines(long n);
  // Line n's text changed in place.
  void changed(long n);
  // Line n went from the source and the lines after it moved up one; the
  // selection stays on its line, as Fl_Browser::remove leaves it.
  void removed(long n);
  // No lines; the source stays.
  void clear();

  long size() const { return size_; }
  // Line n as shown (cut at `most` bytes), "" beyond the list.
  std::string text(long n) const;
  // The selected line, 0 for none; selecting a line scrolls it into view
  // (0 and lines beyond the list change nothing), as Fl_Browser::value.
  int value() const;
  void value(int n);
  // The line at the top of the view; scrolls line n to the top as far as
  // the list goes, as Fl_Browser::topline.
  int topline() const;
  void topline(int n);

  int handle(int event) override;

  // Return or keypad Enter: the keys that open a line.
  static bool enter_key(int key);

protected:
  void *item_first() const override;
  void *item_next(void *item) const override;
  void *item_prev(void *item) const override;
  void *item_last() const override;
  int item_height(void *item) const override;
  int item_quick_height(void *item) const override;
  int item_width(void *item) const override;
  void item_draw(void *item, int x, int y, int w, int h) const override;
  int full_height() const override;
  int incr_height() const override;

private:
  // An item of the base class is the number of its line.
  void *item(long n) const;
  static long line_of(void *item);
  // Every line is one text line high in the list's font.
  int line_height() const;
  // Line n's text as shown, in the scratch buffer.
  const char *fetch(long n) const;
  // Moves the base class's hold on a line beyond the removed line n up one.
  void follow_removal(long n);

  const Source *source_ = nullptr;
  long size_ = 0;                  // lines shown
  mutable std::string scratch_;    // the line being drawn or measured
  mutable int heightFont_ = -1;    // the font and size line_height() measured
  mutable int heightSize_ = -1;
  mutable int height_ = 0;
};

#endif
