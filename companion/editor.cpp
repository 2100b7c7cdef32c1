// "/writedata": the page editor that the menu's function keys open.
#include <string.h>

#include <vector>

#include "codepage/cp437.h"
#include "companion/jobs.h"
#include "companion/page_store.h"
#include "companion/terminal_ui.h"

#include <curses.h>

namespace {

const int ListTop = 2;        // entry a is on this row, q on ListTop + 16
const int PanelTop = 20;      // the three fields of the entry being edited
const int FieldColumn = 12;

const char* const FieldLabels[3] = {"Title", "Directory", "Command"};

uint8_t* field_of(MenuEntry& entry, int which) {
    return which == 0 ? entry.title : which == 1 ? entry.directory : entry.command;
}

void hint(const std::string& text) {
    fill_row(screen_rows() - 1, Ink::Plain);
    put_text(screen_rows() - 1, 1, text, Ink::Hint);
}

void draw_page(int page, const PageContents& contents, const std::string& job,
               const std::string& warning) {
    erase();
    fill_row(0, Ink::Title);
    put_text(0, 1, "Page " + std::to_string(page) + " ─ " + job, Ink::Title);
    put_text(0, screen_columns() - 39 > 1 ? screen_columns() - 39 : 1,
             "F2 edit  F3 swap  F4 clear  F1 help", Ink::Title);
    for (int e = 0; e < PageEntries; ++e) {
        int row = ListTop + e;
        std::string letter(1, static_cast<char>('a' + e));
        put_text(row, 1, letter, Ink::Field);
        put_bytes(row, 4, contents.Entries[e].title, EntryFieldBytes, Ink::Plain);
        put_bytes(row, 36, contents.Entries[e].command, EntryFieldBytes, Ink::Hint);
    }
    if (!warning.empty()) put_text(ListTop + PageEntries, 1, warning, Ink::Warning);
}

// Waits for an entry: a letter a..q (either case) or a click on its line.
// Returns 0..16, or -1 on Esc or a stop.
int choose_entry(const std::string& prompt) {
    hint(prompt);
    refresh();
    for (;;) {
        InputEvent e = read_input(-1);
        if (stop_requested() || is_escape(e)) return -1;
        if (e.kind == InputEvent::Click && e.row >= ListTop && e.row < ListTop + PageEntries)
            return e.row - ListTop;
        if (e.kind == InputEvent::Key && !e.function) {
            int c = e.key | 0x20;
            if (c >= 'a' && c <= 'q') return c - 'a';
        }
        beep();
    }
}

enum class FieldExit { Next, Previous, Done, Cancel };

// Edits one 30-byte field in place. An untouched field keeps its bytes as they
// were; an edited one is padded with blanks.
FieldExit edit_field(int row, uint8_t* field, bool last) {
    std::vector<uint8_t> text(field, field + EntryFieldBytes);
    while (!text.empty() && (text.back() == ' ' || text.back() == 0)) text.pop_back();
    size_t cursor = text.size();
    bool changed = false;
    curs_set(1);
    for (;;) {
        std::vector<uint8_t> shown(text);
        shown.resize(EntryFieldBytes, ' ');
        put_bytes(row, FieldColumn, shown.data(), shown.size(), Ink::Field);
        move(row, FieldColumn + static_cast<int>(cursor));
        refresh();
        InputEvent e = read_input(-1);
        if (stop_requested() || is_escape(e)) {
            curs_set(0);
            return FieldExit::Cancel;
        }
        if (e.kind != InputEvent::Key) continue;
        FieldExit exit = FieldExit::Next;
        bool leave = false;
        if (is_enter(e)) {
            leave = true;
            exit = last ? FieldExit::Done : FieldExit::Next;
        } else if (e.function && e.key == KEY_DOWN) {
            leave = true;
        } else if (!e.function && e.key == '\t') {
            leave = true;
        } else if (e.function && (e.key == KEY_UP || e.key == KEY_BTAB)) {
            leave = true;
            exit = FieldExit::Previous;
        } else if ((e.function && e.key == KEY_BACKSPACE) || (!e.function && (e.key == 127 || e.key == 8))) {
            if (cursor > 0) {
                text.erase(text.begin() + static_cast<long>(--cursor));
                changed = true;
            }
        } else if (e.function && e.key == KEY_DC) {
            if (cursor < text.size()) {
                text.erase(text.begin() + static_cast<long>(cursor));
                changed = true;
            }
        } else if (e.function && e.key == KEY_LEFT) {
            if (cursor > 0) --cursor;
        } else if (e.function && e.key == KEY_RIGHT) {
            if (cursor < text.size()) ++cursor;
        } else if (e.function && e.key == KEY_HOME) {
            cursor = 0;
        } else if (e.function && e.key == KEY_END) {
            cursor = text.size();
        } else if (!e.function) {
            int byte = unicode_to_cp437(static_cast<uint32_t>(e.key));
            if (byte > 0 && text.size() < static_cast<size_t>(EntryFieldBytes)) {
                text.insert(text.begin() + static_cast<long>(cursor++), static_cast<uint8_t>(byte));
                changed = true;
            } else {
                beep();
            }
        }
        if (leave) {
            if (changed) {
                memset(field, ' ', EntryFieldBytes);
                memcpy(field, text.data(), text.size());
            }
            curs_set(0);
            return exit;
        }
    }
}

bool edit_entry(MenuEntry& entry) {
    MenuEntry original = entry;
    for (int f = 0; f < 3; ++f) {
        put_text(PanelTop + f, 1, FieldLabels[f], Ink::Plain);
        put_bytes(PanelTop + f, FieldColumn, field_of(entry, f), EntryFieldBytes, Ink::Field);
    }
    hint("Enter/Tab: next field  Up: back  Enter on Command: save  Esc: leave unsaved");
    int f = 0;
    for (;;) {
        FieldExit exit = edit_field(PanelTop + f, field_of(entry, f), f == 2);
        if (exit == FieldExit::Cancel) {
            entry = original;
            return false;
        }
        if (exit == FieldExit::Done) return true;
        if (exit == FieldExit::Previous) f = f > 0 ? f - 1 : 0;
        else f = f < 2 ? f + 1 : 0;
    }
}

bool confirm(const std::string& question) {
    hint(question + "  (y/n)");
    refresh();
    for (;;) {
        InputEvent e = read_input(-1);
        if (stop_requested()) return false;
        if (e.kind != InputEvent::Key || e.function) continue;
        if ((e.key | 0x20) == 'y') return true;
        if ((e.key | 0x20) == 'n' || e.key == KeyEscape) return false;
    }
}

void show_help(int page) {
    erase();
    fill_row(0, Ink::Title);
    put_text(0, 1, "Page " + std::to_string(page) + " ─ the keys that edit a menu page", Ink::Title);
    const char* const lines[] = {
        "In the menu, press one of these function keys:",
        "",
        "  F1   this help",
        "  F2   edit an entry: its title, its directory (drive letter first,",
        "       e.g. D:\\SCRATCH) and its command, 30 characters each",
        "  F3   swap two entries",
        "  F4   clear an entry",
        "",
        "Choose an entry with its letter, a to q, or click its line.",
        "Esc leaves without saving. A saved page shows in the menu at once.",
        "Any other function key does nothing here.",
    };
    int row = 2;
    for (const char* line : lines) put_text(row++, 2, line, Ink::Plain);
    hint("Press a key to return to the menu.");
    refresh();
    while (!stop_requested()) {
        InputEvent e = read_input(-1);
        if (e.kind == InputEvent::Key || e.kind == InputEvent::Click) break;
    }
}

// Saves, or says on screen why it could not; returns the exit status.
int save(const std::string& folder, int page, const PageContents& contents, std::string& error) {
    if (save_page_file(folder, page, contents, error)) return 0;
    hint("Page " + std::to_string(page) + " was not saved: " + error + "  (a key returns)");
    refresh();
    while (!stop_requested() && read_input(-1).kind != InputEvent::Key) {
    }
    return 1;
}

}  // namespace

bool is_edit_key(int scan_code) {
    return scan_code == ScanHelp || scan_code == ScanEditEntry || scan_code == ScanSwapEntries ||
           scan_code == ScanClearEntry;
}

int edit_page(const std::string& folder, int page, int scan_code, std::string& error) {
    if (scan_code == ScanHelp) {
        show_help(page);
        return 0;
    }
    PageContents contents;
    PageLoad loaded = load_page_file(folder, page, contents, error);
    if (loaded == PageLoad::Failed) return 1;
    std::string warning;
    if (loaded == PageLoad::Short)
        warning = "This page file held fewer than 1530 bytes; saving writes it whole.";
    if (loaded == PageLoad::Absent) warning = "Page " + std::to_string(page) + " has no file yet; saving creates it.";

    if (scan_code == ScanEditEntry) {
        draw_page(page, contents, "edit an entry", warning);
        int e = choose_entry("Edit which entry? a-q or click it   Esc: leave");
        if (e < 0) return 0;
        put_text(ListTop + e, 1, std::string(1, static_cast<char>('A' + e)), Ink::Warning);
        if (!edit_entry(contents.Entries[e])) return 0;
        return save(folder, page, contents, error);
    }
    if (scan_code == ScanSwapEntries) {
        draw_page(page, contents, "swap two entries", warning);
        int first = choose_entry("Swap which entry? a-q or click it   Esc: leave");
        if (first < 0) return 0;
        put_text(ListTop + first, 1, std::string(1, static_cast<char>('A' + first)), Ink::Warning);
        int second;
        for (;;) {
            second = choose_entry(std::string("Swap entry ") + static_cast<char>('a' + first) +
                                  " with which? a-q   Esc: leave");
            if (second != first) break;
            beep();
        }
        if (second < 0) return 0;
        swap_entries(contents, first, second);
        return save(folder, page, contents, error);
    }
    draw_page(page, contents, "clear an entry", warning);
    int e = choose_entry("Clear which entry? a-q or click it   Esc: leave");
    if (e < 0) return 0;
    if (!confirm(std::string("Clear entry ") + static_cast<char>('a' + e) + "?")) return 0;
    clear_entry(contents, e);
    return save(folder, page, contents, error);
}
