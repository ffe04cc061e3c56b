// SPDX-License-Identifier: GPL-2.0-or-later
// The main window under a real display: every widget of the form with its
// settings, the three modes, the presets, the choosers, the run button's
// empty-path alert and the result list's single click.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <typeinfo>
#include <vector>

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include "app/UImain.h"
#include "app/opendiff.h"
#include "app/windowsearch.h"
#include "search/search.h"
#include "support/events.h"
#include "support/hooks.h"
#include "support/window.h"

namespace {

// A widget of class W with the toolkit's own defaults, made outside any group.
template <class W>
Fl_Widget *fresh() {
  // A widget's constructor adds it to the current group, so the current group is cleared first to
  // keep the sample out of the form. It is cleared again afterwards because a group makes itself
  // current when built and would take in the widgets made next.
  Fl_Group::current(0);
  Fl_Widget *w = new W(0, 0, 10, 10);
  Fl_Group::current(0);
  return w;
}

// The settings a widget of the form may carry, as numbers; what a class
// lacks is absent.
std::map<std::string, long> settings(Fl_Widget *w, const UImain *ui) {
  // Pointers are turned into small numbers so that two maps can be compared and printed: 1 is the
  // pointer the form is expected to use, 2 a different one, 0 none. The tooltip counts only as
  // present or absent, so its text is not compared.
  std::map<std::string, long> s = {
    {"box", w->box()}, {"color", w->color()}, {"selection_color", w->selection_color()},
    {"labeltype", w->labeltype()}, {"labelfont", w->labelfont()},
    {"labelsize", w->labelsize()}, {"labelcolor", w->labelcolor()}, {"align", w->align()},
    {"when", w->when()}, {"type", w->type()}, {"tooltip", w->tooltip() != 0},
    {"user_data", w->user_data() == ui ? 1 : w->user_data() != 0 ? 2 : 0},
    {"image", w->image() == &image_open ? 1 : w->image() != 0 ? 2 : 0},
    {"active", w->active()}, {"visible", w->visible()},
  };
  if (Fl_Group *g = w->as_group()) s["resizable_self"] = g->resizable() == g;
  // The casts accept derived classes as well, so a check button gets the button's keys and a file
  // input those of the input. A key exists only where the class has the setting, which lets the
  // form test catch a table row naming a setting its class lacks.
  if (Fl_Button *b = dynamic_cast<Fl_Button *>(w)) {
    s["down_box"] = b->down_box();
    s["value"] = b->value();
    s["shortcut"] = b->shortcut();
  }
  // As with user_data, 1 means the form's own preset table, 2 another menu and 0 no menu.
  if (Fl_Menu_ *m = dynamic_cast<Fl_Menu_ *>(w)) {
    s["down_box"] = m->down_box();
    s["menu"] = m->menu() == UImain::menu_ ? 1 : m->menu() != 0 ? 2 : 0;
  }
  if (Fl_Input_ *i = dynamic_cast<Fl_Input_ *>(w)) {
    s["textfont"] = i->textfont();
    s["textsize"] = i->textsize();
    s["textcolor"] = i->textcolor();
    s["length"] = i->size();
  }
  if (Fl_Browser_ *b = dynamic_cast<Fl_Browser_ *>(w)) {
    s["textfont"] = b->textfont();
    s["textsize"] = b->textsize();
    s["textcolor"] = b->textcolor();
  }
  if (ResultList *l = dynamic_cast<ResultList *>(w)) s["lines"] = l->size();
  return s;
}

// One expected widget. A parent's row must stand before those of its children, and siblings must
// follow the order in which their group holds them, because the form test finds each widget by
// counting through the rows.
struct WidgetRow {
  const char *name;
  int parent;                        // row of the parent, -1 for the window
  const std::type_info *cls;         // exact class
  Fl_Widget *(*fresh)();             // a default widget of that class
  Fl_Widget *(*member)(UImain *);    // the member that keeps it, or null
  int x, y, w, h;                    // x < 0: placed by the system
  const char *label;
  bool callback;                     // has a callback of its own
  std::map<std::string, long> set;   // settings that differ from the defaults
};

// Fills cls and fresh from one class name, so the class checked and the class that supplies the
// defaults cannot differ.
#define ROW_CLASS(C) &typeid(C), fresh<C>
// The lambda captures nothing and so converts to the plain function pointer that the member field
// holds.
#define MEMBER(m) [](UImain *u) -> Fl_Widget * { return u->m; }

const long kBorder = FL_BORDER_BOX;
const long kFrameAlign = FL_ALIGN_TOP | FL_ALIGN_LEFT | FL_ALIGN_INSIDE;
const long kAbove = FL_ALIGN_TOP | FL_ALIGN_LEFT;

std::map<std::string, long> frame_settings() {
  return {{"box", kBorder}, {"color", FL_BACKGROUND2_COLOR}, {"labelsize", 12},
          {"align", kFrameAlign}};
}
// The value is the button's state in a newly made window: the table gives 1 to LIBRERIA alone, the
// mode the form starts in.
std::map<std::string, long> mode_settings(long selection, long value) {
  return {{"type", FL_RADIO_BUTTON}, {"box", kBorder}, {"down_box", FL_DOWN_BOX},
          {"color", FL_LIGHT1}, {"selection_color", selection},
          {"labelfont", FL_HELVETICA_BOLD}, {"value", value}};
}
std::map<std::string, long> path_settings() {
  return {{"box", kBorder}, {"labelfont", FL_SCREEN}, {"align", kAbove},
          {"textfont", FL_COURIER}, {"textsize", 12}};
}
std::map<std::string, long> check_settings(long value) {
  return {{"down_box", FL_DOWN_BOX}, {"labelfont", FL_HELVETICA_BOLD}, {"labelsize", 12},
          {"value", value}};
}
std::map<std::string, long> browse_settings() {
  return {{"box", kBorder}, {"down_box", FL_DOWN_BOX}, {"color", 51},
          {"labelfont", FL_SCREEN_BOLD}, {"image", 1}};
}

// The parent numbers are indexes into this table: 0 is the window, 1 the mode group, 7 gDir1 and
// 11 gDir2. A row inserted higher up shifts those below it, and the parent numbers that point at
// them must be changed along with it.
const std::vector<WidgetRow> &form() {
  static const std::vector<WidgetRow> rows = {
    {"window", -1, ROW_CLASS(Fl_Double_Window), MEMBER(window), -1, 0, 585, 585,
     "Trevalo - v" TREVALO_VERSION, false,
     {{"box", kBorder}, {"color", FL_LIGHT2}, {"align", FL_ALIGN_CENTER}, {"user_data", 1},
      {"resizable_self", 0}, {"visible", 1}}},
    {"mode group", 0, ROW_CLASS(Fl_Group), nullptr, 11, 10, 429, 48,
     "Modo di Funzionamento:", false, frame_settings()},
    {"LIBRERIA", 1, ROW_CLASS(Fl_Button), nullptr, 17, 30, 130, 23, "LIBRERIA", true,
     mode_settings(FL_BACKGROUND2_COLOR, 1)},
    {"bProject", 1, ROW_CLASS(Fl_Button), MEMBER(bProject), 160, 30, 130, 23, "PROGETTO", true,
     mode_settings(FL_BACKGROUND2_COLOR, 0)},
    {"FILES/DIRS", 1, ROW_CLASS(Fl_Button), nullptr, 304, 30, 130, 23, "FILES/DIRS", true,
     mode_settings(55, 0)},
    {"iFilter", 0, ROW_CLASS(Fl_Input), MEMBER(iFilter), 452, 33, 119, 25, "Filtro", false,
     {{"box", kBorder}, {"labelsize", 12}, {"align", kAbove}, {"textfont", FL_COURIER},
      {"textsize", 12}}},
    {"presets", 0, ROW_CLASS(Fl_Menu_Button), nullptr, 516, 11, 55, 20, nullptr, false,
     {{"box", kBorder}, {"down_box", FL_FLAT_BOX}, {"color", FL_LIGHT1},
      {"selection_color", 3}, {"align", FL_ALIGN_LEFT}, {"menu", 1}}},
    {"gDir1", 0, ROW_CLASS(Fl_Group), MEMBER(gDir1), 11, 68, 560, 72, "PROGETTO", false,
     frame_settings()},
    {"finput", 7, ROW_CLASS(Fl_File_Input), MEMBER(finput), 56, 96, 508, 36, nullptr, false,
     path_settings()},
    {"cSubdir1", 7, ROW_CLASS(Fl_Check_Button), MEMBER(cSubdir1), 384, 69, 140, 26,
     "Includi Subdir.", false, check_settings(1)},
    {"bfinput", 7, ROW_CLASS(Fl_Button), MEMBER(bfinput), 18, 97, 35, 35, nullptr, true,
     browse_settings()},
    {"gDir2", 0, ROW_CLASS(Fl_Group), MEMBER(gDir2), 11, 150, 560, 72, "LIBRERIA", false,
     frame_settings()},
    {"foutput", 11, ROW_CLASS(Fl_File_Input), MEMBER(foutput), 55, 179, 509, 35, nullptr, false,
     path_settings()},
    {"cSubdir2", 11, ROW_CLASS(Fl_Check_Button), MEMBER(cSubdir2), 384, 154, 137, 25,
     "Includi Subdir.", false, check_settings(1)},
    {"bfoutput", 11, ROW_CLASS(Fl_Button), MEMBER(bfoutput), 18, 179, 33, 35, nullptr, true,
     browse_settings()},
    {"bRun", 0, ROW_CLASS(Fl_Button), MEMBER(bRun), 11, 232, 301, 30, "Cerca", true,
     {{"box", kBorder}, {"down_box", FL_DOWN_BOX}, {"color", FL_LIGHT1},
      {"labelfont", FL_HELVETICA_BOLD}}},
    {"cOnlyDiff", 0, ROW_CLASS(Fl_Check_Button), MEMBER(cOnlyDiff), 315, 227, 202, 25,
     "Elenca solo le differenze", false, check_settings(1)},
    {"cNoCase", 0, ROW_CLASS(Fl_Check_Button), MEMBER(cNoCase), 315, 245, 222, 20,
     "Ignora maiuscole/minuscole", false, check_settings(0)},
    {"filelist", 0, ROW_CLASS(ResultList), MEMBER(filelist), 10, 273, 562, 302, nullptr, true,
     {{"type", FL_HOLD_BROWSER}, {"box", kBorder}, {"textfont", FL_COURIER}, {"textsize", 12},
      {"when", FL_WHEN_CHANGED | FL_WHEN_NOT_CHANGED}}},
  };
  return rows;
}

// Lets a null label be compared and printed as a string; building a std::string from null is
// undefined.
std::string text(const char *s) { return s ? s : "(none)"; }

class MainWindow : public ::testing::Test {
protected:
  UImain *ui = nullptr;
  Fl_Double_Window *made = nullptr;

  // Each test gets a new form, with the global UI pointing at it before the window is made. The
  // hooks are installed first, so alerts and choosers are recorded from the start.
  void SetUp() override {
    hooks::install();
    ui = new UImain();
    UI = ui;
    made = ui->make_window();
    window_sink().clear();  // no lines of an earlier window's list
    Fl::check();
  }
  // The window goes first, while ui can still be read to find it, and takes its child widgets
  // along. UI is then cleared so that it does not point at a deleted form.
  void TearDown() override {
    delete ui->window;
    delete ui;
    UI = nullptr;
    hooks::restore();
  }

  // The mode group and the presets menu have no member in UImain, so they are reached by their
  // place in the window: child 0 is the group, 1 iFilter and 2 the presets. A change of the form's
  // order must be carried over here.
  Fl_Group *modes() { return ui->window->child(0)->as_group(); }
  Fl_Button *mode(int i) { return static_cast<Fl_Button *>(modes()->child(i)); }
  Fl_Menu_Button *presets() { return static_cast<Fl_Menu_Button *>(ui->window->child(2)); }

  // A press and release in the middle of w.
  void click(Fl_Widget *w) {
    // Widget coordinates are relative to the window, not to the enclosing group, so no offset is
    // added. For LIBRERIA, 17 + 130 / 2 and 30 + 23 / 2 give the point 82, 41.
    int x = w->x() + w->w() / 2, y = w->y() + w->h() / 2;
    events::push(w, x, y);
    events::release(w, x, y);
  }
};

TEST_F(MainWindow, BuildsEveryWidgetOfTheFormInOrder) {
  EXPECT_EQ(made, ui->window);
  EXPECT_FALSE(ui->filemode);
  EXPECT_TRUE(ui->window->shown());
  const std::vector<WidgetRow> &rows = form();
  std::vector<Fl_Widget *> found;
  std::vector<int> taken(rows.size(), 0);
  for (size_t i = 0; i < rows.size(); ++i) {
    const WidgetRow &r = rows[i];
    SCOPED_TRACE(r.name);
    Fl_Widget *w = ui->window;
    if (r.parent >= 0) {
      Fl_Group *g = found[r.parent]->as_group();
      ASSERT_NE(g, nullptr);
      ASSERT_LT(taken[r.parent], g->children());
      // taken counts the children already matched in each group. The finput row has parent 7 and
      // takes child 0 of gDir1, cSubdir1 takes child 1 and bfinput child 2. The assertion above
      // stops the test before an index past the last child is used.
      w = g->child(taken[r.parent]++);
    }
    found.push_back(w);
    EXPECT_EQ(w->parent(), r.parent < 0 ? nullptr : found[r.parent]);
    // The exact class is wanted: a check button standing where a plain button belongs would pass a
    // cast, but not this.
    EXPECT_TRUE(typeid(*w) == *r.cls) << "class " << typeid(*w).name();
    if (r.member) {
      EXPECT_EQ(r.member(ui), w);
    }
    if (r.x >= 0) {
      EXPECT_EQ(w->x(), r.x);
      EXPECT_EQ(w->y(), r.y);
    }
    EXPECT_EQ(w->w(), r.w);
    EXPECT_EQ(w->h(), r.h);
    EXPECT_EQ(text(w->label()), text(r.label));

    // The expected settings start from a default widget of the same class, and the row's own are
    // laid over them. A setting that the form changes without a mention in the row therefore shows
    // up as a difference.
    Fl_Widget *plain = r.fresh();
    std::map<std::string, long> want = settings(plain, ui);
    for (const auto &kv : r.set) {
      // Without this, a misspelt key would be added to the map by the assignment below and fail
      // only as a difference between whole maps; here the key is named.
      ASSERT_TRUE(want.count(kv.first)) << kv.first;
      want[kv.first] = kv.second;
    }
    EXPECT_EQ(settings(w, ui), want);
    if (r.callback) EXPECT_NE(w->callback(), plain->callback());
    else EXPECT_EQ(w->callback(), plain->callback());
    delete plain;
  }
  for (size_t i = 0; i < rows.size(); ++i) {
    // The walk above proves that each row has a widget; this proves that the groups and the window
    // hold no widget without a row. The result list is left out because its children are the
    // toolkit's scrollbars.
    if (rows[i].cls == &typeid(Fl_Group) || rows[i].parent < 0) {
      EXPECT_EQ(found[i]->as_group()->children(), taken[i]) << rows[i].name;
    }
  }
  EXPECT_EQ(ui->window->resizable(), ui->filelist);
  EXPECT_STREQ(ui->iFilter->value(), "");
}

struct ModeStep {
  int button;  // 0 LIBRERIA, 1 PROGETTO, 2 FILES/DIRS
  const char *frame1, *frame2, *run;
  bool filemode;
};

TEST_F(MainWindow, ModesSetTheLabelsAndNothingElse) {
  ui->finput->value("/one");
  ui->foutput->value("/two");
  ui->iFilter->value(".c");
  // These two boxes are set opposite to their initial state, so a mode change that reset them
  // would be noticed. cSubdir2 and cOnlyDiff stay as built, checked.
  ui->cSubdir1->value(0);
  ui->cNoCase->value(1);
  trees::list_add({"first", "second"});
  ui->filelist->value(2);
  // Starting from LIBRERIA, the six steps go 0 to 1, 1 to 2, 2 to 0, 0 to 2, 2 to 1 and 1 to 0, so
  // each change from one mode to another happens once.
  const ModeStep steps[] = {
    {1, "PROGETTO-1", "PROGETTO-2", "Cerca", false},
    {2, "FILE-1", "FILE-2", "Mostra le differenze", true},
    {0, "PROGETTO", "LIBRERIA", "Cerca", false},
    {2, "FILE-1", "FILE-2", "Mostra le differenze", true},
    {1, "PROGETTO-1", "PROGETTO-2", "Cerca", false},
    {0, "PROGETTO", "LIBRERIA", "Cerca", false},
  };
  for (const ModeStep &s : steps) {
    SCOPED_TRACE(mode(s.button)->label());
    click(mode(s.button));
    EXPECT_STREQ(ui->gDir1->label(), s.frame1);
    EXPECT_STREQ(ui->gDir2->label(), s.frame2);
    EXPECT_STREQ(ui->bRun->label(), s.run);
    EXPECT_EQ(ui->filemode, s.filemode);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(mode(i)->value(), i == s.button);
    EXPECT_EQ(ui->bProject->value(), s.button == 1);
    EXPECT_STREQ(ui->finput->value(), "/one");
    EXPECT_STREQ(ui->foutput->value(), "/two");
    EXPECT_STREQ(ui->iFilter->value(), ".c");
    EXPECT_EQ(ui->cSubdir1->value(), 0);
    EXPECT_EQ(ui->cSubdir2->value(), 1);
    EXPECT_EQ(ui->cOnlyDiff->value(), 1);
    EXPECT_EQ(ui->cNoCase->value(), 1);
    EXPECT_EQ(ui->filelist->size(), 2);
    EXPECT_EQ(ui->filelist->value(), 2);
    for (int i = 0; i < ui->window->children(); ++i) {
      EXPECT_TRUE(ui->window->child(i)->active());
      EXPECT_TRUE(ui->window->child(i)->visible());
    }
  }
  EXPECT_TRUE(hooks::alerts.empty());
}

TEST_F(MainWindow, ProjectAndFilesLabelsLiveInSeparateBuffers) {
  click(mode(1));
  // label() hands back the stored pointer, not a copy. If both modes wrote their labels into one
  // buffer, the project pointers would read "FILE-1" and "FILE-2" after the second click.
  const char *project1 = ui->gDir1->label(), *project2 = ui->gDir2->label();
  click(mode(2));
  EXPECT_STREQ(project1, "PROGETTO-1");
  EXPECT_STREQ(project2, "PROGETTO-2");
  EXPECT_STREQ(ui->gDir1->label(), "FILE-1");
  EXPECT_STREQ(ui->gDir2->label(), "FILE-2");
}

TEST_F(MainWindow, PressingThePressedModeButtonRunsNothing) {
  for (int b : {0, 1, 2}) {
    SCOPED_TRACE(mode(b)->label());
    click(mode(b));
    bool filemode = ui->filemode;
    // The mode's callback would write its own label over the marker, so a marker that survives the
    // second click shows that the callback did not run.
    ui->gDir1->label("marker");
    click(mode(b));
    EXPECT_STREQ(ui->gDir1->label(), "marker");
    EXPECT_EQ(ui->filemode, filemode);
    EXPECT_EQ(mode(b)->value(), 1);
  }
}

TEST_F(MainWindow, PresetReplacesTheFilter) {
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(UImain::menu_[i].text);
    ui->iFilter->value("typed by hand");
    // picked takes the item as if the user had chosen it, without opening the popup, which would
    // wait for events.
    presets()->picked(&UImain::menu_[i]);
    EXPECT_STREQ(ui->iFilter->value(), UImain::menu_[i].text);
    // Picked again after more typing: still the whole preset, nothing added.
    ui->iFilter->value("more");
    presets()->picked(&UImain::menu_[i]);
    EXPECT_STREQ(ui->iFilter->value(), UImain::menu_[i].text);
  }
  // This compares addresses, not characters: the loop has just shown that the two texts are equal.
  EXPECT_NE(ui->iFilter->value(), UImain::menu_[2].text);  // the field has its own copy
  EXPECT_TRUE(hooks::alerts.empty());
}

TEST_F(MainWindow, RunWithAnEmptyPathAlertsInEveryMode) {
  struct Paths {
    const char *first, *second;
  };
  const Paths paths[] = {{"", ""}, {"/a", ""}, {"", "/b"}};
  // One line is put in the list beforehand, so that a run that cleared the list before checking
  // the paths would be caught.
  trees::list_add({"kept"});
  for (int b : {0, 1, 2}) {
    click(mode(b));
    for (const Paths &p : paths) {
      SCOPED_TRACE(std::string(mode(b)->label()) + " '" + p.first + "' '" + p.second + "'");
      ui->finput->value(p.first);
      ui->foutput->value(p.second);
      // Emptied for each case, so the comparison below demands exactly one alert from this click,
      // even when both paths are empty.
      hooks::alerts.clear();
      click(ui->bRun);
      EXPECT_EQ(hooks::alerts, std::vector<std::string>{"Selezionare un percorso!"});
      EXPECT_EQ(ui->filelist->size(), 1);
      EXPECT_EQ(wDiff, nullptr);
      EXPECT_STREQ(ui->finput->value(), p.first);
      EXPECT_STREQ(ui->foutput->value(), p.second);
    }
  }
}

TEST_F(MainWindow, ChoosersFillOrEmptyTheirField) {
  struct Browse {
    int button;           // mode to select first
    bool second;          // the browse button of the second path
    const char *answer;   // what the chooser returns, null for cancel
    const char *title;    // the chooser's title
  };
  // Cancel is a null answer and must empty the field, not keep the old path. The last answer
  // contains percent signs, which would be altered if the path were ever used as a format string.
  const Browse cases[] = {
    {0, false, "/chosen/dir", "Selezionare una directory"},
    {0, true, nullptr, "Selezionare una directory"},
    {1, false, nullptr, "Selezionare una directory"},
    {1, true, "/chosen/dir", "Selezionare una directory"},
    {2, false, "/chosen/file.c", "Selezionare un file"},
    {2, true, nullptr, "Selezionare un file"},
    {2, false, nullptr, "Selezionare un file"},
    {2, true, "/100% %s %n", "Selezionare un file"},
  };
  for (const Browse &c : cases) {
    SCOPED_TRACE(std::string(mode(c.button)->label()) + (c.second ? " second" : " first") +
                 " -> " + text(c.answer));
    click(mode(c.button));
    // Both fields hold a path beforehand, so emptying the one is visible, as is a chooser that
    // writes to the wrong field.
    ui->finput->value("/before/one");
    ui->foutput->value("/before/two");
    hooks::choosers.clear();
    hooks::chooser_answer = c.answer;
    click(c.second ? ui->bfoutput : ui->bfinput);
    EXPECT_EQ(hooks::choosers, std::vector<std::string>{c.title});
    Fl_File_Input *field = c.second ? ui->foutput : ui->finput;
    Fl_File_Input *other = c.second ? ui->finput : ui->foutput;
    EXPECT_STREQ(field->value(), c.answer ? c.answer : "");
    EXPECT_STREQ(other->value(), c.second ? "/before/one" : "/before/two");
  }
  EXPECT_TRUE(hooks::alerts.empty());
}

TEST_F(MainWindow, SingleClickOnAResultLineOnlySelectsIt) {
  trees::list_add({"PROG/a.c copia di LIBR/a.c", "PROG/b.c copia di LIBR/b.c",
                   "PROG/c.c copia di LIBR/c.c"});
  trees::wait_drawn(ui->filelist);
  fl_font(FL_COURIER, 12);
  // The pointer must land on the second line. With a font height of 15 a line takes 17 pixels, so
  // the second runs from 19 to 36 below the list's top, and 2 + 17 + 8 = 27 falls in its middle.
  // The font set above must match the list's own, or the height is wrong.
  int line = fl_height() + 2;
  int x = ui->filelist->x() + 40, y = ui->filelist->y() + 2 + line + line / 2;
  events::push(ui->filelist, x, y, 0);
  events::release(ui->filelist, x, y);
  EXPECT_EQ(ui->filelist->value(), 2);
  EXPECT_EQ(wDiff, nullptr);
  EXPECT_TRUE(hooks::alerts.empty());
  click(mode(1));  // a mode change keeps the list and its selection
  EXPECT_EQ(ui->filelist->size(), 3);
  EXPECT_EQ(ui->filelist->value(), 2);
}

TEST_F(MainWindow, OnlyTheResultListGrowsInHeight) {
  const std::vector<WidgetRow> &rows = form();
  // The window grows by 200 in width and 300 in height. The list is the window's resizable and the
  // other widgets lie above it, so it takes all the extra height, while they keep their y and h.
  ui->window->size(785, 885);
  for (const WidgetRow &r : rows) {
    // Rows without a member cannot be looked up here, and the window itself is the thing being
    // resized.
    if (!r.member || r.parent < 0) continue;
    Fl_Widget *w = r.member(ui);
    SCOPED_TRACE(r.name);
    if (w == ui->filelist) {
      EXPECT_EQ(w->y(), r.y);
      EXPECT_EQ(w->h(), r.h + 300);
      EXPECT_EQ(w->w(), r.w + 200);
    } else {
      EXPECT_EQ(w->y(), r.y);
      EXPECT_EQ(w->h(), r.h);
      // Only growth is asked for, since these widgets get a share of the 200 pixels that depends
      // on their own width and their group.
      EXPECT_GT(w->w(), r.w);
    }
  }
  // The toolkit works out sizes from the original layout, not from the last one, so going back
  // must restore the form's numbers exactly, with no rounding left over.
  ui->window->size(585, 585);
  for (const WidgetRow &r : rows) {
    if (!r.member || r.parent < 0) continue;
    SCOPED_TRACE(r.name);
    EXPECT_EQ(r.member(ui)->x(), r.x);
    EXPECT_EQ(r.member(ui)->w(), r.w);
    EXPECT_EQ(r.member(ui)->h(), r.h);
  }
}

}  // namespace
