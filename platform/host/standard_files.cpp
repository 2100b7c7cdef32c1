// Closed standard descriptors are reopened on /dev/null.
#include "platform/host/standard_files.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

void open_closed_standard_files() {
    for (int number = 0; number <= 2; ++number) {
        if (fcntl(number, F_GETFD) >= 0 || errno != EBADF) continue;
        // The lower descriptors are open by now, so open() returns this one.
        int opened = open("/dev/null", number == 0 ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != number) {
            dup2(opened, number);
            close(opened);
        }
    }
}
