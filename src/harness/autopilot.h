// The autopilot: drives the player's car along the streets to a target the way a player would,
// through the two touch axes only. It plans on the scene's road graph, follows the route with
// pure-pursuit steering, keeps to each street's limit and slows for corners and for the stop.
// `drive-to OBJECT [SECONDS]` in the scenario runner and the demo (`--demo`) use it.
#pragma once
#include <stdexcept>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "navigation/road_graph.h"
#include "engine/engine.h"
#include "harness/scenario_runner.h"

namespace physics {
class RigidBody;
class DriveController;
} // namespace physics

namespace app {

struct AutopilotTuning {
    float brakingDecel = 4.0f;      // m/s² planned for slowing down before corners and the stop
    float cornerSpeed90 = 8.0f;     // m/s through a right-angle turn
    float arrivalSpeed = 2.5f;      // m/s: never planned slower until the target is reached
    float lookaheadMin = 5.0f;      // m
    float lookaheadMax = 18.0f;     // m
    float lookaheadPerSpeed = 0.8f; // s: the look-ahead grows with speed
    float wheelBase = 2.6f;         // m
    float maxSteerAngle = 30.0f;    // degrees at full Horizontal
};

// What the autopilot reads of the car: where it is, where it points (x, z), its speed along its
// nose (m/s, negative backwards).
struct CarPose {
    glm::vec2 position{0};
    glm::vec2 forward{0, 1};
    float speed = 0;
};

struct Axes {
    float horizontal = 0;
    float vertical = 0;
};

class RouteFollower {
public:
    explicit RouteFollower(AutopilotTuning tuning = {}) : tuning_(tuning) {}

    // A route of at least two points; the car then follows it from its start.
    void setRoute(navigation::Route route);
    const navigation::Route& route() const { return route_; }
    // The axes for this frame.
    Axes drive(const CarPose& car);
    // Planned speed where the car is now.
    float allowedSpeed() const { return allowed_; }
    float distanceFromRoute() const { return offRoute_; }
    // True once the car has come to the route's end point.
    bool atEnd() const { return remaining_ < 1.0f; }

    // The limit through a corner that turns by `degrees`.
    float cornerSpeed(float degrees) const;

private:
    void locate(glm::vec2 p);
    glm::vec2 pointAt(float s) const;
    float speedAt(float s) const;
    float steering(const CarPose& car, float lookahead) const;
    float throttle(float speed) const;

    AutopilotTuning tuning_;
    navigation::Route route_;
    std::vector<float> start_;     // distance along the route at each point
    std::vector<float> vertexMax_; // planned speed at each point
    std::size_t segment_ = 0;
    float along_ = 0, remaining_ = 0, allowed_ = 0, offRoute_ = 0;
};

class AutopilotError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One drive of the player's car (the active object tagged "Player") to a target, a frame at a
// time: next() gives the axes for the coming frame. A mission zone is reached by coming to a stop
// inside it, an objective once the car has set it off. Fails after `limitSeconds` of game time,
// when the target is switched off first, when the car is gone or stays stuck.
class AutopilotLeg {
public:
    enum class State { Driving, Arrived, Failed };

    struct PlayerCar {
        engine::Handle<engine::SceneObject> object;
        engine::Handle<physics::RigidBody> body;
        engine::Handle<physics::DriveController> drive;
        CarPose pose() const;
    };

    // Throws AutopilotError when there is no player's car to drive.
    AutopilotLeg(engine::World& world, const navigation::RoadGraph& graph, engine::Handle<engine::SceneObject> target,
                 float limitSeconds);

    // The axes for the next frame of dt seconds, while state() is Driving; nothing after.
    Axes next(float dt);
    State state() const { return state_; }
    // Why it failed: the target, the reason, the time and where the car is.
    const std::string& failure() const { return failure_; }
    const std::string& targetName() const { return name_; }
    float elapsed() const { return elapsed_; }
    float driven() const { return driven_; }

private:
    enum class Phase { Route, Stopping, Settling };
    bool reached() const;
    void plan();
    Axes routeAxes(float dt);
    void watchForStuck(const CarPose& p, Axes& a, float dt);
    Axes arrive();
    Axes fail(const char* why);

    const navigation::RoadGraph& graph_;
    engine::Handle<engine::SceneObject> target_;
    float limit_;
    PlayerCar car_;
    RouteFollower follower_;
    bool zone_;
    std::string name_;
    glm::vec2 targetPoint_;
    glm::vec2 lastPosition_{0};
    State state_ = State::Driving;
    Phase phase_ = Phase::Route;
    std::string failure_;
    float elapsed_ = 0, driven_ = 0, stuck_ = 0, reversing_ = 0, lastSteer_ = 0, stopUntil_ = 0;
    int recoveries_ = 0;
};

void addAutopilotCommands(ScenarioRunner& runner);

} // namespace app
