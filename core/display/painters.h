// The painters of the menu screen: background with status line, and the page.
#ifndef KESTA_DISPLAY_PAINTERS_H
#define KESTA_DISPLAY_PAINTERS_H

// Decodes PackedScreen into ScreenWork (all attributes 7 in "/mo"), shows it,
// and writes the home drive and directory in row 25. When no memory can be had
// for ScreenWork the image is left out and only the status line is written.
void paint_background();

// Writes the 17 titles of the MenuTable in two columns and "PAGE" with the
// page number in row 25.
void paint_menu_page();

#endif
