// Screens from and to the files art tools draw: ANSI art, binary screens and XBin.
#ifndef KESTA_TOOLS_VX_ART_H
#define KESTA_TOOLS_VX_ART_H

#include <stddef.h>

#include <string>
#include <vector>

#include "tools/vx/screen_source.h"

// The most an art file is read: the screen takes only the first 25 rows of 80
// columns, but ANSI art often runs on for hundreds of rows below them and an
// XBin carries its font; 1 MiB holds any such file and is read into memory
// anywhere.
const size_t ArtBytesMax = 1048576;

enum class ArtFormat { Ansi, Binary, XBin };

// The format of an art file: XBin by its signature, else by the name's ending
// (".bin" a binary screen, ".xb" XBin), else by a SAUCE record that says
// binary text, else ANSI.
ArtFormat art_format(const std::string& name, const std::string& data);

// The format an export writes, by the name's ending (".ans", ".bin", ".xb",
// any case); false when the name has none of them.
bool export_format(const std::string& name, ArtFormat& format);

// Reads art into screen: the first 25 rows and 80 columns; cells the art does
// not reach are blanks in light grey on black. Warnings (an unknown escape
// sequence, an XBin's palette or font that a screen cannot keep) are added to
// warnings, each once; notes (iCE colours asked for) to notes. False with
// error set when the file cannot be read as that format (an XBin cut short).
bool import_art(const std::string& data, ArtFormat format, DesignedScreen& screen,
                std::vector<std::string>& warnings, std::vector<std::string>& notes, std::string& error);

// The screen as a file of that format: a binary screen of 4000 bytes; an XBin
// of 80 x 25 with neither palette nor font; ANSI with the fewest SGR changes,
// every row placed by a cursor move, and a SAUCE record of 80 x 25 (iCE
// colours when a cell sets bit 7). A glyph ANSI cannot carry as itself (ESC,
// CR, LF, TAB, SUB and NUL are controls to its readers) is written as a space
// in its colours, and a warning says how many.
std::string export_art(const DesignedScreen& screen, ArtFormat format, std::vector<std::string>& warnings);

#endif

// Changes screen until it encodes into the 548 bytes of Screen.VX, as little
// as can be seen: first the colours that cannot show (the foreground of a
// blank, the background of a full block) take their left neighbour's, then
// neighbouring runs of cells whose looks are nearest become one run in the
// look of the longer, nearest first. Returns how many cells changed in how
// they look.
int fit_screen(DesignedScreen& screen);
