// DOSCHECK.COM: checks the DOS platform services inside DOS and logs each result to C:\CHECK.LOG.
//
// Every check writes "ok <name>" or "FAIL <name> <detail>"; the host test
// requires every line to be ok. Run it as DOSCHECK a /mo b from C:\, with
// C:\SUB\DEEP and C:\TEN.DAT (10 bytes) in place.
#include "core/dos/dos_error_codes.h"
#include "platform/dos/critical_error.h"
#include "platform/dos/machine.h"
#include "core/dos_services.h"
#include "core/pc_console.h"
#include "tests/dos/helpers/helper_io.h"

using namespace helper;

// Declared only so that its address can be compared with the int 24h vector; nothing here calls
// it.
extern "C" void kesta_crit_stub();
// Only the address counts. Offsets in a .COM program start at its PSP, so this offset is also the
// number of bytes the program must keep, which check_memory relies on.
extern "C" char __stack_top[];

namespace {

const uint8_t* bytes(const char* text) { return reinterpret_cast<const uint8_t*>(text); }
// The services take a pointer and a length. This counts up to the terminating zero, trailing
// blanks included.
int16_t length(const char* text) {
    int16_t n = 0;
    while (text[n] != 0) ++n;
    return n;
}

void check(const char* name, bool ok, const char* detail_label = "", uint32_t detail = 0) {
    Line line = {};
    add(line, ok ? "ok " : "FAIL ");
    add(line, name);
    // The detail appears only on a failure and only when it has a label. It is written as four hex
    // digits, unlike the decimal values of note.
    if (!ok && detail_label[0] != 0) {
        add(line, " ");
        add(line, detail_label);
        add(line, "=");
        add_hex(line, detail, 4);
    }
    append_line("C:\\CHECK.LOG", line);
}

// For values that differ between machines: they are logged without a verdict.
void note(const char* name, uint32_t value) {
    Line line = {};
    add(line, "note ");
    add(line, name);
    add(line, "=");
    add_number(line, value);
    append_line("C:\\CHECK.LOG", line);
}

uint16_t largest_free_block() {
    dos::Regs r = dos::regs(0x4800);
    // FFFFh paragraphs is nearly 1 MB, more than DOS can give, so the request fails and BX comes
    // back with the size of the largest free block. Nothing is allocated, so this can be called
    // between checks.
    r.bx = 0xFFFF;
    dos::intr<0x21>(r);
    return r.bx;
}

// The strategy belongs to DOS, not to one call: it applies to every later allocation until it is
// set again.
void set_strategy(uint16_t strategy) {
    dos::Regs r = dos::regs(0x5801);
    r.bx = strategy;
    dos::intr<0x21>(r);
}

void check_critical_error_handler() {
    // Must be read before the guard exists, since it is what the vector is compared with at the
    // end.
    InterruptVector before = get_interrupt_vector(0x24);
    {
        // The guard lives only to the end of this inner block; its destructor has to run before
        // the vector is read again below.
        dos::CriticalErrorGuard guard;
        InterruptVector in_place = get_interrupt_vector(0x24);
        check("handler in place", in_place.Segment == dos::own_segment() &&
                                      in_place.Offset == dos::near(reinterpret_cast<const void*>(&kesta_crit_stub)));
        // The handler's code is called directly, so no real disk error is needed. Bit 3 of the
        // first argument says whether Fail is allowed: set in 38h, clear in 30h. The answers are 3
        // for Fail and 0 for Ignore.
        check("fail where allowed", dos::critical_error_enter(0x38, 0x0002) == 3);
        check("ignore where fail not allowed", dos::critical_error_enter(0x30, 0x0002) == 0);
        dos::CriticalErrorRecord record = dos::critical_error_record();
        // Both calls above must have been counted, the ignored one as well.
        check("device code recorded", record.Calls == 2 && record.DeviceCode == 2, "code",
              record.DeviceCode);
        // A call that reports success after the handler ran is still a failure.
        dos::Regs ok = {};
        // Carry is clear in these registers, so the error can come only from the record. Device
        // code 2 becomes DOS error 19 + 2 = 21, drive not ready.
        check("success after a critical error fails", dos::guarded_outcome(ok) == 21, "error",
              dos::guarded_outcome(ok));
        // A new device code replaces the 2 from before; 19 + 12 gives the 31 expected below.
        dos::critical_error_enter(0x38, 0x000C);
        dos::Regs failed = {};
        failed.carry = true;
        failed.ax = 83;
        // Device code 0Ch is a general failure (31), not DOS error 12.
        check("general failure named as DOS does", dos::guarded_outcome(failed) == DosGeneralFailure, "error",
              dos::guarded_outcome(failed));
    }
    // Read after the guard is gone, so this shows what its destructor left.
    InterruptVector after = get_interrupt_vector(0x24);
    check("handler restored", after.Segment == before.Segment && after.Offset == before.Offset);
    note("dos offers fail", dos::dos_offers_fail());
}

void check_files() {
    // Bare names are looked up in the current directory, which is why the program must be started
    // from C:\.
    check("present file", file_present(bytes("TEN.DAT"), 7));
    check("absent file", !file_present(bytes("NOFILE.DAT"), 10));
    check("empty name absent", !file_present(bytes(""), 0));
    int16_t handle = -1;
    int16_t error = open_for_reading(bytes("NOFILE.DAT"), 10, OpenReadCompatibility, &handle);
    check("open absent gives 2", error == 2, "error", static_cast<uint16_t>(error));
    error = open_for_reading(bytes(""), 0, OpenReadCompatibility, &handle);
    // An empty name is reported as a missing path (3), not as a missing file (2).
    check("open empty name gives 3", error == 3, "error", static_cast<uint16_t>(error));
    error = open_for_reading(bytes("TEN.DAT"), 7, OpenReadCompatibility, &handle);
    check("open present", error == 0, "error", static_cast<uint16_t>(error));
    static uint8_t buffer[20];
    uint16_t got = 0;
    // Twice the file's size is asked for. Reaching the end is not an error: the count alone tells
    // that only 10 bytes came.
    error = read_block(handle, buffer, 20, &got);
    check("short read counts bytes", error == 0 && got == 10, "got", got);
    close_handle(handle);
    // The handle was closed just above and nothing was opened since, so its number is free and DOS
    // answers 6, invalid handle.
    error = read_block(handle, buffer, 20, &got);
    check("read on a closed handle fails", error == 6, "error", static_cast<uint16_t>(error));
}

void check_directories() {
    uint8_t dir[64];
    // This has to come before any change of directory. The root is reported as length 0, not as a
    // backslash.
    check("root directory is empty", current_directory(dir) == 0);
    // The length passed on includes the blanks, so the service has to cope with them itself.
    const char* padded = "C:\\SUB\\DEEP          ";
    int16_t error = change_directory(bytes(padded), length(padded));
    check("change with trailing blanks", error == 0, "error", static_cast<uint16_t>(error));
    int16_t n = current_directory(dir);
    // The path comes without drive or leading backslash: SUB\DEEP is 8 characters, with the
    // backslash at index 3 and the last P at 7.
    check("current directory", n == 8 && dir[0] == 'S' && dir[3] == '\\' && dir[7] == 'P', "length",
          static_cast<uint16_t>(n));
    // The length says 4, but DOS ends a path at the first zero and would see an empty one. The
    // service must report a failure, not a change to SUB.
    static const uint8_t zero_first[5] = {0, 'S', 'U', 'B', 0};
    check("path starting with zero fails", change_directory(zero_first, 4) != 0);
    error = change_directory(bytes("C:\\NOSUCH"), 9);
    check("missing directory gives 3", error == 3, "error", static_cast<uint16_t>(error));
    // Back to the root, so that the later checks, which find EXEC.TXT by its bare name, run there.
    change_directory(bytes("\\"), 1);
    select_drive(20);  // U: does not exist
    check("bad drive keeps the current one", current_drive_letter() == 'C');
}

void check_memory() {
    // The baseline for the rest of this function: each later comparison shows whether DOS memory
    // was taken or given back.
    uint16_t free_before = largest_free_block();
    note("largest free block", free_before);
    // The memory control block just below the PSP records the block's size.
    uint16_t kept = dos::peekw(static_cast<uint16_t>(dos::own_segment() - 1), 3);
    // Bytes are rounded up to paragraphs of 16: a top of 8001h needs 801h. This holds only after
    // release_unused_memory has run.
    check("block cut to the program",
          kept == (reinterpret_cast<uintptr_t>(__stack_top) + 15) / 16, "kept", kept);
    // The first request is served from the reserve inside the program's block.
    void* block = allocate_paragraphs(251);
    uintptr_t at = reinterpret_cast<uintptr_t>(block);
    check("reserve inside the kept block", block != nullptr && at + 251 * 16 <= reinterpret_cast<uintptr_t>(__stack_top),
          "at", at);
    // DOS must see no change, or the block was not taken from the reserve.
    check("reserve needs no DOS block", largest_free_block() == free_before, "free", largest_free_block());
    if (block != nullptr) {
        uint16_t* cells = static_cast<uint16_t*>(block);
        for (uint16_t i = 0; i < 2001; ++i) cells[i] = static_cast<uint16_t>(i * 7);
        bool same = true;
        // Written through the near pointer but read back through segment and offset, which shows
        // that both name the same memory. The largest value, 14000, fits in 16 bits.
        for (uint16_t i = 0; i < 2001; ++i) same = same && dos::peekw(dos::own_segment(), static_cast<uint16_t>(at + i * 2)) == i * 7;
        check("reserve holds what was written", same);
    }
    // While it is taken, a second one comes from DOS: with first fit right behind the program.
    void* dos_block = allocate_paragraphs(251);
    uintptr_t dos_at = reinterpret_cast<uintptr_t>(dos_block);
    // Start and end both count: a near pointer reaches only 64 KB, so all 4016 bytes must lie
    // below 10000h.
    check("DOS block inside the segment", dos_block != nullptr && dos_at >= reinterpret_cast<uintptr_t>(__stack_top) &&
                                              dos_at + 251 * 16 <= 0x10000, "at", dos_at);
    free_paragraphs(dos_block);
    check("free gives it back", largest_free_block() == free_before, "free", largest_free_block());
    set_strategy(2);  // last fit: the block lies at the top of memory, far outside
    void* high = allocate_paragraphs(251);
    // First fit is set again before anything is checked, so the later requests and the programs
    // started afterwards do not get last fit.
    set_strategy(0);
    check("block outside the segment refused", high == nullptr, "at", reinterpret_cast<uintptr_t>(high));
    free_paragraphs(block);
    // The same address coming back shows that the reserve was released and is used first again.
    check("reserve free again", allocate_paragraphs(251) == block);
    free_paragraphs(block);
    // Compared last, when nothing is held any more: a block refused but kept would make the
    // largest free block smaller.
    check("refused block given back", largest_free_block() == free_before, "free", largest_free_block());
}

void check_process() {
    uint8_t tail[127];
    int16_t n = command_tail(tail);
    // The tail is " a /mo b", 8 characters with the leading blank, so the program must be started
    // with exactly these arguments.
    check("command tail", n == 8 && tail[0] == ' ' && tail[1] == 'a' && tail[3] == '/' && tail[7] == 'b',
          "length", static_cast<uint16_t>(n));
    // Find COMSPEC= and the end of the block.
    uint16_t i = 0, comspec = 0xFFFF;
    // The environment is a row of zero-ended strings, closed by an empty one. The inner loop runs
    // to the end of a string and the step after it to the next start, so i ends on the closing
    // zero.
    while (environment_byte(i) != 0) {
        if (environment_byte(i) == 'C' && environment_byte(i + 7) == '=' && environment_byte(i + 1) == 'O') comspec = i;
        while (environment_byte(i) != 0) ++i;
        ++i;
    }
    check("COMSPEC in the environment", comspec != 0xFFFF);
    // DOS puts a count word (1) and the program's path right after the block.
    uint16_t segment = __psp.Environment;
    // The byte after the closing zero is really 1, the low half of the count word.
    // environment_byte has to answer 0 there all the same, so a caller cannot run on into the
    // program's path.
    check("past the block reads 0", environment_byte(i + 1) == 0 && dos::peekb(segment, i + 1) == 1);

    static uint8_t fcb1[37], fcb2[37];
    const uint8_t* text = bytes(" COPY A.TXT B.TXT\r");
    const uint8_t* rest = parse_file_name(text, fcb1);
    parse_file_name(rest, fcb2);
    // Byte 0 of an FCB is the drive, 1 to 8 the name and 9 to 11 the extension, padded with
    // blanks. The parser skips the leading blank and stops after COPY, 5 characters in, where the
    // second call goes on.
    check("parse first name", fcb1[1] == 'C' && fcb1[4] == 'Y' && fcb1[5] == ' ' && rest == text + 5);
    check("parse second name", fcb2[1] == 'A' && fcb2[2] == ' ' && fcb2[9] == 'T' && fcb2[11] == 'T');

    static uint8_t path[] = "Z:\\COMMAND.COM";
    // The first byte is the tail's length, 14h = 20 characters without the closing return. It must
    // be changed along with the text.
    static uint8_t tail_ok[] = "\x14 /C ECHO HI>EXEC.TXT\r";
    static uint8_t blank_fcb[37];
    int16_t error = execute_program(path, tail_ok, blank_fcb, blank_fcb);
    // Error 0 alone would only show that the interpreter was started; EXEC.TXT shows that it also
    // carried out the command in the tail.
    check("exec runs the interpreter", error == 0 && file_present(bytes("EXEC.TXT"), 8), "error",
          static_cast<uint16_t>(error));
    static uint8_t missing[] = "C:\\NOPROG.COM";
    error = execute_program(missing, tail_ok, blank_fcb, blank_fcb);
    check("exec of a missing program gives 2", error == 2, "error", static_cast<uint16_t>(error));
    DosDate date = current_date();
    DosTime time = time_of_day();
    check("date and time", date.Year >= 1980 && date.Month >= 1 && date.Month <= 12 &&
                               date.Day >= 1 && time.Hour < 24 && time.Minute < 60);
}

void check_console() {
    VideoMode mode = video_get_mode();
    check("text mode 3, 80 columns", mode.Mode == 3 && mode.Columns == 80);
    check("EGA/VGA answers", video_ega_present());
    note("enhanced keyboard", (peek_byte(0x40, BiosKeyboardFlags3) >> 4) & 1);
    uint16_t shape = video_get_cursor_shape(0);
    // Bit 5 of the start line (2000h in the shape word) hides the cursor. The other bits are kept,
    // and the saved shape is put back after the check.
    video_set_cursor_shape(static_cast<uint16_t>(shape | 0x2000), mode.Mode);
    check("cursor hidden", (video_get_cursor_shape(0) & 0x2000) != 0);
    video_set_cursor_shape(shape, mode.Mode);
    // 1999 is the last cell of the 80 x 25 screen. video_store counts cells but peek_word counts
    // bytes, hence 3998. The low byte is the character A, the high byte its attribute.
    video_store(VideoSegmentColour, 1999, 0x1E41);
    check("video store", peek_word(VideoSegmentColour, 3998) == 0x1E41);
    InterruptVector mouse = get_interrupt_vector(0x33);
    // CFh is the iret instruction: a vector that points at one leads to an empty handler, not to a
    // mouse driver.
    check("mouse vector set", mouse.Segment != 0 && peek_byte(mouse.Segment, mouse.Offset) != 0xCF);
    uint16_t buttons = 0;
    uint16_t installed = mouse_reset(&buttons);
    check("mouse reset", installed != 0 && buttons != 0, "buttons", buttons);
    note("mouse reset ax", installed);
    note("mouse buttons", buttons);
    check("mouse state size", mouse_state_size() != 0);
    dos::Regs slice = dos::regs(0x1680);
    dos::intr<0x2F>(slice);
    note("time-slice release answer al (0 = released)", dos::low(slice.ax));
    // The first reading is dropped, so that presses from before do not count in the check.
    mouse_button_presses(0);
    check("no presses", mouse_button_presses(0) == 0 && mouse_button_presses(1) == 0);
}

}  // namespace

extern "C" int dos_main() {
    // Must come first: check_memory measures the block this cuts, and DOS needs the memory given
    // back to load the programs that check_process starts.
    release_unused_memory();
    check_critical_error_handler();
    check_files();
    check_directories();
    check_memory();
    check_process();
    check_console();
    // The last line of a complete run; a log without it stopped in one of the checks above.
    check("done", true);
    return 0;
}
