/*
 * Runs the frames here until one returns false, then returns what done() gives.
 */
#include "backends/window/frame_loop.h"

namespace platform {

std::optional<int> runFrameLoop(FrameLoop loop) {
    while (loop.frame()) {}
    return loop.done();
}

} // namespace platform
