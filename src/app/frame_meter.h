// What measures a windowed run's frames (--bench-frames; the test harness's frame bench is one):
// told of every frame and put around the drawing, it reports once at the end.
#pragma once
#include <functional>
#include <iosfwd>
#include <string>

namespace app {

class FrameMeter {
public:
    virtual ~FrameMeter() = default;
    // Around one world frame.
    virtual void beginFrame() = 0;
    virtual void endFrame() = 0;
    // The draw hook's time is measured from the wrapped hook; called after the window set its hook.
    virtual void wrapDrawHook(std::function<void()> draw) = 0;
    virtual void report(std::ostream& out, const std::string& what) const = 0;
};

} // namespace app
