// SPDX-License-Identifier: GPL-2.0-or-later
// The browse buttons' folder icon, also the art the desktop icons are made of.
#ifndef TREVALO_FOLDERICON_H
#define TREVALO_FOLDERICON_H

#include <FL/Fl_RGB_Image.H>

extern Fl_RGB_Image image_open;  // 30x30 RGBA

#endif
