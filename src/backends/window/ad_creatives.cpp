/*
 * Draws the test network's current ad over the picture and turns presses on it into the network's
 * close and click calls. The ad's state stays in the network and is asked for again at each call,
 * so nothing here can go stale. Drawing and pressing take their boxes from the same two static
 * functions, so what is hit is what is seen as long as both get the same window size and pixels
 * per point.
 */
#include "backends/window/ad_creatives.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "platform/ads/test_ad_network.h"
#include "backends/gl/ui_draw.h"

namespace platform {
namespace {

// Boxes are x, y, width, height from the top left corner; a point on an edge counts as inside.
bool inside(glm::vec4 b, glm::vec2 p) { return p.x >= b.x && p.x <= b.x + b.z && p.y >= b.y && p.y <= b.y + b.w; }
// The tighter of the two ratios wins: 1920×720 gives min(1.5, 1) = 1, and a tiny window stops at
// 0.5.
float unit(glm::ivec2 w) { return std::max(0.5f, std::min(w.x / 1280.0f, w.y / 720.0f)); }
// The pressable pieces' unit: as the canvases scale, but never so small that the close button
// (56 units) is under a thumb's 44 points on a small high-DPI screen.
float thumbUnit(glm::ivec2 w, float pixelsPerPoint) { return std::max(unit(w), 0.8f * pixelsPerPoint); }

} // namespace

// At 1280×720 and one pixel a point, u is 1, so the box is 56 wide at x = 1280 − 56 − 16 = 1208, y
// = 16.
glm::vec4 AdCreatives::closeButton(glm::ivec2 w, float pixelsPerPoint) {
    const float u = thumbUnit(w, pixelsPerPoint), s = 56.0f * u;
    return {w.x - s - 16.0f * u, 16.0f * u, s, s};
}

glm::vec4 AdCreatives::bannerStrip(glm::ivec2 w, float pixelsPerPoint) {
    // The standard 320×50 banner, in reference pixels scaled like the canvases.
    const float u = thumbUnit(w, pixelsPerPoint), bw = kStandardBanner.width * u * 1.5f,
                bh = kStandardBanner.height * u * 1.5f;
    return {(w.x - bw) * 0.5f, w.y - bh, bw, bh};
}

void AdCreatives::draw(ui::UiDrawer& drawer, glm::ivec2 w, float pixelsPerPoint) {
    ui::Painter& p = drawer.painter();
    p.begin(w);
    const float u = unit(w);
    // A full-screen ad covers the whole window, so the banner is left out while one shows, and
    // press() does not offer it either.
    if (auto banner = network_.visibleBanner(); banner && !network_.shown()) {
        const glm::vec4 b = bannerStrip(w, pixelsPerPoint);
        const float bu = thumbUnit(w, pixelsPerPoint);
        p.rect(b, {0.98f, 0.85f, 0.2f, 1.0f});
        p.outline(b, {0.2f, 0.2f, 0.2f, 1.0f}, 2.0f * bu);
        drawer.text("Test ad · banner", int(22 * bu), b, "MiddleCenter", {0.1f, 0.1f, 0.1f, 1.0f});
    }
    if (auto ad = network_.shown()) {
        const bool rewarded = ad->kind == AdKind::Rewarded;
        p.rect({0, 0, float(w.x), float(w.y)},
               rewarded ? glm::vec4(0.1f, 0.2f, 0.35f, 1.0f) : glm::vec4(0.15f, 0.15f, 0.15f, 1.0f));
        const glm::vec4 panel{w.x * 0.15f, w.y * 0.2f, w.x * 0.7f, w.y * 0.6f};
        p.rect(panel, rewarded ? glm::vec4(0.2f, 0.45f, 0.8f, 1.0f) : glm::vec4(0.85f, 0.3f, 0.25f, 1.0f));
        drawer.text("Test ad", int(72 * u), {panel.x, panel.y + 20 * u, panel.z, 100 * u}, "MiddleCenter",
                    {1, 1, 1, 1});
        drawer.text(rewarded ? "Rewarded video" : "Interstitial", int(36 * u),
                    {panel.x, panel.y + 130 * u, panel.z, 60 * u}, "MiddleCenter", {1, 1, 1, 1});
        // Rounded up, so 0.2 s left still reads 1 and 0 appears only when the time is over.
        if (rewarded)
            drawer.text(fmt::format("Reward in {} s", int(std::ceil(std::max(0.0, ad->secondsLeft)))), int(40 * u),
                        {panel.x, panel.y + panel.w - 110 * u, panel.z, 80 * u}, "MiddleCenter", {1, 1, 0.6f, 1});
        const glm::vec4 c = closeButton(w, pixelsPerPoint);
        p.rect(c, {0.95f, 0.95f, 0.95f, 1.0f});
        p.outline(c, {0.2f, 0.2f, 0.2f, 1.0f}, 2.0f * u);
        // The letter follows the button's real side, which may have grown for a thumb: 36 at 56
        // pixels, 72 at 112.
        drawer.text("X", int(36 * c.w / 56.0f), c, "MiddleCenter", {0.1f, 0.1f, 0.1f, 1.0f});
    }
    p.end();
}

// A full-screen ad takes presses that miss its close button too; a banner takes only those on its
// strip.
bool AdCreatives::press(glm::vec2 point, glm::ivec2 w, float pixelsPerPoint) {
    if (network_.shown()) {
        if (inside(closeButton(w, pixelsPerPoint), point)) network_.closeShown();
        return true;
    }
    if (network_.visibleBanner() && inside(bannerStrip(w, pixelsPerPoint), point)) {
        network_.clickBanner();
        return true;
    }
    return false;
}

} // namespace platform
