/*
 * Describes what is on screen as JSON text: the canvas elements, the immediate-mode buttons, and
 * the ad, banner and touch pads when shown. describeScreen() lays the canvases out afresh at the
 * window's drawable size, gives that layout to a pointer of its own and asks it which controls can
 * be pressed. Boxes are written as x, y, width, height.
 */
#include "backends/web/screen_probe.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "backends/window/ad_creatives.h"
#include "backends/window/game_window.h"
#include "engine/scenes.h"
#include "platform/ads/test_ad_network.h"
#include "ui/button.h"
#include "ui/canvas_layout.h"
#include "ui/immediate_gui.h"
#include "ui/pointer.h"
#include "ui/text_label.h"

namespace platform {

namespace {

nlohmann::json boxJson(glm::vec4 b) { return {b.x, b.y, b.z, b.w}; }

// A control a finger can press now: one that takes presses, on top where it lies.
bool pressable(const ui::LaidOut& e, const ui::Pointer& pointer) {
    // Only the centre is tested: a box of 100, 40, 60, 20 is probed at (130, 50), so a control
    // covered there is not pressable even if its edges are free.
    return ui::isShownControl(*e.object) &&
           pointer.controlAt({e.box.x + e.box.z / 2, e.box.y + e.box.w / 2}) == e.object;
}

// The full-screen test ad over the game, if one is shown: its kind and its close button.
std::optional<nlohmann::json> shownAdJson(const engine::World& world, glm::ivec2 drawableSize, float pixelsPerPoint) {
    // A missing service and another kind of ad network both give null here, and no ad is reported.
    auto* network = dynamic_cast<TestAdNetwork*>(world.findService<AdsSdk>());
    if (!network) return std::nullopt;
    auto ad = network->shown();
    if (!ad) return std::nullopt;
    return nlohmann::json{{"kind", adKindName(ad->kind)},
                          {"close", boxJson(AdCreatives::closeButton(drawableSize, pixelsPerPoint))}};
}

} // namespace

std::string describeScreen(engine::World& world, const GameWindow& window, nlohmann::json play) {
    const glm::vec2 drawableSize = window.window().drawableSize();
    std::vector<ui::LaidOut> laidOut;
    ui::layoutCanvases(world, drawableSize, laidOut, window.thumbTarget());
    ui::Pointer pointer;
    // The layout has to be filled and set before pressable() asks the pointer what lies on top.
    pointer.setLayout(&laidOut);
    nlohmann::json elements = nlohmann::json::array();
    for (const ui::LaidOut& e : laidOut) {
        // Name and box are present for each element, the other keys only where they apply:
        // "button" can be false, while "pressable" is left out rather than set to false.
        nlohmann::json element{{"name", e.object->name()}, {"box", boxJson(e.box)}};
        if (auto text = e.object->getComponent<ui::TextLabel>()) element["text"] = text->text;
        if (auto button = e.object->getComponent<ui::Button>()) element["button"] = button->clickable();
        if (pressable(e, pointer)) element["pressable"] = true;
        elements.push_back(std::move(element));
    }
    // The immediate-mode buttons of the last GUI pass, drawn over the canvases; named by caption.
    if (const auto* gui = world.findService<ui::ImmediateGui>())
        for (const ui::ImmediateGui::Widget& w : gui->widgets())
            elements.push_back({{"name", w.caption},
                                {"text", w.caption},
                                {"box", {w.x, w.y, w.w, w.h}},
                                {"button", true},
                                {"pressable", true}});
    nlohmann::json screen{{"scene", world.scenes().activeName()},
                          {"size", {drawableSize.x, drawableSize.y}},
                          {"renderScale", window.renderScaleFigures().last},
                          {"elements", std::move(elements)}};
    screen.update(play);
    // These keys are added after play is merged, so they replace entries of the same name. The
    // banner is reported only when no full-screen ad is.
    if (auto ad = shownAdJson(world, glm::ivec2(drawableSize), window.pixelsPerPoint())) screen["ad"] = std::move(*ad);
    else if (auto* network = dynamic_cast<TestAdNetwork*>(world.findService<AdsSdk>());
             network && network->visibleBanner())
        screen["banner"] = boxJson(AdCreatives::bannerStrip(glm::ivec2(drawableSize), window.pixelsPerPoint()));
    if (window.touchPadsShown()) {
        const TouchPads& pads = window.touchPads();
        screen["pads"] = {{"steering", boxJson(pads.steeringPad())},
                          {"throttle", boxJson(pads.throttle())},
                          {"brake", boxJson(pads.brake())},
                          {"value", {pads.value().x, pads.value().y}}};
    }
    return screen.dump();
}

} // namespace platform
