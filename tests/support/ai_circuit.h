// AI-car test worlds built in code: an AI car on real physics (body box, four physics wheels,
// spinning visible wheels, tag "Enemy"), waypoint paths, and a closed circuit of about 400 m with
// its "Circuit", "CircuitBarrier", "BrakeZone" and "Terrain" volumes. The same values go into
// content/prefabs/ai_car.json and content/scenes/test_circuit.json.
#pragma once
#include <cmath>
#include <string>
#include <vector>

#include "ai/AIPositionController.h"
#include "ai/CarPropEngine.h"
#include "ai/GeneralRotation.h"
#include "ai/MaxSpeedLimiter.h"
#include "ai/Pathh.h"
#include "engine/engine.h"
#include "physics/box_collider.h"
#include "physics/physics_wheel.h"
#include "physics/rigid_body.h"
#include "render/mesh_renderer.h"

namespace ai_support {

constexpr int kAiCarLayer = 8;
constexpr int kZoneLayer = 9; // speed zones: the sensors look through them
constexpr float kPivotHeight = 0.6f; // car pivot above the road when the wheels rest on it

// The tuning that makes the AI car drive the circuit well; the driver's own defaults stay.
struct AiCarTuning {
    float mass = 400.0f;
    float drag = 0.1f;
    float maxSpeed = 55.0f;
    float sensorLength = 6.0f;
    int radius = 12;
    glm::vec3 centerOfMass{0.0f, -0.3f, 0.0f};
    bool controlsEnabled = true;
};

inline engine::SceneObject& addBox(engine::World& w, const std::string& name, glm::vec3 centre, glm::vec3 size,
                                   float yaw = 0.0f, bool trigger = false, const std::string& tag = "Untagged",
                                   engine::SceneObject* parent = nullptr) {
    auto& o = w.createObject(name, parent);
    o.transform().setPosition(centre);
    o.transform().setEulerAngles({0, yaw, 0});
    if (tag != "Untagged") o.setTag(tag);
    auto& box = o.addComponent<physics::BoxCollider>();
    box.size = size;
    box.isTrigger = trigger;
    return o;
}

// A waypoint path: a root with one child per point, at car pivot height.
inline engine::SceneObject& buildPath(engine::World& w, const std::string& name, const std::vector<glm::vec3>& points) {
    auto& root = w.createObject(name);
    root.addComponent<Pathh>().lineColor = {0, 1, 0, 1};
    for (std::size_t i = 0; i < points.size(); ++i) {
        auto& node = w.createObject("Node" + std::to_string(i), &root);
        node.transform().setPosition(points[i] + glm::vec3(0, kPivotHeight, 0));
    }
    return root;
}

// An AI car whose wheels rest on a road at height `at.y`.
inline CarPropEngine& buildAiCar(engine::World& w, const std::string& name, glm::vec3 at, float yaw,
                                 engine::SceneObject* path, const AiCarTuning& tuning = {}) {
    auto& car = w.createObject(name);
    car.setTag("Enemy");
    car.setLayer(kAiCarLayer);
    car.transform().setPosition(at + glm::vec3(0, kPivotHeight, 0));
    car.transform().setEulerAngles({0, yaw, 0});
    auto& rb = car.addComponent<physics::RigidBody>();
    rb.mass = tuning.mass;
    rb.drag = tuning.drag;
    auto& shape = car.addComponent<physics::BoxCollider>();
    shape.size = {1.76f, 1.2f, 4.7f};
    shape.center = {0, 0.21f, -0.05f};
    auto& look = w.createObject("Body", &car);
    look.transform().setLocalPosition({0, -kPivotHeight, 0});
    look.addComponent<render::MeshRenderer>().mesh.name = "ai_sedan_body";

    auto& driver = car.addComponent<CarPropEngine>();
    const glm::vec3 mounts[4] = {{-0.83f, 0, 1.35f}, {0.83f, 0, 1.35f}, {-0.83f, 0, -1.35f}, {0.83f, 0, -1.35f}};
    const char* corners[4] = {"FL", "FR", "RL", "RR"};
    engine::Handle<physics::PhysicsWheel>* slots[4] = {&driver.wheelFL, &driver.wheelFR, &driver.wheelRL, &driver.wheelRR};
    for (int i = 0; i < 4; ++i) {
        auto& wheelObject = w.createObject(std::string("Wheel") + corners[i], &car);
        wheelObject.transform().setLocalPosition(mounts[i]);
        auto& physicsWheel = wheelObject.addComponent<physics::PhysicsWheel>();
        physicsWheel.radius = 0.33f;
        *slots[i] = engine::Handle<physics::PhysicsWheel>(&physicsWheel);
        auto& visible = w.createObject(std::string("Mesh") + corners[i], &car);
        visible.transform().setLocalPosition(mounts[i] - glm::vec3(0, 0.27f, 0));
        visible.addComponent<render::MeshRenderer>().mesh.name = "ai_sedan_wheel";
        visible.addComponent<GeneralRotation>();
        driver.wheels.push_back(visible.handle());
    }
    driver.path = path ? path->handle() : engine::Handle<engine::SceneObject>();
    driver.maxSpeed = tuning.maxSpeed;
    driver.sensorLength = tuning.sensorLength;
    driver.Radius = tuning.radius;
    driver.centerOfMass = tuning.centerOfMass;
    driver.controlsEnabled = tuning.controlsEnabled;
    driver.layerMask.bits = 1u << kZoneLayer; // the layers to ignore; the car complements it
    return driver;
}

// ---- the test circuit: a stadium loop, straights along z at x = ±25, half circles of radius 25

constexpr float kHalfStraight = 60.0f;
constexpr float kTurnRadius = 25.0f;
constexpr float kRoadHalfWidth = 5.0f;

// About 20 m apart; waypoint 0 lies on the right straight, ahead of the grid.
inline std::vector<glm::vec3> circuitWaypoints() {
    std::vector<glm::vec3> pts;
    for (float z : {-20.0f, 0.0f, 20.0f, 40.0f}) pts.push_back({kTurnRadius, 0, z});
    for (float a : {0.0f, 45.0f, 90.0f, 135.0f}) {
        const float r = glm::radians(a);
        pts.push_back({kTurnRadius * std::cos(r), 0, kHalfStraight + kTurnRadius * std::sin(r)});
    }
    for (float z : {60.0f, 40.0f, 20.0f, 0.0f, -20.0f, -40.0f}) pts.push_back({-kTurnRadius, 0, z});
    for (float a : {180.0f, 225.0f, 270.0f, 315.0f}) {
        const float r = glm::radians(a);
        pts.push_back({kTurnRadius * std::cos(r), 0, -kHalfStraight + kTurnRadius * std::sin(r)});
    }
    pts.push_back({kTurnRadius, 0, -60.0f});
    pts.push_back({kTurnRadius, 0, -40.0f});
    return pts;
}

// Boxes along both half circles at the given radius from the turn centres.
inline void ringOfBoxes(engine::World& w, const std::string& name, float radius, float width, float height,
                        float centreY, bool trigger, const std::string& tag, engine::SceneObject* parent) {
    constexpr int kSegments = 12;
    const float step = 180.0f / kSegments;
    const float length = 2.0f * radius * std::sin(glm::radians(step / 2)) + 0.6f;
    for (int side = 0; side < 2; ++side) {
        const float cz = side == 0 ? kHalfStraight : -kHalfStraight;
        for (int i = 0; i < kSegments; ++i) {
            const float a = glm::radians((side == 0 ? 0.0f : 180.0f) + step * (i + 0.5f));
            const glm::vec3 centre{radius * std::cos(a), centreY, cz + radius * std::sin(a)};
            // The box's length runs along the tangent of the circle.
            const float yaw = -glm::degrees(a);
            addBox(w, name + std::to_string(side * kSegments + i), centre, {width, height, length}, yaw, trigger, tag, parent);
        }
    }
}

struct Circuit {
    engine::SceneObject* path = nullptr;
    engine::SceneObject* circuitVolume = nullptr;
    std::vector<engine::SceneObject*> brakeZones;
};

inline Circuit buildCircuit(engine::World& w, float brakeZoneLimit = 40.0f) {
    Circuit c;
    // Ground beside the road; the road sits a little above it.
    addBox(w, "Terrain", {0, -0.5f, 0}, {400, 1, 400}, 0, false, "Terrain");
    auto& road = w.createObject("Road");
    for (float x : {kTurnRadius, -kTurnRadius})
        addBox(w, x > 0 ? "RoadRight" : "RoadLeft", {x, -0.08f, 0}, {2 * kRoadHalfWidth, 0.2f, 2 * kHalfStraight}, 0, false,
               "Untagged", &road);
    ringOfBoxes(w, "RoadTurn", kTurnRadius, 2 * kRoadHalfWidth, 0.2f, -0.08f, false, "Untagged", &road);

    // One volume for the whole circuit: leaving any "Circuit" volume counts as leaving the circuit.
    const float outer = kTurnRadius + kRoadHalfWidth + 0.5f; // out through the barrier is off the circuit
    c.circuitVolume = &addBox(w, "Circuit", {0, 1.5f, 0}, {2 * outer, 5, 2 * (kHalfStraight + outer)}, 0, true, "Circuit");

    // Terrain volumes around it, so a car off the circuit has a trigger contact with the terrain.
    auto& terrainVolumes = w.createObject("TerrainVolumes");
    const float far = 40.0f;
    addBox(w, "TerrainEast", {outer + far / 2, 1.5f, 0}, {far, 3, 2 * (kHalfStraight + outer + far)}, 0, true, "Terrain", &terrainVolumes);
    addBox(w, "TerrainWest", {-outer - far / 2, 1.5f, 0}, {far, 3, 2 * (kHalfStraight + outer + far)}, 0, true, "Terrain", &terrainVolumes);
    addBox(w, "TerrainNorth", {0, 1.5f, kHalfStraight + outer + far / 2}, {2 * outer, 3, far}, 0, true, "Terrain", &terrainVolumes);
    addBox(w, "TerrainSouth", {0, 1.5f, -kHalfStraight - outer - far / 2}, {2 * outer, 3, far}, 0, true, "Terrain", &terrainVolumes);

    // Barriers along both edges of the road.
    auto& barriers = w.createObject("Barriers");
    const float outerEdge = kTurnRadius + kRoadHalfWidth + 0.5f;
    const float innerEdge = kTurnRadius - kRoadHalfWidth - 0.5f;
    for (float x : {outerEdge, -outerEdge, innerEdge, -innerEdge})
        addBox(w, "BarrierStraight", {x, 0.75f, 0}, {0.5f, 1.5f, 2 * kHalfStraight}, 0, true, "CircuitBarrier", &barriers);
    ringOfBoxes(w, "BarrierOuter", outerEdge, 0.5f, 1.5f, 0.75f, true, "CircuitBarrier", &barriers);
    ringOfBoxes(w, "BarrierInner", innerEdge, 0.5f, 1.5f, 0.75f, true, "CircuitBarrier", &barriers);

    // Speed zones from 15 m before each turn to its end.
    for (int side = 0; side < 2; ++side) {
        const float sign = side == 0 ? 1.0f : -1.0f;
        auto& zone = addBox(w, side == 0 ? "BrakeZoneNorth" : "BrakeZoneSouth",
                            {0, 1.5f, sign * (kHalfStraight + (outer - 15.0f) / 2.0f)}, {2 * outer, 3, outer + 15.0f}, 0, true,
                            "BrakeZone");
        zone.setLayer(kZoneLayer);
        zone.addComponent<MaxSpeedLimiter>().maxSpeedLimit = brakeZoneLimit;
        c.brakeZones.push_back(&zone);
    }
    c.path = &buildPath(w, "Path", circuitWaypoints());
    return c;
}

// The grid: two lanes on the right straight behind waypoint 0, all facing +z.
inline glm::vec3 gridSlot(int i) {
    const float lane = i % 2 == 0 ? -1.5f : 1.5f;
    return {kTurnRadius + lane, 0.02f, -30.0f - 7.0f * static_cast<float>(i)};
}

} // namespace ai_support
