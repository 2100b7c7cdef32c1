// The DOS services of the menu on int 21h, the PSP and the environment.
#include "core/dos_services.h"

#include "core/dos/dos_name.h"
#include "platform/dos/critical_error.h"
#include "platform/dos/machine.h"
#include "platform/dos/text_mode.h"

using dos::Regs;
using dos::intr;
using dos::near;
using dos::regs;

uint8_t dos_version_major() {
    Regs r = regs(0x3000);
    intr<0x21>(r);
    return dos::low(r.ax);
}

namespace {

// Function 3Dh on a name already made into a DOS name, under the guard.
int16_t open_dos_name(const uint8_t* dos_name, uint8_t mode, int16_t* handle) {
    dos::CriticalErrorGuard guard;
    Regs r = regs(static_cast<uint16_t>(0x3D00 | mode));
    r.dx = near(dos_name);
    intr<0x21>(r);
    int16_t error = dos::guarded_outcome(r);
    if (error == 0) *handle = static_cast<int16_t>(r.ax);
    return error;
}

}  // namespace

bool file_present(const uint8_t* name, int16_t length) {
    uint8_t dos_name[DosNameBufferBytes];
    if (make_dos_name(name, length, dos_name) != 0) return false;
    uint8_t mode = dos_version_major() >= 3 ? OpenReadDenyNone : OpenReadCompatibility;
    int16_t handle = -1;
    if (open_dos_name(dos_name, mode, &handle) != 0) return false;
    close_handle(handle);
    return true;
}

int16_t open_for_reading(const uint8_t* name, int16_t length, uint8_t mode, int16_t* handle) {
    uint8_t dos_name[DosNameBufferBytes];
    int16_t error = make_dos_name(name, length, dos_name);
    if (error != 0) return error;
    return open_dos_name(dos_name, mode, handle);
}

namespace {

// A call on a handle (3Fh read, 40h write, 3Eh close) under the guard: BX the
// handle, CX and DS:DX the bytes; the count moved in *done.
int16_t handle_call(uint16_t function, int16_t handle, const uint8_t* buffer, uint16_t count, uint16_t* done) {
    dos::CriticalErrorGuard guard;
    Regs r = regs(function);
    r.bx = static_cast<uint16_t>(handle);
    r.cx = count;
    r.dx = near(buffer);
    intr<0x21>(r);
    int16_t error = dos::guarded_outcome(r);
    if (done != nullptr) *done = error == 0 ? r.ax : 0;
    return error;
}

}  // namespace

int16_t read_block(int16_t handle, uint8_t* buffer, uint16_t count, uint16_t* bytes_read) {
    return handle_call(0x3F00, handle, buffer, count, bytes_read);
}

void close_handle(int16_t handle) { handle_call(0x3E00, handle, nullptr, 0, nullptr); }

uint8_t current_drive_letter() {
    Regs r = regs(0x1900);
    intr<0x21>(r);
    return static_cast<uint8_t>('A' + dos::low(r.ax));
}

// DOS asks for a 64-byte buffer, but some implementations (DOSBox) copy up to
// 80 bytes and allow longer paths: the call reads into room of its own, and a
// longer directory is reported by its length, with 63 bytes of it stored.
int16_t current_directory(uint8_t* buffer) {
    const int16_t Room = 128, Kept = 63;
    uint8_t directory[Room];
    dos::CriticalErrorGuard guard;
    Regs r = regs(0x4700);
    r.dx = 0;  // the default drive
    r.si = near(directory);
    intr<0x21>(r);
    buffer[0] = 0;
    if (dos::guarded_outcome(r) != 0) return 0;
    int16_t length = 0;
    while (length < Room - 1 && directory[length] != 0) ++length;
    for (int16_t i = 0; i < length && i < Kept; ++i) buffer[i] = directory[i];
    buffer[length < Kept ? length : Kept] = 0;
    return length;
}

void select_drive(uint8_t drive_number) {
    dos::CriticalErrorGuard guard;
    Regs r = regs(0x0E00);
    r.dx = drive_number;
    intr<0x21>(r);
}

int16_t change_directory(const uint8_t* path, int16_t length) {
    uint8_t dos_name[DosNameBufferBytes];
    int16_t error = make_dos_name(path, length, dos_name);
    if (error != 0) return error;
    // A directory field is padded to its width with blanks; the path is the text
    // before them, as with a zero byte. A name that begins with blanks or a zero
    // byte is passed on as it is and fails in DOS.
    int16_t end = 0;
    while (dos_name[end] != 0) ++end;
    while (end > 0 && dos_name[end - 1] == ' ') --end;
    if (end > 0) dos_name[end] = 0;
    dos::CriticalErrorGuard guard;
    Regs r = regs(0x3B00);
    r.dx = near(dos_name);
    intr<0x21>(r);
    return dos::guarded_outcome(r);
}

DosTime time_of_day() {
    Regs r = regs(0x2C00);
    intr<0x21>(r);
    return {dos::high(r.cx), dos::low(r.cx), dos::high(r.dx), dos::low(r.dx)};
}

DosDate current_date() {
    Regs r = regs(0x2A00);
    intr<0x21>(r);
    return {r.cx, dos::high(r.dx), dos::low(r.dx)};
}

extern "C" char __paras[];  // from com.ld: paragraphs of code, data, .bss and stack

// _start made sure the block holds at least that much, so the cut cannot fail.
void release_unused_memory() {
    uint32_t ax, bx = reinterpret_cast<uintptr_t>(__paras);
    asm volatile("movb $0x4A, %%ah\n\tint $0x21" : "=a"(ax), "+b"(bx) : : "memory", "cc");
}

namespace {

// The background's work area (2001 cells of 2 bytes) is reserved in the
// program's own block, which release_unused_memory keeps: a block from DOS is
// reachable through a near pointer only while it lies inside this 64 KB
// segment, and once an entry has left a resident program behind, DOS's free
// memory starts beyond it. The reserve serves one request at a time.
enum : uint16_t { ReservedParagraphs = 251 };
alignas(16) uint8_t reserved_block[ReservedParagraphs * 16];
bool reserved_in_use;

void free_dos_block(uint32_t segment) {
    uint32_t ax;
    asm volatile("pushw %%es\n\tmovw %w1, %%es\n\tmovb $0x49, %%ah\n\tint $0x21\n\tpopw %%es"
                 : "=a"(ax)
                 : "r"(segment)
                 : "memory", "cc");
}

}  // namespace

// The reserve first; else a block from function 48h, a segment of its own, kept
// only when all of it lies inside this program's segment (with first-fit
// allocation it follows the program's block when nothing resident is in the
// way). Any other block is given back and counts as none.
void* allocate_paragraphs(uint16_t paragraphs) {
    if (!reserved_in_use && paragraphs <= ReservedParagraphs) {
        reserved_in_use = true;
        return reserved_block;
    }
    Regs r = regs(0x4800);
    r.bx = paragraphs;
    intr<0x21>(r);
    if (r.carry) return nullptr;
    uint16_t own = dos::own_segment();
    uint32_t first = r.ax, end = first + paragraphs;
    if (first > own && end <= static_cast<uint32_t>(own) + 0x1000) {
        return reinterpret_cast<void*>(static_cast<uintptr_t>((first - own) * 16));
    }
    free_dos_block(first);
    return nullptr;
}

void free_paragraphs(void* block) {
    if (block == nullptr) return;
    if (block == reserved_block) {
        reserved_in_use = false;
        return;
    }
    free_dos_block(dos::own_segment() + near(block) / 16);
}

InterruptVector get_interrupt_vector(uint8_t number) {
    uint16_t seg, off;
    asm volatile(
        "pushw %%es\n\t"
        "int $0x21\n\t"
        "movw %%es, %w0\n\t"
        "popw %%es"
        : "=r"(seg), "=b"(off)
        : "a"(0x3500u | number)
        : "memory");
    return {seg, off};
}

const uint8_t* parse_file_name(const uint8_t* text, uint8_t* fcb) {
    Regs r = regs(0x2901);
    r.si = near(text);
    r.di = near(fcb);
    intr<0x21>(r);
    return text + (r.si - near(text));
}

extern "C" uint32_t kesta_dos_exec(uint32_t path, uint32_t block);

namespace {
struct __attribute__((packed)) ExecParameterBlock {
    uint16_t Environment;  // 0: the child gets a copy of this program's environment
    uint16_t TailOffset, TailSegment;
    uint16_t Fcb1Offset, Fcb1Segment;
    uint16_t Fcb2Offset, Fcb2Segment;
};
ExecParameterBlock exec_block;
}  // namespace

extern "C" {
uint16_t kesta_exec_ss;
uint32_t kesta_exec_esp;
}

// DOS may destroy every register but CS:IP during exec, so SS:ESP are kept in
// memory reached through CS and reloaded, with interrupts off, first thing after.
asm(".text\n"
    ".globl kesta_dos_exec\n"
    "kesta_dos_exec:\n\t"
    "pushl %ebp\n\t"
    "pushl %ebx\n\t"
    "pushl %esi\n\t"
    "pushl %edi\n\t"
    "pushw %ds\n\t"
    "pushw %es\n\t"
    "movl 24(%esp), %edx\n\t"
    "movl 28(%esp), %ebx\n\t"
    "movw %ss, %cs:kesta_exec_ss\n\t"
    "movl %esp, %cs:kesta_exec_esp\n\t"
    "movw $0x4B00, %ax\n\t"
    "int $0x21\n\t"
    "cli\n\t"
    "movw %cs:kesta_exec_ss, %ss\n\t"
    "movl %cs:kesta_exec_esp, %esp\n\t"
    "sti\n\t"
    "popw %es\n\t"
    "popw %ds\n\t"
    "cld\n\t"
    "jc 1f\n\t"
    "xorl %eax, %eax\n\t"
    "jmp 2f\n"
    "1:\n\t"
    "movzwl %ax, %eax\n\t"
    "orl $0x10000, %eax\n"
    "2:\n\t"
    "popl %edi\n\t"
    "popl %esi\n\t"
    "popl %ebx\n\t"
    "popl %ebp\n\t"
    "retl\n");

extern "C" void kesta_break_stub();

// The Ctrl-C handler that stands for one console call in drop_pending_break:
// its return makes DOS go on with the call.
asm(".text\n"
    ".globl kesta_break_stub\n"
    "kesta_break_stub:\n\t"
    "iretw\n");

namespace {

// A Ctrl-Break typed at the menu must not hit the next program. The BIOS
// records it in bit 7 of 0040:0071 (which some kernels take as the pending
// break) and calls int 1Bh, where DOS sets a flag of its own; DOS acts on either
// only at its next check, which with BREAK OFF is the next console call, made by
// the child. So the BIOS bit is cleared, and then one console call (function
// 0Bh, input status, which checks for a break under any BREAK setting) lets DOS
// take any break it still holds, with a Ctrl-C handler in place that only
// returns, so that DOS goes on. DOS echoes "^C" when it did hold one.
void drop_pending_break() {
    dos::disable_interrupts();
    dos::pokeb(0x40, 0x71, static_cast<uint8_t>(dos::peekb(0x40, 0x71) & 0x7F));
    dos::enable_interrupts();
    InterruptVector previous = get_interrupt_vector(0x23);
    Regs r = regs(0x2523);
    r.dx = near(reinterpret_cast<const void*>(&kesta_break_stub));
    intr<0x21>(r);
    r = regs(0x0B00);
    intr<0x21>(r);
    uint32_t off = previous.Offset;
    asm volatile(
        "pushw %%ds\n\t"
        "movw %w1, %%ds\n\t"
        "movw $0x2523, %%ax\n\t"
        "int $0x21\n\t"
        "popw %%ds"
        : "+d"(off)
        : "r"(previous.Segment)
        : "eax", "memory");
}

// A kernel that finds the medium gone only while it loads may go on after the
// Fail answer and start the image it could not read (FreeDOS does, when the
// disk was taken out since the drive was last used). So before the load the
// program's drive is made to check its medium: function 32h (the drive's
// parameter block) does that, under the caller's guard. Only a critical error
// counts here; drives without a parameter block (a network drive) answer FFh
// and still run the program.
int16_t check_program_drive(const uint8_t* path) {
    uint8_t letter = path[0] != 0 && path[1] == ':' ? path[0] : current_drive_letter();
    uint32_t ax = 0x3200, dx = static_cast<uint32_t>(letter & 0x1F);
    asm volatile("pushw %%ds\n\tpushl %%ebx\n\tint $0x21\n\tpopl %%ebx\n\tpopw %%ds"
                 : "+a"(ax), "+d"(dx)
                 :
                 : "memory", "cc");
    return dos::guarded_outcome(Regs{});
}

}  // namespace

// The load stands under the critical-error handler, and while the child runs
// the handler passes the child's errors on to the one before it (see
// critical_error.cpp); DOS puts the vector back from the child's prefix when
// the child ends.
int16_t execute_program(const uint8_t* path, const uint8_t* tail, const uint8_t* fcb1,
                        const uint8_t* fcb2) {
    dos::CriticalErrorGuard guard;
    int16_t drive = check_program_drive(path);
    if (drive != 0) return drive;
    drop_pending_break();
    uint16_t own = dos::own_segment();
    exec_block = {0, near(tail), own, near(fcb1), own, near(fcb2), own};
    uint32_t result = kesta_dos_exec(near(path), near(&exec_block));
    dos::ensure_text_screen();
    if ((result & 0x10000) == 0) return 0;
    Regs failed = {};
    failed.carry = true;
    failed.ax = static_cast<uint16_t>(result);
    return dos::guarded_outcome(failed);
}

void terminate_process(uint8_t exit_code, const uint8_t* message, int16_t length) {
    if (length > 0) {
        static const uint8_t line_end[2] = {'\r', '\n'};
        Regs r = regs(0x4000);
        r.bx = 2;  // the standard error handle
        r.cx = static_cast<uint16_t>(length);
        r.dx = near(message);
        intr<0x21>(r);
        r = regs(0x4000);
        r.bx = 2;
        r.cx = 2;
        r.dx = near(line_end);
        intr<0x21>(r);
    }
    Regs r = regs(static_cast<uint16_t>(0x4C00 | exit_code));
    intr<0x21>(r);
    __builtin_unreachable();
}

int16_t command_tail(uint8_t* buffer) {
    int16_t length = __psp.TailLength;
    if (length > 126) length = 126;
    for (int16_t i = 0; i < length; ++i) buffer[i] = __psp.Tail[i];
    return length;
}

// The block ends after its empty entry; what follows (a count word and the
// program's path) is not part of it. The scan never goes past the block's
// memory as its MCB records it, nor past 32 KB.
uint8_t environment_byte(uint16_t index) {
    static bool measured;
    static uint16_t block_end;
    uint16_t segment = __psp.Environment;
    if (segment == 0) return 0;
    if (!measured) {
        uint32_t limit = static_cast<uint32_t>(dos::peekw(segment - 1, 3)) * 16;
        if (limit > 0x8000) limit = 0x8000;
        uint16_t i = 0;
        block_end = 0;
        while (i < limit) {
            if (dos::peekb(segment, i) == 0) {  // an empty entry: the end
                block_end = static_cast<uint16_t>(i + 1);
                break;
            }
            while (i < limit && dos::peekb(segment, i) != 0) ++i;
            ++i;  // past the entry's zero byte
        }
        measured = true;
    }
    return index < block_end ? dos::peekb(segment, index) : 0;
}

// The companion's write functions. Names go through the same rule as the
// menu's, and each call stands under the critical-error guard.

namespace {

// Function 3Ch or 5Bh: CX the attributes, DS:DX the name; the handle in AX.
int16_t create_call(uint16_t function, const uint8_t* name, int16_t length, uint16_t attributes,
                    int16_t* handle) {
    uint8_t dos_name[DosNameBufferBytes];
    int16_t error = make_dos_name(name, length, dos_name);
    if (error != 0) return error;
    dos::CriticalErrorGuard guard;
    Regs r = regs(function);
    r.cx = attributes;
    r.dx = near(dos_name);
    intr<0x21>(r);
    error = dos::guarded_outcome(r);
    if (error == 0) *handle = static_cast<int16_t>(r.ax);
    return error;
}

// Function 5Ch, AL 00h lock or 01h unlock: BX the handle, CX:DX the offset and
// SI:DI the length, high words first. DOS without SHARE answers code 1.
int16_t region_call(uint16_t function, int16_t handle, uint32_t offset, uint32_t length) {
    dos::CriticalErrorGuard guard;
    Regs r = regs(function);
    r.bx = static_cast<uint16_t>(handle);
    r.cx = static_cast<uint16_t>(offset >> 16);
    r.dx = static_cast<uint16_t>(offset);
    r.si = static_cast<uint16_t>(length >> 16);
    r.di = static_cast<uint16_t>(length);
    intr<0x21>(r);
    return dos::guarded_outcome(r);
}

}  // namespace

int16_t create_file(const uint8_t* name, int16_t length, uint16_t attributes, int16_t* handle) {
    return create_call(0x3C00, name, length, attributes, handle);
}

int16_t create_new_file(const uint8_t* name, int16_t length, uint16_t attributes, int16_t* handle) {
    return create_call(0x5B00, name, length, attributes, handle);
}

int16_t file_attributes(const uint8_t* name, int16_t length, uint16_t* attributes) {
    uint8_t dos_name[DosNameBufferBytes];
    int16_t error = make_dos_name(name, length, dos_name);
    if (error != 0) return error;
    dos::CriticalErrorGuard guard;
    Regs r = regs(0x4300);
    r.dx = near(dos_name);
    intr<0x21>(r);
    error = dos::guarded_outcome(r);
    if (error == 0) *attributes = r.cx;
    return error;
}

int16_t lock_region(int16_t handle, uint32_t offset, uint32_t length) {
    return region_call(0x5C00, handle, offset, length);
}

int16_t unlock_region(int16_t handle, uint32_t offset, uint32_t length) {
    return region_call(0x5C01, handle, offset, length);
}

int16_t write_block(int16_t handle, const uint8_t* buffer, uint16_t count, uint16_t* bytes_written) {
    return handle_call(0x4000, handle, buffer, count, bytes_written);
}

int16_t close_file(int16_t handle) { return handle_call(0x3E00, handle, nullptr, 0, nullptr); }

int16_t rename_file(const uint8_t* old_name, int16_t old_length, const uint8_t* new_name, int16_t new_length) {
    uint8_t from[DosNameBufferBytes], to[DosNameBufferBytes];
    int16_t error = make_dos_name(old_name, old_length, from);
    if (error == 0) error = make_dos_name(new_name, new_length, to);
    if (error != 0) return error;
    dos::CriticalErrorGuard guard;
    Regs r = regs(0x5600);
    r.dx = near(from);  // DS:DX
    r.di = near(to);    // ES:DI; ES is this program's segment
    intr<0x21>(r);
    return dos::guarded_outcome(r);
}

int16_t delete_file(const uint8_t* name, int16_t length) {
    uint8_t dos_name[DosNameBufferBytes];
    int16_t error = make_dos_name(name, length, dos_name);
    if (error != 0) return error;
    dos::CriticalErrorGuard guard;
    Regs r = regs(0x4100);
    r.dx = near(dos_name);
    intr<0x21>(r);
    return dos::guarded_outcome(r);
}

bool handle_is_device(int16_t handle) {
    Regs r = regs(0x4400);
    r.bx = static_cast<uint16_t>(handle);
    intr<0x21>(r);
    return r.carry || (r.dx & 0x80) != 0;
}
