// "/writedata": the page editor that the menu's function keys F1 to F4 open.
#include "companion/jobs/jobs.h"

#include "companion/jobs/command_line.h"
#include "companion/jobs/console.h"
#include "companion/jobs/field_edit.h"
#include "companion/jobs/page_file.h"
#include "core/text.h"
#include "core/display/text_output.h"
#include "core/pc_keys.h"

namespace {

enum : int16_t {
    ListTop = 3,          // entry a is on this row, q on ListTop + 16
    LetterColumn = 2,
    TitleColumn = 5,
    CommandColumn = 37,
    WarningRow = 20,
    PanelTop = 21,        // the three fields of the entry being edited
    FieldColumn = 13,
    HintRow = ScreenRows,
};

const char* const FieldLabels[3] = {"Title", "Directory", "Command"};

uint8_t* field_of(MenuEntry& entry, int16_t which) {
    return which == 0 ? entry.title : which == 1 ? entry.directory : entry.command;
}

void hint(const uint8_t* text, int16_t length) {
    fill_row(HintRow, InkPlain);
    put_bytes(HintRow, 2, InkHint, text, length);
}

void hint(const char* text) { hint(reinterpret_cast<const uint8_t*>(text), text_length(text)); }

void title_bar(int16_t page, const char* job) {
    fill_row(1, InkTitle);
    uint8_t line[ScreenColumns];
    TextBuilder text = {line, 0, ScreenColumns};
    text_append(text, "Page ");
    text_append_number(text, page);
    text_append(text, " \xC4 ");
    text_append(text, job);
    put_bytes(1, 2, InkTitle, line, text.Length);
}

void draw_page(int16_t page, const EditedPage& contents, const char* job, const char* warning) {
    clear_rows(1, ScreenRows);
    title_bar(page, job);
    put_text(1, 42, InkTitle, "F2 edit  F3 swap  F4 clear  F1 help");
    for (int16_t e = 0; e < PageEntries; ++e) {
        int16_t row = static_cast<int16_t>(ListTop + e);
        uint8_t letter = static_cast<uint8_t>('a' + e);
        put_bytes(row, LetterColumn, InkField, &letter, 1);
        put_bytes(row, TitleColumn, InkPlain, contents.Entries[e].title, EntryFieldBytes);
        put_bytes(row, CommandColumn, InkHint, contents.Entries[e].command, EntryFieldBytes);
    }
    if (warning != nullptr) put_text(WarningRow, 2, InkWarning, warning);
}

void mark_entry(int16_t e) {
    uint8_t letter = static_cast<uint8_t>('A' + e);
    put_bytes(static_cast<int16_t>(ListTop + e), LetterColumn, InkWarning, &letter, 1);
}

// Waits for an entry: a letter a..q (either case) or a click on its line.
// Returns 0..16, or -1 on Esc.
int16_t choose_entry(const uint8_t* prompt, int16_t length) {
    hint(prompt, length);
    for (;;) {
        ConsoleInput input = wait_console();
        if (is_escape(input)) return -1;
        if (input.Kind == InputClick && input.Row >= ListTop && input.Row < ListTop + PageEntries)
            return static_cast<int16_t>(input.Row - ListTop);
        if (input.Kind == InputKey) {
            uint8_t c = static_cast<uint8_t>(input.Character | 0x20);
            if (input.Character != 0 && c >= 'a' && c <= 'q') return static_cast<int16_t>(c - 'a');
        }
        beep();
    }
}

int16_t choose_entry(const char* prompt) {
    return choose_entry(reinterpret_cast<const uint8_t*>(prompt), text_length(prompt));
}

// Edits the three fields in the panel; true when Enter on the command field
// asked to save, false on Esc (the entry is then as it was).
bool edit_entry(MenuEntry& entry) {
    MenuEntry original = entry;
    for (int16_t f = 0; f < 3; ++f) {
        put_text(static_cast<int16_t>(PanelTop + f), 2, InkPlain, FieldLabels[f]);
        put_bytes(static_cast<int16_t>(PanelTop + f), FieldColumn, InkField, field_of(entry, f), EntryFieldBytes);
    }
    hint("Tab: next  Up: back  Ctrl-U: empty  Enter on Command: save  Esc: leave unsaved");
    int16_t f = 0;
    for (;;) {
        int16_t row = static_cast<int16_t>(PanelTop + f);
        FieldEdit edit;
        field_edit_begin(edit, field_of(entry, f));
        FieldAction action = FieldStay;
        while (action == FieldStay || action == FieldRefused) {
            put_bytes(row, FieldColumn, InkField, edit.Text, EntryFieldBytes);
            if (edit.Length < EntryFieldBytes) {
                uint8_t blanks[EntryFieldBytes];
                for (uint8_t& b : blanks) b = ' ';
                put_bytes(row, static_cast<int16_t>(FieldColumn + edit.Length), InkField, blanks,
                          static_cast<int16_t>(EntryFieldBytes - edit.Length));
            }
            show_text_cursor(row, static_cast<int16_t>(FieldColumn + edit.Cursor));
            ConsoleInput input = wait_console();
            if (input.Kind != InputKey) continue;
            action = field_edit_key(edit, input.Character, input.Scan);
            if (action == FieldRefused) beep();
        }
        hide_text_cursor();
        if (action == FieldCancel) {
            entry = original;
            return false;
        }
        field_edit_store(edit, field_of(entry, f));
        if (action == FieldEnter && f == 2) return true;
        if (action == FieldPrevious) f = f > 0 ? static_cast<int16_t>(f - 1) : 0;
        else f = f < 2 ? static_cast<int16_t>(f + 1) : 0;
    }
}

bool confirm(const uint8_t* question, int16_t length) {
    hint(question, length);
    for (;;) {
        ConsoleInput input = wait_console();
        if (input.Kind != InputKey || input.Character == 0) continue;
        uint8_t c = static_cast<uint8_t>(input.Character | 0x20);
        if (c == 'y') return true;
        if (c == 'n' || is_escape(input)) return false;
    }
}

void show_help(int16_t page) {
    clear_rows(1, ScreenRows);
    title_bar(page, "the keys that edit a menu page");
    const char* const lines[] = {
        "In the menu, press one of these function keys:",
        "",
        "  F1   this help",
        "  F2   edit an entry: its title, its directory (drive letter first,",
        "       e.g. D:\\SCRATCH) and its command, 30 characters each",
        "  F3   swap two entries",
        "  F4   clear an entry (an empty one at once, others after a question)",
        "",
        "While editing a field, Ctrl-U empties it.",
        "Choose an entry with its letter, a to q, or click its line.",
        "Esc leaves without saving. A saved page shows in the menu at once.",
        "If someone else saved the page meanwhile, saving asks before it writes.",
        "Any other function key does nothing here.",
    };
    int16_t row = 3;
    for (const char* line : lines) put_text(row++, 3, InkPlain, line);
    hint("Press a key to return to the menu.");
    wait_console();
}

// "3: access denied" into reason.
int16_t page_reason(int16_t page, int16_t error, uint8_t* reason) {
    TextBuilder text = {reason, 0, ReasonBytes};
    text_append_number(text, page);
    text_append(text, ": ");
    uint8_t why[ReasonTextBytes];
    text_append_bytes(text, why, page_error_reason(error, why));
    return text.Length;
}

// Says on the screen why the page was not saved and waits for a key; the
// exit status.
int16_t refuse_save(int16_t page, int16_t error, uint8_t* reason, int16_t* reason_length) {
    uint8_t why[ReasonTextBytes];
    uint8_t line[ScreenColumns];
    TextBuilder text = {line, 0, ScreenColumns - 2};
    text_append(text, "Page ");
    text_append_number(text, page);
    text_append(text, " was not saved: ");
    text_append_bytes(text, why, page_error_reason(error, why));
    text_append(text, "  (a key returns)");
    fill_row(HintRow, InkPlain);
    put_bytes(HintRow, 2, InkWarning, line, text.Length);
    wait_console();
    *reason_length = page_reason(page, error, reason);
    return 1;
}

enum ChangedAnswer : uint8_t { AnswerReload, AnswerKeep, AnswerBack };

// The page changed on disk since it was read: the user chooses between the
// page as saved now (their own edits dropped), their own page saved over it,
// or going back to the page without saving.
ChangedAnswer ask_changed(int16_t page) {
    uint8_t line[ScreenColumns];
    TextBuilder text = {line, 0, ScreenColumns - 2};
    text_append(text, "Page ");
    text_append_number(text, page);
    text_append(text, " was saved by someone else since it was read here.");
    fill_row(WarningRow, InkPlain);
    put_bytes(WarningRow, 2, InkWarning, line, text.Length);
    hint("R: reload theirs, drop your edits   K: keep yours, save over it   Esc: back");
    for (;;) {
        ConsoleInput input = wait_console();
        if (is_escape(input)) return AnswerBack;
        if (input.Kind != InputKey || input.Character == 0) continue;
        uint8_t c = static_cast<uint8_t>(input.Character | 0x20);
        if (c == 'r') return AnswerReload;
        if (c == 'k') return AnswerKeep;
        beep();
    }
}

// "Swap entry c with which? a-q   Esc: leave" and the like: a prompt naming an entry.
int16_t entry_prompt(const char* before, int16_t e, const char* after, uint8_t* out) {
    TextBuilder text = {out, 0, ScreenColumns};
    text_append(text, before);
    uint8_t letter = static_cast<uint8_t>('a' + e);
    text_append_bytes(text, &letter, 1);
    text_append(text, after);
    return text.Length;
}

}  // namespace

namespace {

enum JobStep : uint8_t { StepLeave, StepSave };

// One round of the job for scan_code on contents: StepSave when the page is
// to be written, StepLeave when the user left (Esc) or there is nothing to
// write. pending: contents already differ from the file (an earlier round
// whose save was not done).
JobStep edit_round(int16_t scan_code, int16_t page, EditedPage& contents, const char* warning, bool pending) {
    uint8_t prompt[ScreenColumns];
    if (scan_code == ScanF2) {
        draw_page(page, contents, "edit an entry", warning);
        int16_t e = choose_entry("Edit which entry? a-q or click it   Esc: leave");
        if (e < 0) return StepLeave;
        mark_entry(e);
        return edit_entry(contents.Entries[e]) ? StepSave : StepLeave;
    }
    if (scan_code == ScanF3) {
        draw_page(page, contents, "swap two entries", warning);
        int16_t first = choose_entry("Swap which entry? a-q or click it   Esc: leave");
        if (first < 0) return StepLeave;
        mark_entry(first);
        int16_t second;
        int16_t length = entry_prompt("Swap entry ", first, " with which? a-q   Esc: leave", prompt);
        for (;;) {
            second = choose_entry(prompt, length);
            if (second != first) break;
            beep();
        }
        if (second < 0) return StepLeave;
        MenuEntry kept = contents.Entries[first];
        contents.Entries[first] = contents.Entries[second];
        contents.Entries[second] = kept;
        return StepSave;
    }
    draw_page(page, contents, "clear an entry", warning);
    int16_t e = choose_entry("Clear which entry? a-q or click it   Esc: leave");
    if (e < 0) return StepLeave;
    mark_entry(e);
    uint8_t* bytes = reinterpret_cast<uint8_t*>(&contents.Entries[e]);
    bool zero = true, blank = true;
    for (int16_t i = 0; i < EntryBytes; ++i) {
        if (bytes[i] != 0) zero = false;
        if (bytes[i] != 0 && bytes[i] != ' ') blank = false;
    }
    // An entry of zero bytes is what clearing leaves: nothing to do, nothing
    // written (unless earlier edits wait). One that shows nothing (blanks) is
    // cleared without a question.
    if (zero) return pending ? StepSave : StepLeave;
    if (!blank && !confirm(prompt, entry_prompt("Clear entry ", e, "?  (y/n)", prompt))) return StepLeave;
    for (int16_t i = 0; i < EntryBytes; ++i) bytes[i] = 0;
    return StepSave;
}

}  // namespace

int16_t write_data_job(int16_t page, int16_t scan_code, uint8_t* reason, int16_t* reason_length) {
    *reason_length = 0;
    if (scan_code == ScanF1) {
        show_help(page);
        return 0;
    }
    // What the page file held when it was read (the save checks that it still
    // does), what it held when a save found otherwise, and the user's page.
    static PageOnDisk read;
    static PageOnDisk found;
    static EditedPage contents;
    int16_t error = 0;
    PageLoad loaded = load_page_file(page, &read, &error);
    if (loaded == PageFailed) {
        *reason_length = page_reason(page, error, reason);
        clear_rows(1, ScreenRows);
        title_bar(page, "cannot be read");
        put_text(3, 2, InkWarning, "The page file cannot be read:");
        put_bytes(4, 2, InkPlain, reason, *reason_length);
        hint("Press a key to return to the menu.");
        wait_console();
        return 1;
    }
    contents = read.Bytes;
    const char* warning = nullptr;
    if (loaded == PageShort) warning = "This page file held fewer than 1530 bytes; saving writes it whole.";
    if (loaded == PageAbsent) warning = "This page has no file yet; saving creates it.";

    bool pending = false;
    for (;;) {
        if (edit_round(scan_code, page, contents, warning, pending) == StepLeave) return 0;
        pending = true;
        for (;;) {
            error = save_page_file(page, contents, read, &found);
            if (error == 0) return 0;
            if (error != PageChanged) return refuse_save(page, error, reason, reason_length);
            ChangedAnswer answer = ask_changed(page);
            if (answer == AnswerKeep) {
                read = found;  // saved over what is there now, and only that
                continue;
            }
            if (answer == AnswerReload) {
                read = found;
                contents = found.Bytes;
                pending = false;
                warning = "Reloaded: the page as it was saved last; your edits were dropped.";
            } else {
                warning = "Someone else saved this page since; saving asks again.";
            }
            break;
        }
    }
}
