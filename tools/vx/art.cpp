// ANSI art, binary screens and XBin read into a screen, and written from one.
#include "tools/vx/art.h"

#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <cmath>

namespace {

const uint8_t DefaultAttribute = 0x07;  // light grey on black, as after ESC[0m

struct Sauce {
    bool present = false;
    int data_type = 0;
    int file_type = 0;
    int width = 0;  // TInfo1
    int flags = 0;  // TFlags; bit 0: iCE colours
};

int little16(const std::string& d, size_t at) {
    return static_cast<uint8_t>(d[at]) | (static_cast<uint8_t>(d[at + 1]) << 8);
}

// Splits off a SAUCE record (the last 128 bytes, "SAUCE00" first), the
// comment block before it ("COMNT" and 64 bytes a line) and the 0x1A that
// ends the art before them. What remains is the art itself.
std::string strip_sauce(const std::string& data, Sauce& sauce) {
    const size_t record = 128;
    if (data.size() < record || data.compare(data.size() - record, 7, "SAUCE00") != 0) return data;
    size_t at = data.size() - record;
    sauce.present = true;
    sauce.data_type = static_cast<uint8_t>(data[at + 94]);
    sauce.file_type = static_cast<uint8_t>(data[at + 95]);
    sauce.width = little16(data, at + 96);
    sauce.flags = static_cast<uint8_t>(data[at + 105]);
    size_t comments = static_cast<uint8_t>(data[at + 104]);
    size_t block = 5 + 64 * comments;
    if (comments > 0 && at >= block && data.compare(at - block, 5, "COMNT") == 0) at -= block;
    if (at > 0 && data[at - 1] == '\x1a') --at;
    return data.substr(0, at);
}

void blank(DesignedScreen& screen) {
    memset(screen.characters, ' ', ScreenCells);
    memset(screen.attributes, DefaultAttribute, ScreenCells);
}

// Character and attribute pairs, width cells a row.
void read_pairs(const std::string& data, size_t at, int width, DesignedScreen& screen) {
    for (size_t i = 0; at + 2 * i + 1 < data.size(); ++i) {
        size_t row = i / width, column = i % width;
        if (row >= static_cast<size_t>(ScreenRows)) break;
        if (column >= static_cast<size_t>(ScreenColumns)) continue;
        size_t cell = row * ScreenColumns + column;
        screen.characters[cell] = static_cast<uint8_t>(data[at + 2 * i]);
        screen.attributes[cell] = static_cast<uint8_t>(data[at + 2 * i + 1]);
    }
}

bool import_xbin(const std::string& data, DesignedScreen& screen, std::vector<std::string>& warnings,
                 std::string& error) {
    const size_t header = 11;
    if (data.size() < header) {
        error = "the XBin header is cut short";
        return false;
    }
    int width = little16(data, 5), height = little16(data, 7);
    int font_height = static_cast<uint8_t>(data[9]);
    int flags = static_cast<uint8_t>(data[10]);
    size_t at = header;
    if (flags & 1) {
        warnings.push_back("the XBin's palette is ignored: the menu shows the adapter's 16 colours");
        at += 48;
    }
    if (flags & 2) {
        warnings.push_back("the XBin's font is ignored: the menu shows the adapter's own glyphs");
        at += static_cast<size_t>(font_height) * ((flags & 16) ? 512 : 256);
    }
    if (at > data.size()) {
        error = "the XBin ends inside its palette or font";
        return false;
    }
    if (width <= 0 || height <= 0) return true;
    if (!(flags & 4)) {
        read_pairs(data, at, width, screen);
        return true;
    }
    // Compressed: each chunk a byte, its top two bits the kind (0 pairs as
    // they are, 1 one character for all, 2 one attribute for all, 3 one pair
    // for all) and its low six the count less one.
    std::string pairs;
    size_t wanted = static_cast<size_t>(std::min(height, ScreenRows + 1)) * width * 2;
    while (at < data.size() && pairs.size() < wanted) {
        int kind = static_cast<uint8_t>(data[at]) >> 6;
        int count = (static_cast<uint8_t>(data[at]) & 63) + 1;
        ++at;
        if (kind == 0) {
            size_t n = std::min(data.size() - at, static_cast<size_t>(count) * 2);
            pairs.append(data, at, n);
            at += n;
        } else if (kind == 3) {
            if (at + 2 > data.size()) break;
            for (int i = 0; i < count; ++i) pairs.append(data, at, 2);
            at += 2;
        } else {
            if (at >= data.size()) break;
            char shared = data[at++];
            for (int i = 0; i < count && at < data.size(); ++i, ++at) {
                if (kind == 1) pairs += shared, pairs += data[at];
                else pairs += data[at], pairs += shared;
            }
        }
    }
    read_pairs(pairs, 0, width, screen);
    return true;
}

// ANSI as ANSI.SYS shows it, on a page width columns wide.
class AnsiReader {
public:
    AnsiReader(DesignedScreen& screen, int width, std::vector<std::string>& warnings)
        : screen_(screen), width_(width), warnings_(warnings) {}

    void read(const std::string& art) {
        for (size_t i = 0; i < art.size(); ++i) {
            uint8_t byte = static_cast<uint8_t>(art[i]);
            if (byte == 0x1a) break;
            if (byte == 0x1b) {
                i = escape(art, i);
            } else if (byte == '\r') {
                x_ = 0;
            } else if (byte == '\n') {
                x_ = 0;
                ++y_;
            } else if (byte == '\t') {
                wrap();
                x_ = std::min((x_ / 8 + 1) * 8, width_);
            } else {
                wrap();
                put(byte);
                ++x_;
            }
        }
    }

private:
    // A glyph on the last column leaves the cursor past it; the next glyph
    // goes to the next row, so a full row followed by CR LF is one row.
    void wrap() {
        if (x_ >= width_) {
            x_ = 0;
            ++y_;
        }
    }

    void put(uint8_t glyph) {
        if (y_ < 0 || y_ >= ScreenRows || x_ < 0 || x_ >= ScreenColumns) return;
        screen_.characters[y_ * ScreenColumns + x_] = glyph;
        screen_.attributes[y_ * ScreenColumns + x_] = attribute();
    }

    uint8_t attribute() const {
        int fore = reverse_ ? background_ : foreground_;
        int back = reverse_ ? foreground_ : background_;
        return static_cast<uint8_t>(fore | (bold_ ? 8 : 0) | (back << 4) | (blink_ ? 0x80 : 0));
    }

    void unknown(const std::string& sequence) {
        if (warned_) return;
        warned_ = true;
        warnings_.push_back("escape sequence " + sequence + " is not one ANSI art uses; skipped (and any others)");
    }

    // Reads the sequence that starts with the ESC at start; returns the index
    // of its last byte.
    size_t escape(const std::string& art, size_t start) {
        if (start + 1 >= art.size() || art[start + 1] != '[') {
            unknown(art.substr(start, 2));
            return start + (start + 1 < art.size() ? 1 : 0);
        }
        size_t i = start + 2;
        std::string parameters;
        while (i < art.size() && static_cast<uint8_t>(art[i]) >= 0x20 && static_cast<uint8_t>(art[i]) < 0x40)
            parameters += art[i++];
        if (i >= art.size()) return art.size() - 1;
        char final_byte = art[i];
        std::vector<int> n;
        bool plain = true;  // digits and semicolons only
        n.push_back(0);
        std::vector<bool> given(1, false);
        for (char c : parameters) {
            if (c >= '0' && c <= '9') {
                n.back() = std::min(n.back() * 10 + (c - '0'), 9999);
                given.back() = true;
            } else if (c == ';') {
                n.push_back(0);
                given.push_back(false);
            } else {
                plain = false;
            }
        }
        auto arg = [&](size_t k, int fallback) { return k < n.size() && given[k] && n[k] > 0 ? n[k] : fallback; };
        if (!plain) {
            unknown(art.substr(start, i + 1 - start));
            return i;
        }
        switch (final_byte) {
        case 'm':
            for (size_t k = 0; k < n.size(); ++k) sgr(given[k] ? n[k] : 0, art.substr(start, i + 1 - start));
            break;
        case 'A': y_ = std::max(0, y_ - arg(0, 1)); break;
        case 'B': y_ += arg(0, 1); break;
        case 'C': x_ = std::min(width_ - 1, x_ + arg(0, 1)); break;
        case 'D': x_ = std::max(0, std::min(x_, width_ - 1) - arg(0, 1)); break;
        case 'H':
        case 'f':
            y_ = arg(0, 1) - 1;
            x_ = std::min(width_ - 1, arg(1, 1) - 1);
            break;
        case 's': saved_x_ = x_, saved_y_ = y_; break;
        case 'u': x_ = saved_x_, y_ = saved_y_; break;
        case 'J':
            if (arg(0, 0) == 2) {
                for (int c = 0; c < ScreenCells; ++c) {
                    screen_.characters[c] = ' ';
                    screen_.attributes[c] = attribute();
                }
                x_ = y_ = 0;
            } else {
                unknown(art.substr(start, i + 1 - start));
            }
            break;
        case 'K':
            if (arg(0, 0) == 0 && y_ >= 0 && y_ < ScreenRows) {
                for (int c = std::min(x_, static_cast<int>(ScreenColumns)); c < ScreenColumns; ++c) {
                    screen_.characters[y_ * ScreenColumns + c] = ' ';
                    screen_.attributes[y_ * ScreenColumns + c] = attribute();
                }
            } else if (arg(0, 0) != 0) {
                unknown(art.substr(start, i + 1 - start));
            }
            break;
        default: unknown(art.substr(start, i + 1 - start)); break;
        }
        return i;
    }

    void sgr(int code, const std::string& sequence) {
        if (code == 0) foreground_ = 7, background_ = 0, bold_ = blink_ = reverse_ = false;
        else if (code == 1) bold_ = true;
        else if (code == 5) blink_ = true;
        else if (code == 7) reverse_ = true;
        else if (code == 22) bold_ = false;
        else if (code == 25) blink_ = false;
        else if (code == 27) reverse_ = false;
        else if (code >= 30 && code <= 37) foreground_ = ansi_to_adapter(code - 30);
        else if (code >= 40 && code <= 47) background_ = ansi_to_adapter(code - 40);
        else if (code == 39) foreground_ = 7;
        else if (code == 49) background_ = 0;
        else unknown(sequence);
    }

    DesignedScreen& screen_;
    int width_;
    std::vector<std::string>& warnings_;
    bool warned_ = false;
    int x_ = 0, y_ = 0, saved_x_ = 0, saved_y_ = 0;
    int foreground_ = 7, background_ = 0;
    bool bold_ = false, blink_ = false, reverse_ = false;

public:
    // ANSI numbers red 1 and blue 4; the adapter's attribute bits the other way round.
    static int ansi_to_adapter(int colour) { return ((colour & 1) << 2) | (colour & 2) | ((colour & 4) >> 2); }
};

bool ends_with(const std::string& name, const char* ending) {
    size_t n = strlen(ending);
    if (name.size() < n) return false;
    for (size_t i = 0; i < n; ++i) {
        char c = name[name.size() - n + i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != ending[i]) return false;
    }
    return true;
}

void put16(std::string& out, int value) {
    out += static_cast<char>(value & 0xff);
    out += static_cast<char>((value >> 8) & 0xff);
}

std::string sauce_record(size_t art_size, bool ice) {
    std::string r = "SAUCE00";
    r.append(35 + 20 + 20, ' ');  // title, author, group
    r.append(8, ' ');             // date: left blank, so that an export is the same every day
    for (int k = 0; k < 4; ++k) r += static_cast<char>((art_size >> (8 * k)) & 0xff);
    r += '\x01';  // character art
    r += '\x01';  // ANSI
    put16(r, ScreenColumns);
    put16(r, ScreenRows);
    put16(r, 0);
    put16(r, 0);
    r += '\0';  // no comment lines
    r += static_cast<char>(ice ? 1 : 0);
    r.append(22, '\0');
    return r;
}

// The SGR codes that take the terminal from attribute from to attribute to.
std::string sgr_change(int from, int to) {
    std::string codes;
    auto add = [&](int code) { codes += (codes.empty() ? "" : ";") + std::to_string(code); };
    bool reset = ((from & 8) && !(to & 8)) || ((from & 0x80) && !(to & 0x80));
    if (reset) {
        add(0);
        from = DefaultAttribute;
    }
    if ((to & 8) && !(from & 8)) add(1);
    if ((to & 0x80) && !(from & 0x80)) add(5);
    if ((to & 7) != (from & 7)) add(30 + AnsiReader::ansi_to_adapter(to & 7));
    if ((to & 0x70) != (from & 0x70)) add(40 + AnsiReader::ansi_to_adapter((to >> 4) & 7));
    return codes.empty() ? std::string() : "\x1b[" + codes + "m";
}

std::string export_ansi(const DesignedScreen& screen, std::vector<std::string>& warnings) {
    std::string out = "\x1b[0m";
    int current = DefaultAttribute;
    int replaced = 0;
    bool ice = false;
    for (int r = 0; r < ScreenRows; ++r) {
        // Each row is placed by a cursor move, so that readers that wrap at
        // once after the 80th column and readers that wait for the next
        // glyph both see 25 rows.
        out += "\x1b[" + std::to_string(r + 1) + ";1H";
        for (int c = 0; c < ScreenColumns; ++c) {
            int cell = r * ScreenColumns + c;
            int attribute = screen.attributes[cell];
            if (attribute & 0x80) ice = true;
            out += sgr_change(current, attribute);
            current = attribute;
            uint8_t glyph = screen.characters[cell];
            if (glyph == 0x1b || glyph == '\r' || glyph == '\n' || glyph == '\t' || glyph == 0x1a || glyph == 0) {
                glyph = ' ';
                ++replaced;
            }
            out += static_cast<char>(glyph);
        }
    }
    out += "\x1b[0m";
    if (replaced > 0)
        warnings.push_back(std::to_string(replaced) +
                           " cells hold a glyph that ANSI readers take as a control (NUL, TAB, LF, CR, SUB or "
                           "ESC); written as spaces");
    size_t size = out.size();
    out += '\x1a';
    out += sauce_record(size, ice);
    return out;
}

}  // namespace

ArtFormat art_format(const std::string& name, const std::string& data) {
    if (data.compare(0, 5, "XBIN\x1a") == 0) return ArtFormat::XBin;
    if (ends_with(name, ".xb")) return ArtFormat::XBin;
    if (ends_with(name, ".bin")) return ArtFormat::Binary;
    Sauce sauce;
    strip_sauce(data, sauce);
    if (sauce.present && sauce.data_type == 5) return ArtFormat::Binary;
    return ArtFormat::Ansi;
}

bool export_format(const std::string& name, ArtFormat& format) {
    if (ends_with(name, ".ans")) format = ArtFormat::Ansi;
    else if (ends_with(name, ".bin")) format = ArtFormat::Binary;
    else if (ends_with(name, ".xb")) format = ArtFormat::XBin;
    else return false;
    return true;
}

namespace {

// With iCE colours bit 7 of an attribute is a bright background, without
// them blinking. The screen keeps the bit as it is; the menu shows it as the
// adapter is set, so a design that wants bright backgrounds is told.
void note_ice(const DesignedScreen& screen, bool ice, std::vector<std::string>& notes) {
    long cells = std::count_if(screen.attributes, screen.attributes + ScreenCells, [](uint8_t a) { return a & 0x80; });
    if (!ice || cells == 0) return;
    notes.push_back("the art asks for iCE colours: " + std::to_string(cells) +
                    " cells have bit 7 set for a bright background, which an adapter set to blink shows blinking");
}

}  // namespace

bool import_art(const std::string& data, ArtFormat format, DesignedScreen& screen,
                std::vector<std::string>& warnings, std::vector<std::string>& notes, std::string& error) {
    blank(screen);
    Sauce sauce;
    std::string art = strip_sauce(data, sauce);
    if (format == ArtFormat::XBin) {
        if (art.compare(0, 5, "XBIN\x1a") != 0) {
            error = "has no XBin signature (XBIN and 0x1A) at its start";
            return false;
        }
        if (!import_xbin(art, screen, warnings, error)) return false;
        note_ice(screen, art.size() > 10 && (static_cast<uint8_t>(art[10]) & 8), notes);
        return true;
    }
    if (format == ArtFormat::Binary) {
        // A binary screen is 160 bytes a row unless its SAUCE record says
        // otherwise (binary text keeps half the width in its file type).
        int width = ScreenColumns;
        if (sauce.present && sauce.data_type == 5 && sauce.file_type > 0) width = sauce.file_type * 2;
        read_pairs(art, 0, width, screen);
        note_ice(screen, sauce.present && (sauce.flags & 1), notes);
        return true;
    }
    int width = ScreenColumns;
    if (sauce.present && sauce.data_type == 1 && sauce.width > 0) width = std::min(sauce.width, 9999);
    AnsiReader reader(screen, width, warnings);
    reader.read(art);
    note_ice(screen, sauce.present && (sauce.flags & 1), notes);
    return true;
}

std::string export_art(const DesignedScreen& screen, ArtFormat format, std::vector<std::string>& warnings) {
    std::string pairs;
    for (int c = 0; c < ScreenCells; ++c) {
        pairs += static_cast<char>(screen.characters[c]);
        pairs += static_cast<char>(screen.attributes[c]);
    }
    if (format == ArtFormat::Binary) return pairs;
    if (format == ArtFormat::XBin) {
        std::string out = "XBIN\x1a";
        put16(out, ScreenColumns);
        put16(out, ScreenRows);
        out += '\x10';  // 16 scan lines a glyph, though no font follows
        bool ice = std::any_of(screen.attributes, screen.attributes + ScreenCells, [](uint8_t a) { return a & 0x80; });
        out += static_cast<char>(ice ? 8 : 0);  // bit 3: bit 7 is a bright background
        return out + pairs;
    }
    return export_ansi(screen, warnings);
}

namespace {

// How much of a cell a glyph covers with its foreground, roughly.
double ink(uint8_t glyph) {
    switch (glyph) {
    case 0x00: case 0x20: case 0xFF: return 0.0;
    case 0xB0: return 0.25;
    case 0xB1: return 0.5;
    case 0xB2: return 0.75;
    case 0xDB: return 1.0;
    case 0xDC: case 0xDD: case 0xDE: case 0xDF: return 0.5;
    default: return 0.3;
    }
}

// The brightness of the adapter's 16 colours (0 black .. 1 bright white).
double brightness(int colour) {
    static const double table[16] = {0.0,  0.07, 0.39, 0.47, 0.2,  0.27, 0.35, 0.67,
                                     0.33, 0.45, 0.8,  0.87, 0.53, 0.6,  0.93, 1.0};
    return table[colour & 15];
}

double look(uint8_t glyph, uint8_t attribute) {
    double share = ink(glyph);
    return share * brightness(attribute & 15) + (1 - share) * brightness((attribute >> 4) & 7);
}

bool fits(const DesignedScreen& screen) { return encode_screen(screen).size() <= static_cast<size_t>(PackedScreenBytes); }

}  // namespace

int fit_screen(DesignedScreen& screen) {
    // Colours that cannot be seen: evened out to the left neighbour's, which
    // makes runs longer and changes nothing on the screen.
    for (int c = 1; c < ScreenCells; ++c) {
        double share = ink(screen.characters[c]);
        uint8_t& a = screen.attributes[c];
        uint8_t left = screen.attributes[c - 1];
        if (share == 0.0) a = static_cast<uint8_t>((a & 0xF0) | (left & 0x0F));
        if (share == 1.0 && !(a & 0x80) && !(left & 0x80)) a = static_cast<uint8_t>((a & 0x8F) | (left & 0x70));
    }
    if (fits(screen)) return 0;
    // Then the least visible differences: runs of like cells, each next to
    // the run before it, weighed by how far their looks are apart; the nearest
    // pair becomes one run in the look of the longer of the two, so nothing
    // moves. The runs are found again after each pass, until the screen fits;
    // a screen of one run always does.
    struct Boundary {
        double difference;
        int start;  // first cell of the later run
    };
    std::vector<bool> touched(ScreenCells, false);
    auto same = [&](int a, int b) {
        return screen.characters[a] == screen.characters[b] && screen.attributes[a] == screen.attributes[b];
    };
    while (!fits(screen)) {
        std::vector<int> starts(1, 0), run_of(ScreenCells, 0);
        for (int c = 1; c < ScreenCells; ++c) {
            if (!same(c, c - 1)) starts.push_back(c);
            run_of[c] = static_cast<int>(starts.size()) - 1;
        }
        starts.push_back(ScreenCells);
        std::vector<Boundary> boundaries;
        for (size_t r = 1; r + 1 < starts.size(); ++r) {
            int c = starts[r];
            boundaries.push_back({std::abs(look(screen.characters[c], screen.attributes[c]) -
                                           look(screen.characters[c - 1], screen.attributes[c - 1])),
                                  c});
        }
        std::stable_sort(boundaries.begin(), boundaries.end(),
                         [](const Boundary& a, const Boundary& b) { return a.difference < b.difference; });
        std::vector<bool> merged(starts.size(), false);  // runs changed in this pass
        size_t next = 0;
        while (!fits(screen) && next < boundaries.size()) {
            // Sixteen merges at a time, the encoding measured again after each batch.
            for (int done = 0; done < 16 && next < boundaries.size(); ++next) {
                int later = run_of[boundaries[next].start], earlier = later - 1;
                if (merged[later] || merged[earlier]) continue;
                merged[later] = merged[earlier] = true;
                int earlier_length = starts[later] - starts[earlier], later_length = starts[later + 1] - starts[later];
                int from = earlier_length >= later_length ? starts[earlier] : starts[later];
                int first = earlier_length >= later_length ? starts[later] : starts[earlier];
                int last = earlier_length >= later_length ? starts[later + 1] : starts[later];
                uint8_t glyph = screen.characters[from], attribute = screen.attributes[from];
                for (int c = first; c < last; ++c) {
                    screen.characters[c] = glyph;
                    screen.attributes[c] = attribute;
                    touched[c] = true;
                }
                ++done;
            }
        }
    }
    int changed = static_cast<int>(std::count(touched.begin(), touched.end(), true));
    return changed;
}
