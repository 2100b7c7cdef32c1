// A core file that reaches the hosted C library: the freestanding check must refuse it.
extern "C" int printf(const char* format, ...);

void report_something() { printf("x"); }
