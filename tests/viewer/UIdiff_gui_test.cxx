// SPDX-License-Identifier: GPL-2.0-or-later
// Tests of the diff window: its own title, its one view filling it through
// resizes, and replacing one window by the next.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <X11/keysym.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "viewer/DiffView.h"
#include "viewer/UIdiff.h"
#include "support/events.h"
#include "support/hooks.h"
#include "support/scratch.h"

namespace {

class UIdiffTest : public ::testing::Test {
protected:
  std::string dir_, left_, right_;

  void SetUp() override {
    fl_open_display();
    hooks::install();  // a loader alert must not block the test
    char tmpl[] = "/tmp/uidiff.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    left_ = dir_ + "/a.txt";
    right_ = dir_ + "/b.txt";
    write(left_, "one\ntwo\nthree\n");
    write(right_, "one\n2\nthree\n");
  }
  void TearDown() override {
    unlink(left_.c_str());
    unlink(right_.c_str());
    rmdir(dir_.c_str());
    hooks::restore();
  }
  static void write(const std::string &path, const char *text) {
    FILE *f = fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fputs(text, f);
    fclose(f);
  }
  UIdiff *open(const char *title, int w = 640, int h = 480) {
    return new UIdiff(left_.c_str(), right_.c_str(), title, 0, 0, w, h);
  }
};

// Pumps events until the window reaches the size asked for, or 10 s pass.
bool wait_for_size(Fl_Window *win, int w, int h) {
  for (int i = 0; i < 1000 && (win->w() != w || win->h() != h); i++) {
    Fl::wait(0.01);
  }
  return win->w() == w && win->h() == h;
}

int shown_windows() {
  int n = 0;
  for (Fl_Window *w = Fl::first_window(); w; w = Fl::next_window(w)) n++;
  return n;
}

TEST_F(UIdiffTest, TitleSurvivesTheCallersBuffer) {
  char title[64];
  snprintf(title, sizeof title, "%s -vs- %s", "a.txt", "b.txt");
  std::unique_ptr<UIdiff> d(open(title));
  memset(title, 'X', sizeof title - 1);  // the caller reuses its buffer
  title[sizeof title - 1] = '\0';
  Fl::check();
  EXPECT_STREQ(d->label(), "a.txt -vs- b.txt");
  char *name = 0;
  ASSERT_NE(XFetchName(fl_display, fl_xid(d.get()), &name), 0);
  EXPECT_STREQ(name, "a.txt -vs- b.txt");
  XFree(name);
}

// The window is shown by its constructor, double-buffered, with the view as
// its only child and resizable widget; the view fills it at every size,
// whether the program or the X server resizes it.
TEST_F(UIdiffTest, ViewFillsTheWindowThroughResizes) {
  std::unique_ptr<UIdiff> d(open("resize"));
  ASSERT_NE(d->view, nullptr);
  EXPECT_TRUE(d->shown());
  EXPECT_EQ(d->type(), FL_DOUBLE_WINDOW);
  EXPECT_EQ(d->children(), 1);
  EXPECT_EQ(d->child(0), d->view);
  EXPECT_EQ(d->resizable(), d->view);
  DiffView *v = d->view;
  EXPECT_EQ(v->parent(), d.get());
  EXPECT_EQ(v->x(), 0);
  EXPECT_EQ(v->y(), 0);
  EXPECT_EQ(v->w(), 640);
  EXPECT_EQ(v->h(), 480);

  d->size(500, 300);
  EXPECT_EQ(v->x(), 0);
  EXPECT_EQ(v->y(), 0);
  EXPECT_EQ(v->w(), 500);
  EXPECT_EQ(v->h(), 300);

  Fl::check();
  XResizeWindow(fl_display, fl_xid(d.get()), 811, 577);
  XSync(fl_display, False);
  ASSERT_TRUE(wait_for_size(d.get(), 811, 577));
  EXPECT_EQ(v->x(), 0);
  EXPECT_EQ(v->y(), 0);
  EXPECT_EQ(v->w(), 811);
  EXPECT_EQ(v->h(), 577);
}

// The opener hides and deletes the open window before it makes the next:
// the first view is destroyed with its window, its arrow timer goes with
// it, and one diff window remains.
TEST_F(UIdiffTest, ReplacingTheWindowDeletesTheFirstView) {
  UIdiff *first = open("first");
  Fl::check();
  DiffView *old_view = first->view;
  Fl_Widget *watched = old_view;
  Fl::watch_widget_pointer(watched);
  Fl::add_timeout(60.0, DiffView::timeout_cb, old_view);  // an arrow held down

  first->hide();
  delete first;
  EXPECT_EQ(watched, nullptr);  // the view's destructor ran
  EXPECT_FALSE(Fl::has_timeout(DiffView::timeout_cb, old_view));
  Fl::release_widget_pointer(watched);

  std::unique_ptr<UIdiff> second(open("second"));
  Fl::check();
  EXPECT_EQ(shown_windows(), 1);
  EXPECT_EQ(Fl::first_window(), second.get());
  EXPECT_STREQ(second->label(), "second");
}

// Another top-level window, as the main window is: it counts the presses of
// its button and every key event it sees.
struct OtherWindow : Fl_Window {
  Fl_Button button{10, 10, 100, 30, "run"};
  int presses = 0, keys = 0;
  OtherWindow() : Fl_Window(700, 0, 200, 100, "other") {
    end();
    button.callback([](Fl_Widget *, void *me) { static_cast<OtherWindow *>(me)->presses++; }, this);
  }
  int handle(int event) override {
    if (event == FL_KEYBOARD || event == FL_SHORTCUT) keys++;
    return Fl_Window::handle(event);
  }
};

// A key as the X server delivers it to a window under the pointer: no window
// manager moves the focus first.
void press_key(Fl_Window *win, KeySym sym) {
  XKeyEvent e = {};
  e.display = fl_display;
  e.window = fl_xid(win);
  e.root = RootWindow(fl_display, fl_screen);
  e.time = CurrentTime;
  e.x = e.y = 100;
  e.same_screen = True;
  e.keycode = XKeysymToKeycode(fl_display, sym);
  const int types[] = {KeyPress, KeyRelease};
  for (int type : types) {
    e.type = type;
    XSendEvent(fl_display, e.window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask,
               (XEvent *)&e);
  }
  XSync(fl_display, False);
  for (int i = 0; i < 20; i++) Fl::wait(0.01);
}

// The window takes the keyboard focus when it opens.  A key delivered to it
// reaches its view and never the other window, even when the focus went
// back there; Escape closes it.  A key delivered to the other window is
// that window's.
TEST_F(UIdiffTest, KeysTypedOverTheWindowAreItsOwn) {
  std::string many;
  for (int i = 0; i < 100; i++) many += "line " + std::to_string(i) + "\n";
  write(left_, many.c_str());
  write(right_, many.c_str());
  OtherWindow other;
  other.show();
  Fl::focus(&other.button);
  std::unique_ptr<UIdiff> d(open("keys"));
  Fl::check();
  EXPECT_TRUE(d->contains(Fl::focus()));

  struct {
    KeySym sym;
    bool focus_elsewhere;
    int top;
  } cases[] = {
    {XK_space, false, 470},  // page 470
    {XK_Down, false, 482},
    {XK_x, false, 482},      // not the view's key: used up all the same
    {XK_Prior, true, 12},
    {XK_Up, true, 0},
    {XK_Return, true, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(XKeysymToString(c.sym));
    if (c.focus_elsewhere) Fl::focus(&other.button);
    press_key(d.get(), c.sym);
    EXPECT_EQ(d->view->place().topline, c.top);
    EXPECT_EQ(other.presses, 0);
    EXPECT_EQ(other.keys, 0);
  }
  // A key delivered to the other window takes the focus back there, to
  // the widget that had it.
  press_key(&other, XK_space);
  EXPECT_EQ(other.presses, 1);
  EXPECT_EQ(d->view->place().topline, 0);
  Fl::focus(d.get());
  press_key(d.get(), XK_Escape);
  EXPECT_FALSE(d->shown());
}

TEST_F(UIdiffTest, WindowOpensWhenTheLoadFails) {
  std::string missing = dir_ + "/missing";
  std::unique_ptr<UIdiff> d(new UIdiff(missing.c_str(), missing.c_str(), "missing", 0, 0, 640, 480));
  Fl::check();
  EXPECT_TRUE(d->shown());
  ASSERT_NE(d->view, nullptr);
  EXPECT_EQ(d->view->rows().num_lines(), 0);
}

// A load that adds to the title (git's mode change) has it at the end of
// the window's title, and the window did not fail.
TEST_F(UIdiffTest, TitleEndsInTheModeChange) {
  std::string repo = dir_ + "/repo", file = repo + "/keep";
  scratch::make_dir(repo);
  scratch::write(file, "keep\n");
  ASSERT_TRUE(scratch::git_commit(repo, dir_));
  scratch::Env env;
  env.set("HOME", dir_.c_str());  // git's settings, the user's none
  ASSERT_EQ(chmod(file.c_str(), 0755), 0);
  UIdiff win(file.c_str(), ":", "keep -vs- :", 0, 0, 640, 480);
  EXPECT_STREQ(win.label(), "keep -vs- : (mode 100644 -> 100755)");
  EXPECT_FALSE(win.failed());
  win.hide();
  scratch::remove_tree(repo);
}

} // namespace
