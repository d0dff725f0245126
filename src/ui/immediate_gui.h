// The immediate-mode GUI: components draw buttons at pixel rectangles in their gui() call each
// frame and learn at once whether the button was clicked. The window turns mouse and touch
// presses into clicks; headless runs queue clicks by caption.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace ui {

class ImmediateGui {
public:
    struct Widget {
        float x, y, w, h; // screen pixels from the top-left corner (as drawn: points times pixelsPerPoint)
        std::string caption;
    };

    // Components place buttons in points (the window's coordinates, CSS pixels in a browser); the
    // window says how many screen pixels make a point, so a button keeps its size under a finger on a
    // high-DPI screen. 1 headless and on an ordinary monitor.
    void setPixelsPerPoint(float pixels) { pixelsPerPoint_ = pixels > 0.0f ? pixels : 1.0f; }

    // Draws a button this frame; true when it was clicked.
    bool button(float x, float y, float w, float h, std::string_view caption);

    // A press at a screen point, taken by the topmost button drawn there in the next pass.
    void pressAt(glm::vec2 point) { presses_.push_back(point); }
    // A press on the button with this caption in the next pass.
    void pressCaption(std::string caption) { captionPresses_.push_back(std::move(caption)); }

    // Called by the frame loop around the gui pass.
    void beginPass();
    void endPass();
    const std::vector<Widget>& widgets() const { return lastWidgets_; }
    // True when a button drawn in the last pass covers the point (they are drawn over the canvases).
    bool buttonAt(glm::vec2 point) const;

private:
    float pixelsPerPoint_ = 1.0f;
    std::vector<Widget> widgets_, lastWidgets_;
    std::vector<glm::vec2> presses_, activePresses_;
    std::vector<std::string> captionPresses_, activeCaptions_;
};

} // namespace ui
