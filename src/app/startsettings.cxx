// SPDX-License-Identifier: GPL-2.0-or-later
// Start settings into the main window's widgets.
#include "app/startsettings.h"

#include "app/UImain.h"

namespace {

// A path field takes the whole path, and room to edit it.
void put_path(Fl_Input *field, const std::string &path) {
  if (path.empty()) return;
  if (path.size() > (size_t)field->maximum_size()) field->maximum_size((int)path.size() + 1024);
  field->value(path.data(), (int)path.size());
}

} // namespace

void apply_start_settings(UImain *ui, const StartSettings &s) {
  // The three mode buttons, in the order the window shows them.
  Fl_Button *mode = static_cast<Fl_Button *>(ui->bProject->parent()->child(s.mode));
  mode->setonly();
  mode->do_callback();
  ui->iFilter->value(s.filter.c_str());
  ui->cOnlyDiff->value(s.onlydiff);
  ui->cNoCase->value(s.nocase);
  ui->cSubdir1->value(s.subdirs);
  ui->cSubdir2->value(s.subdirs);
  put_path(ui->finput, s.first);
  put_path(ui->foutput, s.second);
  ui->byContent = s.by_content;
}

SearchRequest search_request(const StartSettings &s) {
  SearchRequest r;
  r.first = s.first;
  r.second = s.second;
  r.subdirs1 = r.subdirs2 = s.subdirs;
  r.mode = s.mode == StartSettings::PROJECT ? SearchRequest::PROJECT : SearchRequest::LIBRARY;
  r.nocase = s.nocase;
  r.onlydiff = s.onlydiff;
  r.filter = s.filter;
  r.diff_options = s.diff_options;
  r.by_content = s.by_content;
  return r;
}
