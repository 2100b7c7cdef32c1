// The program entry of TALVERN.EXE (a .COM image; see platform/dos/CMakeLists.txt).
#include "companion/jobs/talvern.h"

extern "C" int dos_main() { run_talvern("TALVERN"); }
