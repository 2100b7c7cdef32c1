// The critical-error (int 24h) handler that stands in place around each DOS file and directory call.
#ifndef KESTA_PLATFORM_DOS_CRITICAL_ERROR_H
#define KESTA_PLATFORM_DOS_CRITICAL_ERROR_H

#include <stdint.h>

#include "platform/dos/machine.h"
#include "core/dos_services.h"

namespace dos {

// Puts the handler in place for its lifetime and the previous one back after;
// guards nest, inside each other and inside a launch's hold
// (hold_critical_error_handler), and only the outermost one changes the vector.
// While it stands, a critical error of this program never prompts the user: the
// handler records the device error code and answers Fail where DOS allows it
// (DOS 3.1 and later, bit 3 of AH on entry), else Ignore. Each guard starts a
// fresh record. A critical error of another process goes on to the handler
// that was in place before.
struct CriticalErrorGuard {
    CriticalErrorGuard();
    ~CriticalErrorGuard();
    CriticalErrorGuard(const CriticalErrorGuard&) = delete;
    CriticalErrorGuard& operator=(const CriticalErrorGuard&) = delete;
};

// The outcome of a call made under the guard: 0, or the error code after the
// critical-error mapping. A call that DOS reports as a success although the
// handler ran (an Ignore answer) still counts as failed: its data cannot be
// trusted.
int16_t guarded_outcome(const Regs& r);

// The outermost hold and its release.
void hold_handler();
void release_handler();

// The handler that was in force when the outermost hold began, where the stub
// sends the critical errors of other processes.
InterruptVector handler_before();

// For tests: answers the handler gave and codes it recorded since the last guard.
struct CriticalErrorRecord {
    uint8_t Calls;
    uint8_t DeviceCode;
    uint8_t Answer;
};
CriticalErrorRecord critical_error_record();

// Raises int 24h by hand with the given AH and DI, as DOS would, and returns
// the answer in AL; a guard must stand.
uint8_t critical_error_enter(uint8_t ah, uint16_t di);

// True from DOS 3.1 on, where a Fail answer is allowed when DOS offers it.
bool dos_offers_fail();

}  // namespace dos

#endif
