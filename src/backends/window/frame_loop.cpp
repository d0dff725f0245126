#include "backends/window/frame_loop.h"

namespace platform {

bool quitEndsTheProgram() { return true; }

std::optional<int> runFrameLoop(FrameLoop loop) {
    while (loop.frame()) {
    }
    return loop.done();
}

} // namespace platform
