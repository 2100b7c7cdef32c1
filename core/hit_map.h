// The mouse hit map: fixed cell ranges that turn a click into a key's command.
#ifndef KESTA_CORE_HIT_MAP_H
#define KESTA_CORE_HIT_MAP_H

#include <stdint.h>

// One span of cells in one row, CellIndex First..Last inclusive, and what a hit
// gives: a CommandCode for KeyCode, or for the page button (Code 0) a scan code
// chosen by the buttons pressed.
struct HitRegion {
    int16_t First;
    int16_t Last;
    uint8_t Code;
};

// Sets CellIndex from MouseRow and MouseColumn; on a hit puts the region's code
// into KeyCode, or for the page button the left arrow's scan code (a left press)
// or the right arrow's into ScanCode.
void apply_hit_map();

#endif
