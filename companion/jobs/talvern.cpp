// The companion's entry: the command tail, the console, the job, the exit.
#include "companion/jobs/talvern.h"

#include "companion/jobs/command_line.h"
#include "companion/jobs/console.h"
#include "companion/jobs/jobs.h"
#include "core/text.h"
#include "core/dos_services.h"

namespace {

[[noreturn]] void end_with(uint8_t status, const char* program, const uint8_t* text, int16_t length) {
    uint8_t line[96];
    TextBuilder message = {line, 0, sizeof line};
    text_append(message, program);
    text_append(message, ": ");
    text_append_bytes(message, text, length);
    terminate_process(status, line, message.Length);
}

const char Usage[] =
    "usage: TALVERN/scrsave[/mo] | TALVERN/message[/mo] | TALVERN PAGE SCANCODE/writedata[/mo]";

}  // namespace

void run_talvern(const char* program) {
    uint8_t tail[127];
    int16_t length = command_tail(tail);
    TalvernCall call = parse_talvern_tail(tail, length);
    if (call.Job == JobHelp) {
        terminate_process(0, reinterpret_cast<const uint8_t*>(Usage), text_length(Usage));
    }
    if (call.Job == JobNone) {
        end_with(2, program, reinterpret_cast<const uint8_t*>(call.Refusal), text_length(call.Refusal));
    }
    // A key without a function leaves at once, before the screen is touched.
    if (call.Job == JobWriteData && !is_edit_key(call.ScanCode)) terminate_process(0, nullptr, 0);

    console_start(call.Mono);
    uint8_t status = 0;
    uint8_t reason[ReasonBytes];
    int16_t reason_length = 0;
    switch (call.Job) {
    case JobScreenSaver: run_screen_saver_job(); break;
    case JobMessages: show_messages_job(); break;
    default:
        status = static_cast<uint8_t>(write_data_job(call.Page, call.ScanCode, reason, &reason_length));
        break;
    }
    console_end();
    if (status != 0) end_with(status, program, reason, reason_length);
    terminate_process(status, nullptr, 0);
}
