// The companion program's three jobs and the DOS shell.
#ifndef KESTA_LAUNCH_COMPANION_H
#define KESTA_LAUNCH_COMPANION_H

// "TALVERN/scrsave" and SwitchSuffix on a cleared screen, a full repaint, and a
// new idle target.
void run_screen_saver();

// "TALVERN/message" and SwitchSuffix on a cleared screen, then a full repaint.
void show_messages();

// An interactive interpreter under the banner, then home and a full repaint.
void open_dos_shell();

// "TALVERN <page> <scan>/writedata" and SwitchSuffix over the menu screen, then
// the page read again and repainted; without the companion only a beep.
void pass_key_to_companion();

#endif
