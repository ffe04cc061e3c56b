// SPDX-License-Identifier: GPL-2.0-or-later
// UImain: builds the main window and answers its buttons, presets,
// choosers and the result list.
#include "app/UImain.h"

#include <stdio.h>

#include "app/opendiff.h"
#include "app/windowsearch.h"
#include "toolkit/uihooks.h"

UImain *UI = 0;

// The filter presets. A label here is only what the menu shows; the text put into the filter is
// written again in the item's callback, so a change to a preset needs both. The all-zero item ends
// the menu.
Fl_Menu_Item UImain::menu_[] = {
  {"-old -.bak", 0, UImain::cb_old, 0, 0, FL_NORMAL_LABEL, 0, 14, 0},
  {".c .cpp .h", 0, UImain::cb_c, 0, 0, FL_NORMAL_LABEL, 0, 14, 0},
  {".sh", 0, UImain::cb_sh, 0, 0, FL_NORMAL_LABEL, 0, 14, 0},
  {0, 0, 0, 0, 0, 0, 0, 0, 0}
};

// The object behind a widget placed `steps` groups below the window.
static UImain *owner(Fl_Widget *w, int steps) {
  while (steps--) w = w->parent();
  // build_window() stores the UImain in the window's user_data, and steps must equal the widget's
  // nesting depth. A mode button sits in its frame, which sits in the window, so it needs 2; bRun
  // sits directly in the window and needs 1. A wrong count reads the user_data of some other
  // widget, or walks past the window to a null parent.
  return static_cast<UImain *>(w->user_data());
}

// Sets the frame and run-button labels of a mode.
static void label_mode(UImain *ui, const char *l1, const char *l2, const char *run) {
  // label() keeps the pointer and does not copy the text, so all three strings must outlive this
  // call.
  ui->gDir1->label(l1);
  ui->gDir2->label(l2);
  ui->bRun->label(run);
  ui->window->redraw();
}

void UImain::cb_Libreria_i() {
  label_mode(this, "PROGETTO", "LIBRERIA", "Cerca");
  filemode = false;
}
void UImain::cb_Libreria(Fl_Widget *o, void *) { owner(o, 2)->cb_Libreria_i(); }

void UImain::cb_bProject_i() {
  // Static because the frames go on pointing at these buffers after the return. They come to hold
  // "PROGETTO-1" and "PROGETTO-2".
  static char lbl1[128], lbl2[128];
  snprintf(lbl1, sizeof lbl1, "%s-1", "PROGETTO");
  snprintf(lbl2, sizeof lbl2, "%s-2", "PROGETTO");
  label_mode(this, lbl1, lbl2, "Cerca");
  filemode = false;
}
void UImain::cb_bProject(Fl_Widget *o, void *) { owner(o, 2)->cb_bProject_i(); }

void UImain::cb_Files_i() {
  static char lbl1[128], lbl2[128];
  snprintf(lbl1, sizeof lbl1, "%s-1", "FILE");
  snprintf(lbl2, sizeof lbl2, "%s-2", "FILE");
  label_mode(this, lbl1, lbl2, "Mostra le differenze");
  // From here on the browse buttons open the file chooser and bRun calls showdiff(true); the other
  // two modes set this to false, which gives the directory chooser and fillfilelist().
  filemode = true;
}
void UImain::cb_Files(Fl_Widget *o, void *) { owner(o, 2)->cb_Files_i(); }

void UImain::cb_preset_i(const char *text) { iFilter->value(text); }
void UImain::cb_old(Fl_Widget *o, void *) { owner(o, 1)->cb_preset_i("-old -.bak"); }
void UImain::cb_c(Fl_Widget *o, void *) { owner(o, 1)->cb_preset_i(".c .cpp .h"); }
void UImain::cb_sh(Fl_Widget *o, void *) { owner(o, 1)->cb_preset_i(".sh"); }

void UImain::cb_browse_i(Fl_File_Input *field) {
  const char *chosen = filemode ? uihooks.file_chooser("Selezionare un file")
                                : uihooks.dir_chooser("Selezionare una directory");
  // A null from the chooser empties the field, even if it held a path before; cb_bRun_i() then
  // asks for a path.
  field->value(chosen ? chosen : "");
}
void UImain::cb_bfinput(Fl_Widget *o, void *) {
  UImain *ui = owner(o, 2);
  ui->cb_browse_i(ui->finput);
}
void UImain::cb_bfoutput(Fl_Widget *o, void *) {
  UImain *ui = owner(o, 2);
  ui->cb_browse_i(ui->foutput);
}

void UImain::cb_bRun_i() {
  // Both paths are needed in every mode. Only emptiness is tested here, not whether the path
  // exists.
  if (!foutput->value()[0] || !finput->value()[0]) {
    uihooks.alert("Selezionare un percorso!");
    return;
  }
  if (filemode) showdiff(true);
  else fillfilelist();
}
void UImain::cb_bRun(Fl_Widget *o, void *) { owner(o, 1)->cb_bRun_i(); }

// A double click of the mouse opens the line's pair, and so does Return.
// The toolkit keeps its click count after a double click, so a key that
// moves the selection (Up, Down) must not read it.
void UImain::cb_filelist_i() {
  int e = Fl::event();
  bool mouse = e == FL_PUSH || e == FL_DRAG || e == FL_RELEASE;
  bool key = e == FL_KEYBOARD || e == FL_SHORTCUT;
  bool enter = key && ResultList::enter_key(Fl::event_key());
  // showdiff(false) is the call for a pair picked from the list, while bRun in file mode passes
  // true.
  if ((mouse && Fl::event_clicks()) || enter) showdiff(false);
}
void UImain::cb_filelist(Fl_Widget *o, void *) { owner(o, 1)->cb_filelist_i(); }

// A mode button: radio, bordered, bold, pressed or not.
static Fl_Button *mode_button(int x, const char *label, Fl_Color sel, int value,
                              Fl_Callback *cb) {
  Fl_Button *o = new Fl_Button(x, 30, 130, 23, label);
  // Pressing a radio button releases the other radio buttons of the same group, so the three modes
  // must share one parent frame.
  o->type(FL_RADIO_BUTTON);
  o->box(FL_BORDER_BOX);
  o->down_box(FL_DOWN_BOX);
  o->color(FL_LIGHT1);
  o->selection_color(sel);
  o->labelfont(FL_HELVETICA_BOLD);
  o->value(value);
  o->callback(cb);
  return o;
}

// A framed group with its label inside at the top left.
static Fl_Group *frame(int x, int y, int w, int h, const char *label) {
  // A new group makes itself the current one, so widgets created after this call become its
  // children until the caller calls end() on it.
  Fl_Group *o = new Fl_Group(x, y, w, h, label);
  o->box(FL_BORDER_BOX);
  o->color(FL_BACKGROUND2_COLOR);
  o->labelsize(12);
  o->align(Fl_Align(FL_ALIGN_TOP | FL_ALIGN_LEFT | FL_ALIGN_INSIDE));
  return o;
}

static Fl_File_Input *path_field(int x, int y, int w, int h) {
  Fl_File_Input *o = new Fl_File_Input(x, y, w, h);
  o->box(FL_BORDER_BOX);
  o->labelfont(FL_SCREEN);
  o->align(Fl_Align(FL_ALIGN_TOP | FL_ALIGN_LEFT));
  o->textfont(FL_COURIER);
  o->textsize(12);
  return o;
}

static Fl_Check_Button *check(int x, int y, int w, int h, const char *label, int value) {
  Fl_Check_Button *o = new Fl_Check_Button(x, y, w, h, label);
  o->down_box(FL_DOWN_BOX);
  o->labelfont(FL_HELVETICA_BOLD);
  o->labelsize(12);
  o->value(value);
  return o;
}

static Fl_Button *browse_button(int x, int y, int w, int h, Fl_Callback *cb) {
  Fl_Button *o = new Fl_Button(x, y, w, h);
  o->box(FL_BORDER_BOX);
  o->down_box(FL_DOWN_BOX);
  o->color(Fl_Color(51));
  o->labelfont(FL_SCREEN_BOLD);
  // Both browse buttons point at the one shared picture, which must outlive them.
  o->image(image_open);
  o->callback(cb);
  return o;
}

Fl_Double_Window *UImain::make_window() {
  build_window();
  // Showing is kept apart from building: build_window() alone gives a complete window that is not
  // yet on screen.
  window->show();
  return window;
}

Fl_Double_Window *UImain::build_window() {
  window = new Fl_Double_Window(585, 585, "Trevalo - v" TREVALO_VERSION);
  window->box(FL_BORDER_BOX);
  window->color(FL_LIGHT2);
  window->align(FL_ALIGN_CENTER);
  // This is the pointer that owner() reads back; without it no static callback could reach its
  // object.
  window->user_data(this);
  {
    Fl_Group *modes = frame(11, 10, 429, 48, "Modo di Funzionamento:");
    // This mode starts pressed, but setting the value does not run cb_Libreria. The frame labels,
    // the "Cerca" label and filemode = false below therefore repeat by hand what cb_Libreria_i()
    // sets, and must change together with it.
    mode_button(17, "LIBRERIA", FL_BACKGROUND2_COLOR, 1, cb_Libreria);
    bProject = mode_button(160, "PROGETTO", FL_BACKGROUND2_COLOR, 0, cb_bProject);
    mode_button(304, "FILES/DIRS", Fl_Color(55), 0, cb_Files);
    modes->end();
  }
  iFilter = new Fl_Input(452, 33, 119, 25, "Filtro");
  iFilter->box(FL_BORDER_BOX);
  iFilter->labelsize(12);
  iFilter->align(Fl_Align(FL_ALIGN_TOP | FL_ALIGN_LEFT));
  iFilter->textfont(FL_COURIER);
  iFilter->textsize(12);
  {
    // Created after modes->end(), so it is a direct child of the window, as the single step in the
    // preset callbacks expects.
    Fl_Menu_Button *o = new Fl_Menu_Button(516, 11, 55, 20);
    o->box(FL_BORDER_BOX);
    o->down_box(FL_FLAT_BOX);
    o->color(FL_LIGHT1);
    o->selection_color(Fl_Color(3));
    o->align(FL_ALIGN_LEFT);
    // The widget uses the array in place, which works because menu_ is static.
    o->menu(menu_);
  }
  gDir1 = frame(11, 68, 560, 72, "PROGETTO");
  finput = path_field(56, 96, 508, 36);
  cSubdir1 = check(384, 69, 140, 26, "Includi Subdir.", 1);
  bfinput = browse_button(18, 97, 35, 35, cb_bfinput);
  gDir1->end();
  gDir2 = frame(11, 150, 560, 72, "LIBRERIA");
  foutput = path_field(55, 179, 509, 35);
  cSubdir2 = check(384, 154, 137, 25, "Includi Subdir.", 1);
  bfoutput = browse_button(18, 179, 33, 35, cb_bfoutput);
  gDir2->end();
  bRun = new Fl_Button(11, 232, 301, 30, "Cerca");
  bRun->box(FL_BORDER_BOX);
  bRun->down_box(FL_DOWN_BOX);
  bRun->color(FL_LIGHT1);
  bRun->labelfont(FL_HELVETICA_BOLD);
  bRun->callback(cb_bRun);
  cOnlyDiff = check(315, 227, 202, 25, "Elenca solo le differenze", 1);
  cNoCase = check(315, 245, 222, 20, "Ignora maiuscole/minuscole", 0);
  filelist = new ResultList(10, 273, 562, 302);
  filelist->type(FL_HOLD_BROWSER);
  filelist->box(FL_BORDER_BOX);
  filelist->textfont(FL_COURIER);
  filelist->textsize(12);
  // The second click of a double click lands on the line that the first has already selected, so
  // the selection does not change. FL_WHEN_NOT_CHANGED asks for the callback in that case too;
  // with FL_WHEN_CHANGED alone the double click could go unnoticed.
  filelist->when(FL_WHEN_CHANGED | FL_WHEN_NOT_CHANGED);
  filelist->callback(cb_filelist);
  window->end();
  // When the window is resized the result list takes up the change in size, and the controls above
  // it keep their height.
  window->resizable(filelist);
  filemode = false;
  return window;
}
