/*
 * Builds a read-only JSON picture of the play from the world: the car tagged Player, the mission
 * zones and the objectives. describePlay joins what playerJson and missionsJson return, and places
 * and headings go through groundJson, which keeps x and z and drops the height.
 */
#include "harness/play_probe.h"

#include "missions/mission_controller.h"
#include "missions/Objetivos.h"
#include "physics/rigid_body.h"

namespace app {
namespace {

nlohmann::json groundJson(glm::vec3 p) { return {p.x, p.z}; }

nlohmann::json playerJson(const engine::SceneObject& car) {
    const engine::Transform& t = car.transform();
    const glm::vec3 forward = t.forward();
    float speed = 0.0f;
    // Projected on the nose, so reversing reads negative and a pure sideways slide reads 0;
    // without a rigid body the speed stays 0.
    if (auto body = car.getComponent<physics::RigidBody>()) speed = glm::dot(body->velocity(), forward);
    return {{"name", car.name()}, {"at", groundJson(t.position())}, {"forward", groundJson(forward)}, {"speed", speed}};
}

nlohmann::json missionsJson(const engine::World& world) {
    nlohmann::json zones = nlohmann::json::array(), objectives = nlohmann::json::array();
    for (const auto& object : world.objects()) {
        if (!object->activeInHierarchy()) continue;
        const glm::vec3 at = object->transform().position();
        if (object->getComponent<Objetivos>()) {
            objectives.push_back({{"name", object->name()}, {"at", groundJson(at)}});
        } else if (auto zone = object->getComponent<MissionController>()) {
            zones.push_back({{"name", object->name()},
                             {"number", zone->NumeroDeLaMision},
                             {"at", groundJson(at)},
                             {"accepted", zone->misionaceptada}});
        }
    }
    return {{"zones", std::move(zones)}, {"objectives", std::move(objectives)}};
}

} // namespace

nlohmann::json describePlay(const engine::World& world) {
    nlohmann::json play{{"missions", missionsJson(world)}};
    // With no tagged car the "player" key is absent, not null.
    if (auto car = world.findWithTag("Player")) play["player"] = playerJson(*car);
    return play;
}

} // namespace app
