// FILESVC.COM: calls the DOS platform's create-new-file, file-attribute and
// region-lock services and logs each answer to C:\FILESVC.LOG, one line per
// call: "<case> error E" and, where the call gives one, " value V" (decimal).
//
// Run it from C:\ with C:\OLD.DAT, C:\RW.DAT (10 bytes) and C:\SUB in place.
// "FILESVC A" runs the cases of drive A: instead, a FAT image holding the
// read-only A:\RO.DAT and the plain A:\PLAIN.DAT.
//
// A DOS without SHARE answers every lock with code 1, whatever the registers
// hold, so the helper's own int 21h hook records what the platform hands DOS for
// function 5Ch and logs it: "<case> registers AX CX DX SI DI" (hex) and
// "handle" when BX is the handle given, or BX in hex.
#include "platform/dos/machine.h"
#include "core/dos_services.h"
#include "tests/dos/helpers/helper_io.h"

using namespace helper;

extern "C" {
// Offset, then segment: the far pointer the hook jumps through.
uint16_t filesvc_old_int21[2];
volatile uint16_t filesvc_seen[6];  // AX BX CX DX SI DI of the last 5Ch call
void filesvc_int21_hook();
}

// Entered with DOS's registers untouched: for AH = 5Ch it copies them (through
// CS, since DS is whatever the caller had), then goes on to DOS in every case.
asm(".text\n"
    ".globl filesvc_int21_hook\n"
    "filesvc_int21_hook:\n\t"
    "cmpb $0x5C, %ah\n\t"
    "jne 1f\n\t"
    "movw %ax, %cs:filesvc_seen\n\t"
    "movw %bx, %cs:filesvc_seen+2\n\t"
    "movw %cx, %cs:filesvc_seen+4\n\t"
    "movw %dx, %cs:filesvc_seen+6\n\t"
    "movw %si, %cs:filesvc_seen+8\n\t"
    "movw %di, %cs:filesvc_seen+10\n"
    "1:\n\t"
    "ljmpw *%cs:filesvc_old_int21\n");

namespace {

const char* const Log = "C:\\FILESVC.LOG";

int16_t length_of(const char* text) {
    int16_t n = 0;
    while (text[n] != 0) ++n;
    return n;
}

const uint8_t* bytes(const char* text) { return reinterpret_cast<const uint8_t*>(text); }

void log(const char* name, int16_t error, bool with_value = false, uint32_t value = 0) {
    Line line = {};
    add(line, name);
    add(line, " error ");
    add_number(line, static_cast<uint16_t>(error));
    if (with_value) {
        add(line, " value ");
        add_number(line, value);
    }
    append_line(Log, line);
}

void install_hook() {
    InterruptVector old = get_interrupt_vector(0x21);
    filesvc_old_int21[0] = old.Offset;
    filesvc_old_int21[1] = old.Segment;
    dos::Regs r = dos::regs(0x2521);
    r.dx = dos::near(reinterpret_cast<const void*>(&filesvc_int21_hook));
    dos::intr<0x21>(r);
}

void remove_hook() {
    uint32_t offset = filesvc_old_int21[0];
    asm volatile(
        "pushw %%ds\n\t"
        "movw %w1, %%ds\n\t"
        "movw $0x2521, %%ax\n\t"
        "int $0x21\n\t"
        "popw %%ds"
        : "+d"(offset)
        : "r"(filesvc_old_int21[1])
        : "eax", "memory");
}

void log_registers(const char* name, int16_t handle) {
    Line line = {};
    add(line, name);
    add(line, " registers");
    static const int Shown[] = {0, 2, 3, 4, 5};
    for (int i : Shown) {
        add(line, " ");
        add_hex(line, filesvc_seen[i], 4);
    }
    add(line, " ");
    if (filesvc_seen[1] == static_cast<uint16_t>(handle)) {
        add(line, "handle");
    } else {
        add_hex(line, filesvc_seen[1], 4);
    }
    append_line(Log, line);
}

int16_t create_new(const char* name, uint16_t attributes, int16_t* handle) {
    return create_new_file(bytes(name), length_of(name), attributes, handle);
}

void attributes_of(const char* label, const char* name) {
    uint16_t attributes = 0;
    int16_t error = file_attributes(bytes(name), length_of(name), &attributes);
    log(label, error, error == 0, attributes);
}

int16_t open_mode(const char* name, uint8_t mode, int16_t* handle) {
    return open_for_reading(bytes(name), length_of(name), mode, handle);
}

// Writes text through handle; logs the error and the count written.
void write_logged(const char* label, int16_t handle, const char* text) {
    uint16_t written = 0;
    int16_t error = write_block(handle, bytes(text), static_cast<uint16_t>(length_of(text)), &written);
    log(label, error, true, written);
}

void create_new_cases() {
    int16_t handle = -1;
    int16_t error = create_new("NEW.TMP", FileAttributeNormal, &handle);
    log("new free", error);
    if (error == 0) {
        write_logged("new write", handle, "made");
        log("new close", close_file(handle));
    }
    log("new again", create_new("NEW.TMP", FileAttributeNormal, &handle));
    log("new existing", create_new("OLD.DAT", FileAttributeNormal, &handle));
    log("new folder", create_new("SUB", FileAttributeNormal, &handle));
    log("new no folder", create_new("NODIR\\X.TMP", FileAttributeNormal, &handle));
}

void attribute_cases() {
    attributes_of("attr normal", "OLD.DAT");
    attributes_of("attr folder", "SUB");
    attributes_of("attr missing", "NONE.DAT");
    attributes_of("attr no folder", "NODIR\\NONE.DAT");
}

// The open mode reaches DOS: a deny-none read handle refuses a write, a
// read/write one takes it. The read/write handle then takes the locks.
void open_and_lock_cases() {
    int16_t reader = -1;
    int16_t error = open_mode("RW.DAT", OpenReadDenyNone, &reader);
    log("open read", error);
    if (error == 0) {
        write_logged("write read handle", reader, "no");
        close_file(reader);
    }
    int16_t handle = -1;
    error = open_mode("RW.DAT", OpenReadWriteDenyNone, &handle);
    log("open read write", error);
    if (error != 0) return;
    write_logged("write read write handle", handle, "AB");

    install_hook();
    log("lock", lock_region(handle, 0x12345678, 0x00010002));
    log_registers("lock", handle);
    log("unlock", unlock_region(handle, 0x9ABCDEF0, 0x00030004));
    log_registers("unlock", handle);
    remove_hook();
    log("close", close_file(handle));
    log("lock closed handle", lock_region(handle, 0, 1));
}

void drive_a_cases() {
    attributes_of("attr read-only", "A:\\RO.DAT");
    attributes_of("attr plain", "A:\\PLAIN.DAT");
    int16_t handle = -1;
    log("new over read-only", create_new("A:\\RO.DAT", FileAttributeNormal, &handle));
    int16_t error = create_new("A:\\MADE.DAT", FileAttributeReadOnly, &handle);
    log("new read-only", error);
    if (error == 0) close_file(handle);
    attributes_of("attr made read-only", "A:\\MADE.DAT");
    error = open_mode("A:\\RO.DAT", OpenReadWriteDenyNone, &handle);
    log("open read-only file read write", error);
    if (error == 0) close_file(handle);
}

}  // namespace

extern "C" int dos_main() {
    release_unused_memory();
    uint8_t tail[127];
    int16_t n = command_tail(tail);
    bool drive_a = false;
    for (int16_t i = 0; i < n; ++i) {
        if (tail[i] == 'A' || tail[i] == 'a') drive_a = true;
    }
    if (drive_a) {
        drive_a_cases();
    } else {
        create_new_cases();
        attribute_cases();
        open_and_lock_cases();
    }
    return 0;
}
