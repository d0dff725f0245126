#include <iostream>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "harness/program.h"

int main(int argc, char** argv) {
#ifdef __GLIBC__
    // The GL driver allocates and frees large blocks every frame; glibc would hand them back to
    // the system (trim, mmap) and fault them in again each time.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    mallopt(M_TOP_PAD, 16 * 1024 * 1024);
#endif
    return app::runProgram(argc, argv, std::cin, std::cout, std::cerr);
}
