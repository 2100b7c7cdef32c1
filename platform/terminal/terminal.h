// The terminal platform's one record: everything the platform keeps about the
// terminal and the process around it, in one place, each part owned by one
// layer (see tty.h for the order of the layers). It holds plain data only and
// includes nothing of this folder but the pure leaves (and the host's drive
// table), so every layer may include it.
#ifndef KESTA_TERMINAL_TERMINAL_H
#define KESTA_TERMINAL_TERMINAL_H

#include <signal.h>
#include <stddef.h>
#include <stdint.h>
#include <termios.h>

#include <string>
#include <vector>

#include "core/pc_console.h"  // the PC's text screen that the terminal shows: ScreenColumns...
#include "platform/host/drives.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/screen_renderer.h"

// What the device keeps (tty.cpp).
struct TtyState {
    const char* ProgramName = "kesta";  // starts the platform's lines on the error stream
    int In = 0;                      // the descriptor keys are read from (standard input)
    int Out = 1;                     // the descriptor the screen is written to (standard output)
    struct termios SavedModes;       // the terminal as the user had it
    bool ModesSaved;                 // SavedModes was read
    int WakePipe[2] = {-1, -1};      // handlers write a byte to [1]; the wait polls [0]
    volatile sig_atomic_t ResizePending;    // a resize came since the last take
    volatile sig_atomic_t ContinuePending;  // the menu was stopped and continued
    volatile sig_atomic_t ChildHasTerminal; // the modes are a child's: give back with Lend
    volatile sig_atomic_t ScreenUp;  // the menu's screen is on the terminal
    char Restore[512];               // the terminal back for good
    size_t RestoreLength;            // of Restore
    char Lend[256];                  // the terminal back while a child has it
    size_t LendLength;               // of Lend
};

// What the terminal's cursor is known to be.
enum class CursorState : uint8_t { Unknown, Shown, Hidden };

// The terminfo strings the screen uses beside the renderer's; null where the
// terminal has none.
struct ScreenStrings {
    const char* EnterScreen;        // smcup: the alternate screen
    const char* ExitScreen;         // rmcup
    const char* EnableLineDrawing;  // enacs
    const char* HideCursor;         // civis
    const char* ShowCursor;         // cnorm
    const char* Bell;               // bel
    const char* KeypadOff;          // rmkx
};

// The console's screen (terminal_screen.cpp, pc_console_host.cpp). Cells are
// the PC's video memory; Shown is what the terminal displays, so an update
// sends only the cells that differ.
struct TerminalScreen {
    uint16_t Cells[ScreenCells];  // character low byte, attribute high byte
    uint16_t Shown[ScreenCells];  // what the terminal holds; meaningless while RedrawAll
    bool RedrawAll;               // the terminal's contents are unknown (start, child, resize)
    uint8_t CursorRow, CursorColumn;  // 0-based, page 0
    uint16_t CursorShape;         // int 10h form; bit 5 of the high byte hides it
    bool Started;                 // the menu's screen is on the terminal (alternate buffer)
    bool Utf8;                    // the locale's character set is UTF-8
    bool HasMouse;                // the terminal reports mouse events
    int16_t PointerLevel;         // int 33h show/hide counter: shown at 0, hidden below
    // Where row 1, column 1 of the PC's screen sits on the terminal (0-based):
    // a larger terminal shows the 80 x 25 cells in its middle. Mouse positions
    // are the terminal's, less these.
    int16_t OriginRow, OriginColumn;
    bool TooSmall;                // the terminal cannot show 80 x 25: a note says so instead
    bool ResizePending;           // the size may have changed: measure at the next update
    bool DrawEveryCell;           // the terminal was cleared to blanks unlike any cell
    bool XtermModes;              // the terminal speaks xterm's private modes
    bool MetaSaved;               // the terminal's own "meta sends escape" was saved (once)
    CursorState Cursor;           // what the terminal's cursor is now
    ScreenStrings Strings;        // read from the description at the open
    ScreenRenderer Renderer;      // the renderer's model of the terminal
    TerminalOutput Output;        // bytes for the next flush
};

// The console's input (terminal_input.cpp).
enum : int {
    KeyQueueSize = 32,      // decoded keys held for the menu, like the PC's keyboard buffer
    InputBufferSize = 512,  // bytes read and not yet decoded
    // ESC alone or ESC and a key are told apart by a pause of this length.
    // ESCDELAY (milliseconds, as for curses programs) sets it; without it a
    // terminal on this machine waits LocalEscapeWaitMs, where a key's bytes come
    // in one write, and one behind ssh (SSH_CONNECTION set) RemoteEscapeWaitMs,
    // where a loaded link can part them. A lone Escape is no command of the
    // menu, so the long wait costs it nothing; in the companion Escape leaves a
    // screen that much later.
    LocalEscapeWaitMs = 40,
    RemoteEscapeWaitMs = 1000,
    MaxEscapeWaitMs = 10000,
    // The rest of a sequence whose start the wait settled is still read as its
    // key when it comes within this much of the wait's end.
    LateSequenceMs = 1000,
    // A paste whose end marker does not come ends after this long a quiet.
    PasteQuietMs = 2000,
    // A second press this soon after the press that started a program is the
    // rest of a double click: it is held back from the program.
    DoubleClickMs = 300,
};

struct QueuedKey {
    uint8_t Character;  // as int 16h returns it in AL
    uint8_t Scan;       // ... in AH
};

struct TerminalInput {
    DecoderOptions Decoder;       // what the terminal's keys send (from its description)
    DecoderState State;           // what the decoder carries between events
    int EscapeWaitMs;             // chosen at the first read (escape_wait_ms)
    bool EscapeWaitChosen;        // EscapeWaitMs is set
    uint8_t Bytes[InputBufferSize];  // read and not yet decoded
    int ByteCount;                // of Bytes
    int64_t Arrived;              // monotonic ms of the last read that brought bytes
    QueuedKey Keys[KeyQueueSize]; // decoded keys, oldest first
    int KeyCount;                 // of Keys
    uint16_t LeftPresses, RightPresses;  // since the last int 33h function 5 call
    int16_t MouseColumn, MouseRow;       // 1-based cell of the last mouse event
    bool ButtonDown;              // a press was reported and its release not yet
    bool PressLast;               // the last key or press taken was a press...
    int64_t PressAt;              // ...that came at this monotonic ms
    bool ReportsMayWait;          // held clicks wait to be dropped by the fence
};

// The child that runs and what the signal handlers know of it (job_control.cpp).
struct JobState {
    volatile sig_atomic_t RunningChild;     // the child that runs now, 0 when none
    volatile sig_atomic_t ChildGroup;       // its process group when it has one of its own
    volatile sig_atomic_t ChildForeground;  // that group is the terminal's foreground group
    volatile sig_atomic_t ChildReaped;      // the child's status was collected
    volatile sig_atomic_t WaitingForChild;  // blocked in the wait, the terminal the child's
    int ChildDefaults[128];                 // signals a child gets back at their default action
    int ChildDefaultCount;                  // of ChildDefaults
};

// The DOS services' host state (dos_services_host.cpp).
enum : int { HostHandleLimit = 1024 };  // descriptors above this are no DOS handles
struct DosHostState {
    DriveTable Drives;                       // letters to host folders, each drive's directory
    std::vector<uint8_t> Environment;        // name=value entries, each ended by a zero byte, then one more
    std::string Tail;                        // the arguments joined by blanks, in code page 437
    bool OpenHandles[HostHandleLimit];       // handles this layer gave out
    bool WriteHandles[HostHandleLimit];      // ... of those, the ones create_file made
    std::string OpenedPaths[HostHandleLimit];  // the host path each handle of open_for_reading was opened by
};

// Where a pass of the main loop ends (terminal_platform.cpp; LastSecond is
// set by time_of_day in dos_services_host.cpp).
struct PassState {
    int LastSecond = -1;    // second of the last time-of-day answer; -1 before the first
    int64_t LastUpdate;     // monotonic ms when a pass's end last brought the terminal up to date
};

// The record itself: one for the process, made by terminal_open (the device's
// and the screen's parts) and host_dos_start (the DOS services' part), undone
// by terminal_close, and given up by tty_end_fatal on a fatal condition.
struct Terminal {
    TtyState Tty;           // the device: modes, signal pipe and notes, give-back bytes
    TerminalScreen Screen;  // the PC's cells and what the terminal shows of them
    TerminalInput Input;    // bytes read, keys decoded, mouse presses
    JobState Jobs;          // the running child, for the signal handlers
    DosHostState Dos;       // drives, environment, command tail, open handles
    PassState Pass;         // the end of the last pass
};

extern Terminal terminal;

#endif
