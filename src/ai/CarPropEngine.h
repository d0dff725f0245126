// Drives one AI car along a closed chain of waypoints: obstacle sensors, steering toward the
// waypoint, motor torque against a top speed, rear brakes, eased front-wheel steering, and the
// recovery state of reversing off barriers and respawning when stuck.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "physics/physics.h"

class CarPropEngine : public engine::Component {
    CITYDRIVE_COMPONENT(CarPropEngine)
public:
    engine::Handle<engine::SceneObject> path;
    float maxSteerAngle = 45.0f;
    float turnSpeed = 5.0f;
    engine::Handle<physics::PhysicsWheel> wheelFL;
    engine::Handle<physics::PhysicsWheel> wheelFR;
    engine::Handle<physics::PhysicsWheel> wheelRL;
    engine::Handle<physics::PhysicsWheel> wheelRR;
    float maxMotorTorque = 80.0f;
    float maxBrakeTorque = 150.0f;
    float currentSpeed = 0.0f;
    float maxSpeed = 100.0f;
    glm::vec3 centerOfMass{0.0f};
    std::vector<engine::Handle<engine::SceneObject>> wheels;
    bool isBraking = false;
    float sensorLength = 3.0f;
    glm::vec3 frontSensorPosition{0.0f, 0.2f, 0.5f};
    float frontSideSensorPosition = 0.2f;
    float frontSensorAngle = 30.0f;
    std::string thisScene;
    std::vector<engine::Handle<engine::SceneObject>> nodes;
    std::int32_t currentNode = 0;
    std::int32_t previousNode = 0;
    bool avoiding = false;
    float targetSteerAngle = 0.0f;
    float reverseTimer = 1.0f;
    float reverseDriving = 2.2f;
    float originalDrag = 0.0f;
    float originalMaxSpeed = 0.0f;
    float originalSteerAngle = 0.0f;
    bool isDrivingBackwards = false;
    float brakeLightsTimer = 0.15f;
    bool hasCollided = false;
    bool circuitOut = false;
    glm::vec3 currentPosition{0.0f};
    glm::quat currentRotation{0.0f, 0.0f, 0.0f, 0.0f};
    float savePositionTimer = 4.0f;
    std::int32_t saveCurrentNode = 0;
    float respawnTimer = 4.0f;
    bool awaitingRespawn = true;
    bool controlsEnabled = false;
    engine::LayerMask layerMask;
    std::int32_t Radius = 0;
    glm::quat rotacionInicio{1.0f, 0.0f, 0.0f, 0.0f};
    float mitiempo = 0.0f;

    static constexpr const char* kMainMenuScene = "MainMenu";

    // The speed figure from the front-left wheel: 1.05 × rim speed in km/h forward, 1.8 × reversing.
    static float forwardSpeedFigure(float wheelRadius, float rpm) {
        return wheelRadius * 6.5973444f * rpm * 60.0f / 1000.0f;
    }
    static float reverseSpeedFigure(float wheelRadius, float rpm) {
        return wheelRadius * 11.309733f * rpm * 60.0f / 1000.0f;
    }
    // The steering limit that Drive sets above speed 35.
    static float steerLimitAtSpeed(float maxSpeed, float speed, float originalSteerAngle) {
        return (maxSpeed / speed + originalSteerAngle) / 1.5f;
    }

    void start() override;
    void physicsTick() override;
    void triggerEnter(engine::Collider& other) override;
    void triggerStay(engine::Collider& other) override;
    void triggerExit(engine::Collider& other) override;

    static void describe(engine::ComponentType<CarPropEngine>& t) {
        t.field("path", &CarPropEngine::path)
            .expected("the path (an object whose children are its waypoints) the car drives along")
            .field("maxSteerAngle", &CarPropEngine::maxSteerAngle)
            .field("turnSpeed", &CarPropEngine::turnSpeed)
            .field("wheelFL", &CarPropEngine::wheelFL)
            .field("wheelFR", &CarPropEngine::wheelFR)
            .field("wheelRL", &CarPropEngine::wheelRL)
            .field("wheelRR", &CarPropEngine::wheelRR)
            .field("maxMotorTorque", &CarPropEngine::maxMotorTorque)
            .field("maxBrakeTorque", &CarPropEngine::maxBrakeTorque)
            .field("currentSpeed", &CarPropEngine::currentSpeed)
            .field("maxSpeed", &CarPropEngine::maxSpeed)
            .field("centerOfMass", &CarPropEngine::centerOfMass)
            .field("wheels", &CarPropEngine::wheels)
            .field("isBraking", &CarPropEngine::isBraking)
            .field("sensorLength", &CarPropEngine::sensorLength)
            .field("frontSensorPosition", &CarPropEngine::frontSensorPosition)
            .field("frontSideSensorPosition", &CarPropEngine::frontSideSensorPosition)
            .field("frontSensorAngle", &CarPropEngine::frontSensorAngle)
            .field("currentNode", &CarPropEngine::currentNode)
            .field("previousNode", &CarPropEngine::previousNode)
            .field("avoiding", &CarPropEngine::avoiding)
            .field("targetSteerAngle", &CarPropEngine::targetSteerAngle)
            .field("reverseTimer", &CarPropEngine::reverseTimer)
            .field("reverseDriving", &CarPropEngine::reverseDriving)
            .field("isDrivingBackwards", &CarPropEngine::isDrivingBackwards)
            .field("brakeLightsTimer", &CarPropEngine::brakeLightsTimer)
            .field("hasCollided", &CarPropEngine::hasCollided)
            .field("circuitOut", &CarPropEngine::circuitOut)
            .field("savePositionTimer", &CarPropEngine::savePositionTimer)
            .field("saveCurrentNode", &CarPropEngine::saveCurrentNode)
            .field("respawnTimer", &CarPropEngine::respawnTimer)
            .field("awaitingRespawn", &CarPropEngine::awaitingRespawn)
            .field("controlsEnabled", &CarPropEngine::controlsEnabled)
            .field("layerMask", &CarPropEngine::layerMask)
            .field("Radius", &CarPropEngine::Radius)
            .field("mitiempo", &CarPropEngine::mitiempo)
            // Taken at start; declared so that scenarios and dumps can read them.
            .field("thisScene", &CarPropEngine::thisScene)
            .field("originalDrag", &CarPropEngine::originalDrag)
            .field("originalMaxSpeed", &CarPropEngine::originalMaxSpeed)
            .field("originalSteerAngle", &CarPropEngine::originalSteerAngle)
            .field("currentPosition", &CarPropEngine::currentPosition);
    }

private:
    friend struct CarPropEngineAccess; // tests drive single steps with chosen speeds
    struct SensorPass;

    bool reversalAnnounced_ = false; // this reversal has said so in the log

    // What one blinking switches off and back on. Kept between respawns so that a respawn
    // allocates nothing; a second blinking that overlaps the first gets lists of its own.
    struct BlinkLists {
        std::vector<engine::Handle<engine::Collider>> colliders;
        std::vector<engine::Handle<engine::SceneObject>> parts;
        bool inUse = false;
    };
    class BlinkListsLease;
    std::vector<std::unique_ptr<BlinkLists>> blinkLists_;

    void Sensors();
    void ApplySteer();
    void Drive();
    void DriveInverse();
    void CheckWaypointDistance();
    void Braking();
    void LerpToSteerAngle();
    void SavePosition();
    void Mio();
    // Step 7 of the physics tick: the low-speed respawn test and the periodic position save.
    void WatchRespawnAndSave();

    engine::Routine BeginReverseDriving();
    engine::Routine ActivateRespawn();
    engine::Routine BeginRespawn();
    engine::Routine BeginBlinking();

    bool inMainMenu() const { return thisScene == kMainMenuScene; }
    void setWheelSpin(float degreesPerStep);
    void setMotorTorque(float torque);
    engine::SceneObject* targetWaypoint() const;
    engine::SceneObject* respawnWaypoint() const;
};
