// kesta-vx: encodes a designed background into "Screen.VX", decodes one back, previews one,
// and brings backgrounds in from art files and out to them.
#include <ctype.h>
#include <getopt.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tools/common/cli.h"
#include "tools/common/files.h"
#include "codepage/shown_text.h"
#include "tools/vx/art.h"
#include "tools/vx/menu_picture.h"
#include "tools/vx/png_export.h"
#include "tools/vx/screen_source.h"

namespace {

// Handed to the shared helpers as the name their messages carry. The progress line in encode and
// the table of costly rows spell the name out in their format strings instead, so a rename has to
// touch those as well.
const char Program[] = "kesta-vx";

// The most a page file given to --page is read; the menu's pages are far smaller.
const size_t PageFileBytesMax = 65536;

// Kept by hand: the defaults, ranges and command names given here are repeated in Arguments,
// take_option and parse_arguments, and must change together with them. It ends in a newline
// because print_help puts an empty line and the bug report line after it.
const char Usage[] =
    "usage: kesta-vx encode SOURCE -o FILE    encode a screen source into a Screen.VX file\n"
    "       kesta-vx decode FILE [-o SOURCE]  write the source of a Screen.VX file\n"
    "                                         (standard output without -o)\n"
    "       kesta-vx show [OPTIONS] FILE      preview a Screen.VX file or a source\n"
    "       kesta-vx import [--fit] ART -o SOURCE\n"
    "                                         write the source of an ANSI, binary\n"
    "                                         screen (.bin) or XBin (.xb) file;\n"
    "                                         --fit: the nearest screen that fits\n"
    "       kesta-vx export FILE -o OUT       write a Screen.VX file or a source as\n"
    "                                         ANSI (.ans), binary screen (.bin) or\n"
    "                                         XBin (.xb) or a PNG picture (.png),\n"
    "                                         by OUT's ending\n"
    "       kesta-vx new [-o SOURCE] [--force] write a source to start a design from\n"
    "                                         (an existing SOURCE only with --force)\n"
    "       kesta-vx --help | --version\n"
    "\n"
    "show options:\n"
    "  --colour=WHEN  colours always, never or auto (the default: on a terminal,\n"
    "                 unless NO_COLOR is set or TERM is dumb); --color too\n"
    "  --mono         every cell light grey on black, as the menu's /mo\n"
    "  --areas        the menu's titles, clock, date and status line in place,\n"
    "                 the buttons' click regions underlined, and a legend\n"
    "\n"
    "export options (to .png):\n"
    "  --bits=8|9     cells 8 or 9 pixels wide (the default 9, as VGA text mode)\n"
    "  --page=FILE    the whole menu screen: FILE's titles as page 1, the clock,\n"
    "                 date and status line over the background\n"
    "  --time=HH:MM   the clock with --page (the default 12:00)\n"
    "  --date=MM-DD-YYYY  the date with --page (the default 01-01-2000)\n"
    "\n"
    "-o FILE is also -oFILE, --output FILE or --output=FILE; options may follow\n"
    "the files.\n"
    "A FILE or SOURCE of \"-\" is standard input or standard output.\n"
    "Exit status: 0 done, 1 failed, 2 a command line that was refused.\n";

// For command lines refused before any file is opened. It returns ExitUsage itself, whatever
// report returns, so that a refused command line can be told from work that failed.
int usage_error(const std::string& message) {
    report(Program, message + " (kesta-vx --help shows the usage)", ExitUsage);
    return ExitUsage;
}

// For work that failed. Most callers return its value directly as the exit status, which ends the
// command at that point.
int fail(const std::string& message) { return report(Program, message, ExitFailure); }

// Auto is settled late, by colour_wanted, because it depends on the environment and on where
// standard output goes; the other two override both.
enum class When { Auto, Always, Never };

// What the command line asked for, filled by take_option one option at a time and then checked as
// a whole by parse_arguments. Options may come before the command, so take_option cannot judge
// whether an option suits it. The "given" and "has" flags record that an option was present, which
// a value equal to its default could not show.
struct Arguments {
    std::string command;
    std::string input;
    std::string output;
    bool has_output = false;
    bool mono = false;
    bool areas = false;
    bool colour_given = false;
    bool force = false;
    bool fit = false;
    // The default cell width for PNG export. Since --bits=9 leaves the same value here, bits_given
    // is what lets parse_arguments refuse the option for other commands.
    int bits = 9;
    bool bits_given = false;
    std::string page;
    bool has_page = false, moment_given = false;
    MenuMoment moment;
    When colour = When::Auto;
    bool help = false, version = false;  // --help or --version among the options
};

// Compares the last four characters in lower case, so "menu.PNG" counts and "png" does not. The
// length test comes first because size() - 4 would wrap round for a shorter name and substr would
// throw.
bool is_png_name(const std::string& name) {
    if (name.size() < 4) return false;
    std::string end = name.substr(name.size() - 4);
    // tolower is defined only for EOF and values an unsigned char can hold; a plain char above
    // 0x7F may be negative, hence the inner cast.
    for (char& c : end) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return end == ".png";
}

// The options' values past a single character.
enum : int { OptForce = 256, OptFit, OptBits, OptPage, OptTime, OptDate, OptMono, OptAreas, OptColour, OptVersion };

// The table getopt's long options are matched against; the row of nulls ends it. Both spellings of
// colour give OptColour, so the rest of the code knows only one. A new option needs a row here, a
// value in the enum above and a case in take_option.
const struct option LongOptions[] = {
    {"output", required_argument, nullptr, 'o'},  {"force", no_argument, nullptr, OptForce},
    {"fit", no_argument, nullptr, OptFit},         {"bits", required_argument, nullptr, OptBits},
    {"page", required_argument, nullptr, OptPage}, {"time", required_argument, nullptr, OptTime},
    {"date", required_argument, nullptr, OptDate}, {"mono", no_argument, nullptr, OptMono},
    {"areas", no_argument, nullptr, OptAreas},     {"colour", required_argument, nullptr, OptColour},
    {"color", required_argument, nullptr, OptColour}, {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, OptVersion}, {nullptr, 0, nullptr, 0},
};

// One option and its value into args; "" or the reason it is refused.
std::string take_option(int option, const std::string& value, Arguments& args) {
    // Only the value itself is judged here, with nothing said about the command it goes with. A
    // refused value returns before its field is set, so args keeps what it held.
    switch (option) {
    case 'o':
        if (value.empty()) return "-o needs a file name";
        // A second -o is refused rather than replacing the first. The other options that take a
        // value may be repeated, and the last one counts.
        if (args.has_output) return "-o given twice";
        args.output = value;
        args.has_output = true;
        return "";
    case OptForce: args.force = true; return "";
    case OptFit: args.fit = true; return "";
    case OptBits:
        if (value != "8" && value != "9") return "--bits takes 8 or 9, not " + escaped(value);
        // The value is known to be the single character 8 or 9 by now, so subtracting '0' gives
        // the number: '8' becomes 8.
        args.bits = value[0] - '0';
        args.bits_given = true;
        return "";
    case OptPage:
        if (value.empty()) return "--page needs a file name";
        args.page = value;
        args.has_page = true;
        return "";
    case OptTime: {
        unsigned hour = 0, minute = 0;
        char end = 0;
        // Exactly two conversions must succeed. The extra %c is there to catch leftovers: "12:3x"
        // reads 12, 3 and then 'x', which makes three, and is refused. The length and the colon's
        // place are tested separately because %2u would also accept a single digit.
        if (value.size() != 5 || value[2] != ':' || sscanf(value.c_str(), "%2u:%2u%c", &hour, &minute, &end) != 2 ||
            hour > 23 || minute > 59)
            return "--time takes HH:MM (00:00 to 23:59), not " + escaped(value);
        args.moment.hour = static_cast<uint8_t>(hour), args.moment.minute = static_cast<uint8_t>(minute);
        args.moment_given = true;
        return "";
    }
    case OptDate: {
        unsigned month = 0, day = 0, year = 0;
        char end = 0;
        // February is given 29 days here; the leap year test below takes the 29th away again in
        // other years.
        static const unsigned Days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        // The order of the tests matters: month is known to be 1 to 12 before it indexes Days.
        // Dividing by 4 is a full leap year test between 1980 and 2099, as 2000 was a leap year
        // and 2100 lies outside. So 02-29-2000 passes, while 02-29-2001 is refused because 2001 %
        // 4 is 1.
        bool ok = value.size() == 10 && value[2] == '-' && value[5] == '-' &&
                  sscanf(value.c_str(), "%2u-%2u-%4u%c", &month, &day, &year, &end) == 3 && month >= 1 &&
                  month <= 12 && day >= 1 && day <= Days[month - 1] && year >= 1980 && year <= 2099 &&
                  !(month == 2 && day == 29 && year % 4 != 0);
        if (!ok) return "--date takes MM-DD-YYYY (1980 to 2099), not " + escaped(value);
        args.moment.month = static_cast<uint8_t>(month), args.moment.day = static_cast<uint8_t>(day);
        args.moment.year = static_cast<uint16_t>(year);
        args.moment_given = true;
        return "";
    }
    case OptMono: args.mono = true; return "";
    case OptAreas: args.areas = true; return "";
    case OptColour:
        if (value == "always") args.colour = When::Always;
        else if (value == "never") args.colour = When::Never;
        else if (value == "auto") args.colour = When::Auto;
        else return "--colour takes always, never or auto, not " + value;
        // Set for --colour=auto too, so that the option is refused outside show even when it asks
        // for the default.
        args.colour_given = true;
        return "";
    case 'h': args.help = true; return "";
    case OptVersion: args.version = true; return "";
    }
    // An option value without a case above ends here and is accepted without effect.
    return "";
}

// Returns an empty string when the arguments are well formed, else the reason.
std::string parse_arguments(int argc, char** argv, Arguments& args) {
    // What is left once the options are taken out: the command first, then its file.
    std::vector<std::string> words;
    // "ho:" names the short options, with a value after -o. Options without a value may arrive
    // with a null pointer, which becomes an empty string before take_option sees it.
    std::string problem = read_options(argc, argv, "ho:", LongOptions, words, [&](int option, const char* value) {
        return take_option(option, value != nullptr ? value : "", args);
    });
    // Help and version end the checks here, so "--he" alone is not refused for lacking a command;
    // tool_main then prints what was asked. A refused option still comes before either.
    if (!problem.empty() || args.help || args.version) return problem;
    if (words.empty()) return "no command";
    args.command = words[0];
    if (args.command == "new") {
        if (words.size() != 1) return "new takes no file but -o";
    } else if (args.command == "encode" || args.command == "decode" || args.command == "show" ||
               args.command == "import" || args.command == "export") {
        // Two words are the command and its one file. For example, "encode a b -o c" leaves three
        // and is refused.
        if (words.size() != 2) return args.command + " takes one file";
        args.input = words[1];
    } else {
        return "unknown command " + args.command;
    }
    if (args.command == "encode" && !args.has_output)
        return "encode needs -o FILE (-o - for standard output)";
    if ((args.command == "import" || args.command == "export") && !args.has_output)
        return args.command + " needs -o " + (args.command == "import" ? "SOURCE" : "OUT") +
               " (-o - for standard output)";
    // Filled only because export_format needs somewhere to put its answer. export_art_file works
    // the format out again from the same name.
    ArtFormat format;
    if (args.command == "export" && !export_format(args.output, format) && !is_png_name(args.output))
        return "export writes .ans, .bin, .xb or .png; the ending of -o " + escaped(args.output) +
               " names none of them";
    // PNG is the one export drawn in pixels, so the width of a cell means nothing to the other
    // formats.
    if (args.bits_given && !(args.command == "export" && is_png_name(args.output)))
        return "--bits belongs to export to .png";
    if (args.has_page && !(args.command == "export" && is_png_name(args.output)))
        return "--page belongs to export to .png";
    // The test above has already tied --page to PNG export, so requiring --page here confines
    // --time and --date to it as well.
    if (args.moment_given && !args.has_page) return "--time and --date belong to --page";
    if (args.command == "show" && args.has_output) return "show writes no file";
    if (args.command != "new" && args.force) return "--force belongs to new";
    if (args.command != "import" && args.fit) return "--fit belongs to import";
    if (args.command != "show" && (args.mono || args.areas || args.colour_given))
        return "--mono, --areas and --colour belong to show";
    return "";
}

// For messages only: "-" reads better as the stream it stands for. The path itself goes unchanged
// to the reading and writing helpers. output_name does the same for the other direction.
std::string name_of(const std::string& path) { return path == "-" ? "standard input" : path; }
std::string output_name(const std::string& path) { return path == "-" ? "standard output" : path; }

// Reads a file that must hold at least the 548 packed bytes. Longer ones are let through up to
// PackedFileBytesMax, and decode mentions the surplus. On success callers may hand input.data to
// unpack_screen, which takes a bare pointer and no length.
bool read_packed(const std::string& path, InputFile& input, std::string& error) {
    if (!read_input(path, input, PackedFileBytesMax, error)) {
        error = name_of(path) + ": " + error;
        if (input.too_long) error += "; a Screen.VX file holds 548";
        return false;
    }
    if (input.data.size() < static_cast<size_t>(PackedScreenBytes)) {
        error = name_of(path) + ": holds " + std::to_string(input.data.size()) +
                " bytes; a Screen.VX file holds 548";
        // A source shorter than 548 bytes is a likely mix-up of the two kinds of file, so the
        // message gives the command that would encode it.
        if (looks_like_screen_source(input.data))
            error += ". It looks like a screen source: encode it first (kesta-vx encode " +
                     path + " -o Screen.VX)";
        return false;
    }
    return true;
}

// The common last step of the commands that write a file: reports a failure under the output's
// name and returns the exit status. input is the file the result was made from, or null when there
// was none, as for new.
int write_result(const std::string& path, const std::string& data, const InputFile* input) {
    std::string error;
    if (!write_output(path, data.data(), data.size(), input, error))
        return fail(output_name(path) + ": " + error);
    return ExitSuccess;
}

// Call it only with a size above 548: the subtraction is unsigned and would wrap round below that.
// A size of 600 gives "52 more than the 548 that fit".
std::string over_size(size_t size) {
    return "the screen encodes to " + std::to_string(size) + " bytes, " +
           std::to_string(size - PackedScreenBytes) + " more than the 548 that fit";
}

// Where the bytes go: the rows that cost most, with their share.
void report_costly_rows(const DesignedScreen& screen) {
    std::vector<RowCost> rows = row_costs(screen);
    // Sorts by the sum of both costs, dearest first. Being stable, it leaves rows of equal cost in
    // the order row_costs gave them.
    std::stable_sort(rows.begin(), rows.end(), [](const RowCost& a, const RowCost& b) {
        return a.characters + a.colours > b.characters + b.colours;
    });
    // Goes to standard error, so it cannot mix with a source or a packed screen being written to
    // standard output.
    fprintf(stderr, "kesta-vx: the rows that cost most (every colour or glyph change costs bytes):\n");
    for (int i = 0; i < 5; ++i)
        fprintf(stderr, "  row %2d: %3d bytes (%d for glyphs, %d for colours)\n", rows[i].row,
                rows[i].characters + rows[i].colours, rows[i].characters, rows[i].colours);
}

int encode(const Arguments& args) {
    InputFile input;
    std::string error;
    if (!read_input(args.input, input, SourceBytesMax, error)) {
        if (input.too_long) error += ", more than any source; nothing written";
        return fail(name_of(args.input) + ": " + error);
    }
    DesignedScreen screen;
    SourceError fault;
    if (!parse_screen_source(input.data, screen, fault)) return fail(source_message(source_name(args.input), fault));
    std::vector<uint8_t> packed = encode_screen(screen);
    // This test has to come before the resize below, which would otherwise cut a longer encoding
    // to 548 bytes and write a damaged screen.
    if (packed.size() > static_cast<size_t>(PackedScreenBytes)) {
        fail(name_of(args.input) + ": " + over_size(packed.size()) + "; nothing written");
        report_costly_rows(screen);
        return ExitFailure;
    }
    // Taken before the padding, since afterwards the size is 548 for every screen. An encoding of
    // 500 bytes is reported as 500 used and 48 free.
    size_t used = packed.size();
    packed.resize(PackedScreenBytes, 0);
    std::string data(packed.begin(), packed.end());
    int status = write_result(args.output, data, &input);
    if (status == ExitSuccess)
        fprintf(stderr, "kesta-vx: %s: %zu of the 548 bytes used, %zu free\n",
                escaped(output_name(args.output)).c_str(), used, PackedScreenBytes - used);
    return status;
}

int decode(const Arguments& args) {
    InputFile input;
    std::string error;
    // Also guarantees the 548 bytes that unpack_screen and the memcmp below read through the bare
    // pointer. That pointer looks into input.data, so input must stay unchanged until the end.
    if (!read_packed(args.input, input, error)) return fail(error);
    DesignedScreen screen;
    const auto* packed = reinterpret_cast<const uint8_t*>(input.data.data());
    unpack_screen(packed, screen);
    std::string source = format_screen_source(screen);
    // The result is written first and the notes follow only if that worked, so a failed write is
    // not buried under remarks about the encoding.
    int status = args.has_output ? write_result(args.output, source, &input) : print_text(Program, source);
    if (status != ExitSuccess) return status;
    // Encoding the decoded screen gives the canonical bytes; say so when the
    // file holds something else in its first 548 bytes (other runs, a damaged
    // encoding), so that re-encoding is no surprise.
    std::vector<uint8_t> canonical = encode_screen(screen);
    // Pads with zeros just as encode does, so a file that encode wrote for this screen compares
    // equal.
    canonical.resize(PackedScreenBytes, 0);
    if (memcmp(canonical.data(), packed, PackedScreenBytes) != 0)
        note(Program, name_of(args.input) + " differs from the canonical encoding of its screen");
    if (input.data.size() > static_cast<size_t>(PackedScreenBytes))
        note(Program, name_of(args.input) + " holds " +
                          std::to_string(input.data.size() - PackedScreenBytes) +
                          " bytes after the 548th, which the menu never reads");
    return ExitSuccess;
}

// A screen from a Screen.VX file or from a source, whichever the file holds.
bool load_screen(const std::string& path, DesignedScreen& screen, InputFile& input, std::string& error) {
    if (!read_input(path, input, SourceBytesMax, error)) {
        error = name_of(path) + ": " + error + ", more than a source or a Screen.VX file holds";
        return false;
    }
    // The contents decide, not the name. The source test comes before the size test because a
    // source can have any length, including one a packed file could have.
    if (looks_like_screen_source(input.data)) {
        SourceError fault;
        if (parse_screen_source(input.data, screen, fault)) return true;
        error = source_message(source_name(path), fault);
        return false;
    }
    // Not a source, so it has to be a packed screen: at least 548 bytes for unpack_screen to read,
    // and no more than decode would accept.
    if (input.data.size() < static_cast<size_t>(PackedScreenBytes) || input.data.size() > PackedFileBytesMax) {
        error = name_of(path) + ": holds " + std::to_string(input.data.size()) +
                " bytes; neither a screen source nor a Screen.VX file of 548";
        return false;
    }
    unpack_screen(reinterpret_cast<const uint8_t*>(input.data.data()), screen);
    return true;
}

int import_art_file(const Arguments& args) {
    InputFile input;
    std::string error;
    if (!read_input(args.input, input, ArtBytesMax, error)) {
        if (input.too_long) error += " (1 MiB), more than any art file this reads; nothing written";
        return fail(name_of(args.input) + ": " + error);
    }
    ArtFormat format = art_format(args.input, input.data);
    DesignedScreen screen;
    std::vector<std::string> warnings, notes;
    if (!import_art(input.data, format, screen, warnings, notes, error))
        return fail(name_of(args.input) + ": " + error);
    for (const std::string& w : warnings) warn(Program, name_of(args.input) + ": " + w);
    for (const std::string& n : notes) note(Program, name_of(args.input) + ": " + n);
    // Measured before any fitting: it decides whether --fit has work to do and supplies the size
    // for the note. A screen that already fits is left exactly as imported, even with --fit.
    size_t before = encode_screen(screen).size();
    int changed = args.fit && before > static_cast<size_t>(PackedScreenBytes) ? fit_screen(screen) : 0;
    if (args.fit && before > static_cast<size_t>(PackedScreenBytes))
        note(Program, name_of(args.input) + ": " + over_size(before) + "; --fit evened out colours that cannot be seen" +
                          (changed > 0 ? " and changed how " + std::to_string(changed) + " cells look"
                                       : ", and nothing that can be seen changed"));
    int status = write_result(args.output, format_screen_source(screen), &input);
    if (status != ExitSuccess) return status;
    size_t size = encode_screen(screen).size();
    // Reached only without --fit, as fit_screen does not return until the screen fits. The
    // oversized source is still written and the status is success, so that the design can be
    // simplified by hand and then encoded.
    if (size > static_cast<size_t>(PackedScreenBytes)) {
        warn(Program, name_of(args.input) + ": " + over_size(size) +
                          "; the source is written, but encode will refuse it until it is simpler");
        report_costly_rows(screen);
    }
    return ExitSuccess;
}

int export_art_file(const Arguments& args) {
    InputFile input;
    std::string error;
    DesignedScreen screen;
    if (!load_screen(args.input, screen, input, error)) return fail(error);
    if (is_png_name(args.output)) {
        if (args.has_page) {
            InputFile page;
            if (!read_input(args.page, page, PageFileBytesMax, error)) return fail(name_of(args.page) + ": " + error);
            // The menu is painted from this copy into screen, so the background being read and the
            // result being written are separate objects.
            DesignedScreen background = screen;
            if (!paint_menu_screen(background, page.data, args.moment, screen, error))
                return fail(name_of(args.page) + ": " + error);
        }
        std::string png;
        if (!export_png(screen, args.bits, png, error)) return fail(output_name(args.output) + ": " + error);
        return write_result(args.output, png, &input);
    }
    ArtFormat format = ArtFormat::Ansi;
    // The result can be ignored: parse_arguments has refused every ending but the three known here
    // and .png, which was handled above.
    export_format(args.output, format);
    std::vector<std::string> warnings;
    std::string art = export_art(screen, format, warnings);
    for (const std::string& w : warnings) warn(Program, output_name(args.output) + ": " + w);
    return write_result(args.output, art, &input);
}

// An explicit always or never wins over the environment. For auto, a non-empty NO_COLOR, or a TERM
// that is unset or "dumb", turns colours off; otherwise they are used when standard output
// (descriptor 1) is a terminal.
bool colour_wanted(When when) {
    if (when != When::Auto) return when == When::Always;
    const char* no_colour = getenv("NO_COLOR");
    if (no_colour != nullptr && no_colour[0] != '\0') return false;
    const char* term = getenv("TERM");
    if (term == nullptr || strcmp(term, "dumb") == 0) return false;
    return isatty(1) == 1;
}

int show(const Arguments& args) {
    InputFile input;
    std::string error;
    DesignedScreen screen;
    if (!load_screen(args.input, screen, input, error)) return fail(error);
    PreviewOptions options;
    options.colour = colour_wanted(args.colour);
    options.mono = args.mono;
    options.areas = args.areas;
    options.utf8 = locale_is_utf8();
    return print_text(Program, render_preview(screen, options));
}

// A new source never replaces a design by accident: an existing regular file
// (or a link to one) is written over only with --force.
int new_source(const Arguments& args) {
    std::string path = args.has_output ? args.output : "-";
    OutputPlace place;
    std::string error;
    // When find_output fails nothing is refused here; the write below is tried and reports its own
    // error.
    if (!args.force && path != "-" && find_output(path, place, error) && place.descriptor < 0 && place.exists &&
        !place.is_folder) {
        // stat follows links, so a link to a regular file counts as one. Something like /dev/null
        // is not a regular file and needs no --force.
        struct stat info;
        if (stat(place.path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
            return fail(path + " exists; kesta-vx new replaces it only with --force");
    }
    return write_result(path, new_screen_source(), nullptr);
}

int print_help() { return print_text(Program, std::string(Usage) + "\n" + BugReportLine); }

int tool_main(int argc, char** argv) {
    // Looks for help and version before anything is parsed, so "encode --help" prints the usage
    // instead of complaining about a missing file. It stops at "--", after which a word such as
    // "--help" is a file name.
    for (int i = 1; i < argc && strcmp(argv[i], "--") != 0; ++i) {
        if (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0) return print_help();
        if (strcmp(argv[i], "--version") == 0) return print_version(Program);
    }
    Arguments args;
    std::string problem = parse_arguments(argc, argv, args);
    if (!problem.empty()) return usage_error(problem);
    // An abbreviation ("--he") or one in a cluster ("-fh").
    if (args.help) return print_help();
    if (args.version) return print_version(Program);
    if (args.command == "encode") return encode(args);
    if (args.command == "decode") return decode(args);
    if (args.command == "new") return new_source(args);
    if (args.command == "import") return import_art_file(args);
    if (args.command == "export") return export_art_file(args);
    // Only show is left: parse_arguments has refused unknown commands. A new command needs its own
    // line above, or it would run as show.
    return show(args);
}

}  // namespace

// run_tool is given tool_main to call, and what it returns becomes the exit status of the process.
int main(int argc, char** argv) { return run_tool(Program, argc, argv, tool_main); }
