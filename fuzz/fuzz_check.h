// The one assertion the fuzz targets use: a broken property prints and aborts,
// which libFuzzer reports as a crash and saves the input for.
#ifndef KESTA_FUZZ_FUZZ_CHECK_H
#define KESTA_FUZZ_FUZZ_CHECK_H

#include <stdio.h>
#include <stdlib.h>

#define FUZZ_CHECK(condition, what)                                                  \
    do {                                                                             \
        if (!(condition)) {                                                          \
            fprintf(stderr, "%s:%d: property broken: %s (%s)\n", __FILE__, __LINE__, \
                    what, #condition);                                               \
            abort();                                                                 \
        }                                                                            \
    } while (0)

#endif
