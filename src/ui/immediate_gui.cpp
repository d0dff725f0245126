/*
 * Presses queued between passes are swapped in by beginPass, tested by each button() call as it
 * draws, and dropped by endPass if unmatched. A press queued during a pass therefore waits for the
 * next one.
 */
#include "ui/immediate_gui.h"

#include <algorithm>

namespace ui {

bool ImmediateGui::buttonAt(glm::vec2 p) const {
    for (const Widget& w : lastWidgets_)
        if (p.x >= w.x && p.x <= w.x + w.w && p.y >= w.y && p.y <= w.y + w.h) return true;
    return false;
}

bool ImmediateGui::button(float x, float y, float w, float h, std::string_view caption) {
    const float k = pixelsPerPoint_;
    // Scaled before storing, so buttons and presses compare in screen pixels: at 2 pixels per
    // point, x 10 becomes 20.
    x *= k, y *= k, w *= k, h *= k;
    widgets_.push_back({x, y, w, h, std::string(caption)});
    auto byCaption = std::find(activeCaptions_.begin(), activeCaptions_.end(), caption);
    if (byCaption != activeCaptions_.end()) {
        activeCaptions_.erase(byCaption);
        return true;
    }
    for (auto it = activePresses_.begin(); it != activePresses_.end(); ++it)
        if (it->x >= x && it->x <= x + w && it->y >= y && it->y <= y + h) {
            activePresses_.erase(it);
            return true;
        }
    return false;
}

void ImmediateGui::beginPass() {
    widgets_.clear();
    activePresses_.swap(presses_);
    presses_.clear();
    activeCaptions_.swap(captionPresses_);
    captionPresses_.clear();
}

void ImmediateGui::endPass() {
    lastWidgets_.swap(widgets_);
    activePresses_.clear();
    activeCaptions_.clear();
}

} // namespace ui
