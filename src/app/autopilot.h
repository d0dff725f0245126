// The autopilot: drives the player's car along the streets to a target the way a player would,
// through the two touch axes only. It plans on the scene's road graph, follows the route with
// pure-pursuit steering, keeps to each street's limit and slows for corners and for the stop.
// `drive-to OBJECT [SECONDS]` in the scenario runner uses it.
#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "app/road_graph.h"
#include "app/scenario_runner.h"

namespace app {

struct AutopilotTuning {
    float brakingDecel = 4.0f;    // m/s² planned for slowing down before corners and the stop
    float cornerSpeed90 = 8.0f;   // m/s through a right-angle turn
    float arrivalSpeed = 2.5f;    // m/s: never planned slower until the target is reached
    float lookaheadMin = 5.0f;    // m
    float lookaheadMax = 18.0f;   // m
    float lookaheadPerSpeed = 0.8f; // s: the look-ahead grows with speed
    float wheelBase = 2.6f;       // m
    float maxSteerAngle = 30.0f;  // degrees at full Horizontal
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
    void setRoute(Route route);
    const Route& route() const { return route_; }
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
    Route route_;
    std::vector<float> start_;     // distance along the route at each point
    std::vector<float> vertexMax_; // planned speed at each point
    std::size_t segment_ = 0;
    float along_ = 0, remaining_ = 0, allowed_ = 0, offRoute_ = 0;
};

void addAutopilotCommands(ScenarioRunner& runner);

} // namespace app
