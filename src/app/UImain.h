// SPDX-License-Identifier: GPL-2.0-or-later
// UImain: the main window, its widgets and their callbacks.
#ifndef TREVALO_UIMAIN_H
#define TREVALO_UIMAIN_H

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_File_Input.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Menu_Button.H>

#include "app/foldericon.h"  // image_open
#include "app/resultlist.h"

class UImain {
public:
  bool filemode;                // files mode selected
  bool byContent;               // library mode's searches pair renamed copies too (--by-content)
  Fl_Double_Window *window;     // the main window
  Fl_Button *bProject;          // "PROGETTO" mode button
  Fl_Input *iFilter;            // the filter text
  Fl_Group *gDir1;              // frame of the first path
  Fl_File_Input *finput;        // the first path
  Fl_Check_Button *cSubdir1;    // walk subdirectories of the first path
  Fl_Button *bfinput;           // browse for the first path
  Fl_Group *gDir2;              // frame of the second path
  Fl_File_Input *foutput;       // the second path
  Fl_Check_Button *cSubdir2;    // walk subdirectories of the second path
  Fl_Button *bfoutput;          // browse for the second path
  Fl_Button *bRun;              // the run button
  Fl_Check_Button *cOnlyDiff;   // list only differing copies
  Fl_Check_Button *cNoCase;     // compare names ignoring case
  ResultList *filelist;         // the result list

  static Fl_Menu_Item menu_[];  // the filter presets

  Fl_Double_Window *make_window();   // builds the window and shows it
  Fl_Double_Window *build_window();  // builds it hidden, without a display

private:
  void cb_Libreria_i();
  static void cb_Libreria(Fl_Widget *, void *);
  void cb_bProject_i();
  static void cb_bProject(Fl_Widget *, void *);
  void cb_Files_i();
  static void cb_Files(Fl_Widget *, void *);
  void cb_preset_i(const char *text);
  static void cb_old(Fl_Widget *, void *);
  static void cb_c(Fl_Widget *, void *);
  static void cb_sh(Fl_Widget *, void *);
  void cb_browse_i(Fl_File_Input *field);
  static void cb_bfinput(Fl_Widget *, void *);
  static void cb_bfoutput(Fl_Widget *, void *);
  void cb_bRun_i();
  static void cb_bRun(Fl_Widget *, void *);
  void cb_filelist_i();
  static void cb_filelist(Fl_Widget *, void *);
};

extern UImain *UI;  // the one main-window object, set at start-up

#endif
