#include "backends/web/screen_probe.h"

#include <nlohmann/json.hpp>
#include <vector>

#include "backends/window/game_window.h"
#include "engine/scenes.h"
#include "ui/button.h"
#include "ui/canvas_layout.h"
#include "ui/text_label.h"

namespace platform {

namespace {

nlohmann::json boxJson(glm::vec4 b) { return {b.x, b.y, b.z, b.w}; }

} // namespace

std::string describeScreen(engine::World& world, const GameWindow& window) {
    const glm::vec2 drawableSize = window.window().drawableSize();
    std::vector<ui::LaidOut> laidOut;
    ui::layoutCanvases(world, drawableSize, laidOut);
    nlohmann::json elements = nlohmann::json::array();
    for (const ui::LaidOut& e : laidOut) {
        nlohmann::json element{{"name", e.object->name()}, {"box", boxJson(e.box)}};
        if (auto text = e.object->getComponent<ui::TextLabel>()) element["text"] = text->text;
        if (auto button = e.object->getComponent<ui::Button>()) element["button"] = button->clickable();
        elements.push_back(std::move(element));
    }
    nlohmann::json screen{{"scene", world.scenes().activeName()},
                          {"size", {drawableSize.x, drawableSize.y}},
                          {"elements", std::move(elements)}};
    if (window.touchPadsShown()) {
        const TouchPads& pads = window.touchPads();
        screen["pads"] = {{"steering", boxJson(pads.steeringPad())},
                          {"throttle", boxJson(pads.throttle())},
                          {"brake", boxJson(pads.brake())}};
    }
    return screen.dump();
}

} // namespace platform
