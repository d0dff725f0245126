// The test ad network's creatives in the window: a full-screen interstitial marked "Test ad"
// with a close button, a rewarded video with its countdown and a close button, and the banner
// strip at the bottom. A shown full-screen ad takes every press; its close button ends it the
// way the network's own close does, so the game gets the same events as in headless runs.
#pragma once
#include <glm/glm.hpp>

namespace ui {
class UiDrawer;
}

namespace platform {

class TestAdNetwork;

class AdCreatives {
public:
    explicit AdCreatives(TestAdNetwork& network) : network_(network) {}

    // pixelsPerPoint: the window's pixels a point (CSS pixel) covers; the buttons keep a thumb's size.
    void draw(ui::UiDrawer& drawer, glm::ivec2 window, float pixelsPerPoint = 1.0f);
    // True when an ad took the press (the game must not see it).
    bool press(glm::vec2 point, glm::ivec2 window, float pixelsPerPoint = 1.0f);

    // Where the pieces lie in a window of this size.
    static glm::vec4 closeButton(glm::ivec2 window, float pixelsPerPoint = 1.0f);
    static glm::vec4 bannerStrip(glm::ivec2 window, float pixelsPerPoint = 1.0f);

private:
    TestAdNetwork& network_;
};

} // namespace platform
