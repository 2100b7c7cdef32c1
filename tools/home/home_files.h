// What kesta-home puts in a new home: the background, page 1, the messages and
// the show helper, each as the bytes of its file.
#ifndef KESTA_TOOLS_HOME_FILES_H
#define KESTA_TOOLS_HOME_FILES_H

#include <string>

#include "tools/vx/screen_source.h"

// The background: a frame, the letters a-q just left of the title fields, the
// four buttons labelled in their click regions, and every cell the menu paints
// (titles, clock, date, the status line) left blank.
DesignedScreen home_screen();

// The source of page 1: entries that need nothing but a Debian system (and the
// show helper of the home).
extern const char HomePageSource[];

// MESSAGES.TXT: the keys, for a new user.
extern const char HomeMessages[];

// The show helper: runs a command, keeps its output on the screen until Enter.
extern const char HomeShowScript[];

#endif
