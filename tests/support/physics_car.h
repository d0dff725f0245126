// A flat ground and a driveable car built from scene components, for tests that need real physics.
#pragma once
#include <string>

#include "engine/engine.h"
#include "physics/box_collider.h"
#include "physics/drive_controller.h"
#include "physics/physics_wheel.h"
#include "physics/rigid_body.h"

namespace testing_support {

inline engine::SceneObject& buildGround(engine::World& w, float size = 400.0f) {
    auto& ground = w.createObject("Ground");
    ground.transform().setPosition({0, -0.5f, 0});
    ground.addComponent<physics::BoxCollider>().size = {size, 1.0f, size};
    return ground;
}

// A 1200 kg car with its wheels on the ground when placed at y = 0.
inline engine::SceneObject& buildCar(engine::World& w, const std::string& name, glm::vec3 at, float yaw = 0.0f) {
    auto& car = w.createObject(name);
    car.transform().setPosition(at + glm::vec3(0, 0.6f, 0));
    car.transform().setEulerAngles({0, yaw, 0});
    auto& rb = car.addComponent<physics::RigidBody>();
    rb.mass = 1200.0f;
    rb.setCenterOfMass({0, -0.2f, 0});
    auto& bodyShape = car.addComponent<physics::BoxCollider>();
    bodyShape.size = {1.8f, 0.8f, 4.2f};
    bodyShape.center = {0, 0.3f, 0};
    auto& drive = car.addComponent<physics::DriveController>();
    const glm::vec3 mounts[4] = {{-0.8f, 0, 1.3f}, {0.8f, 0, 1.3f}, {-0.8f, 0, -1.3f}, {0.8f, 0, -1.3f}};
    const char* names[4] = {"WheelFL", "WheelFR", "WheelRL", "WheelRR"};
    for (int i = 0; i < 4; ++i) {
        auto& wo = w.createObject(names[i], &car);
        wo.transform().setLocalPosition(mounts[i]);
        auto& wheel = wo.addComponent<physics::PhysicsWheel>();
        drive.wheels.push_back(engine::Handle<physics::PhysicsWheel>(&wheel));
    }
    return car;
}

} // namespace testing_support
