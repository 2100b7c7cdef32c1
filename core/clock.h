// The time of the pass, and the clock and the date on row 23.
#ifndef KESTA_CORE_CLOCK_H
#define KESTA_CORE_CLOCK_H

// Hour, Minute and Second from DOS, Hour in its 12-hour form with AmPm.
void read_time();

// The clock (always 11 cells) and the date on row 23, in attribute 7.
void show_clock_and_date();

#endif
