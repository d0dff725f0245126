#include "backends/web/screen_probe.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "backends/window/ad_creatives.h"
#include "backends/window/game_window.h"
#include "engine/scenes.h"
#include "missions/ControladorMision.h"
#include "missions/Objetivos.h"
#include "physics/rigid_body.h"
#include "platform/ads/test_ad_network.h"
#include "ui/button.h"
#include "ui/canvas_layout.h"
#include "ui/text_label.h"

namespace platform {

namespace {

nlohmann::json boxJson(glm::vec4 b) { return {b.x, b.y, b.z, b.w}; }

nlohmann::json groundJson(glm::vec3 p) { return {p.x, p.z}; }

// The player's car on the ground plane: where it is, where its nose points, its speed along the
// nose (m/s, negative backwards).
nlohmann::json playerJson(const engine::SceneObject& car) {
    const engine::Transform& t = car.transform();
    const glm::vec3 forward = t.forward();
    float speed = 0.0f;
    if (auto body = car.getComponent<physics::RigidBody>()) speed = glm::dot(body->velocity(), forward);
    return {{"name", car.name()}, {"at", groundJson(t.position())}, {"forward", groundJson(forward)}, {"speed", speed}};
}

// The shown mission zones (accepted or not) and the objectives switched on, where they are.
nlohmann::json missionsJson(const engine::World& world) {
    nlohmann::json zones = nlohmann::json::array(), objectives = nlohmann::json::array();
    for (const auto& object : world.objects()) {
        if (!object->activeInHierarchy()) continue;
        const glm::vec3 at = object->transform().position();
        if (object->getComponent<Objetivos>()) {
            objectives.push_back({{"name", object->name()}, {"at", groundJson(at)}});
        } else if (auto zone = object->getComponent<ControladorMision>()) {
            zones.push_back({{"name", object->name()}, {"number", zone->NumeroDeLaMision}, {"at", groundJson(at)},
                             {"accepted", zone->misionaceptada}});
        }
    }
    return {{"zones", std::move(zones)}, {"objectives", std::move(objectives)}};
}

// The full-screen test ad over the game, if one is shown: its kind and its close button.
std::optional<nlohmann::json> shownAdJson(const engine::World& world, glm::ivec2 drawableSize) {
    auto* network = dynamic_cast<TestAdNetwork*>(world.findService<AdsSdk>());
    if (!network) return std::nullopt;
    auto ad = network->shown();
    if (!ad) return std::nullopt;
    return nlohmann::json{{"kind", adKindName(ad->kind)}, {"close", boxJson(AdCreatives::closeButton(drawableSize))}};
}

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
    if (auto car = world.findWithTag("Player")) screen["player"] = playerJson(*car);
    screen["missions"] = missionsJson(world);
    if (auto ad = shownAdJson(world, glm::ivec2(drawableSize))) screen["ad"] = std::move(*ad);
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
