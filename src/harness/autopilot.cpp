/*
 * Drives the player's car to a target by working out two axis values a frame. RouteFollower turns
 * a planned route into speed limits, finds the car on it and gives steering and throttle; setRoute
 * must come before drive. AutopilotLeg wraps it in a state machine that follows the route, brakes
 * in a mission zone, backs off when stuck, plans again when off the route, and ends as Arrived or
 * Failed. driveTo sets the leg's axes as input and runs a frame, until the leg ends.
 */
#include "harness/autopilot.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <limits>

#include "missions/mission_controller.h"
#include "missions/Objetivos.h"
#include "physics/box_collider.h"
#include "physics/drive_controller.h"
#include "physics/rigid_body.h"

namespace app {

// ---------------------------------------------------------------- following a route

namespace {
glm::vec2 flat(const glm::vec3& v) { return {v.x, v.z}; }
float turnDegrees(glm::vec2 a, glm::vec2 b) {
    // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN; the
    // clamp prevents that.
    return glm::degrees(std::acos(std::clamp(glm::dot(glm::normalize(a), glm::normalize(b)), -1.0f, 1.0f)));
}
} // namespace

// The speed falls with the square root of the angle: with cornerSpeed90 at 8, a 45 degree turn
// allows about 11.3 m/s and a full 180 about 5.7. Bends under 12 degrees set no limit.
float RouteFollower::cornerSpeed(float degrees) const {
    if (degrees < 12.0f) return std::numeric_limits<float>::infinity();
    return tuning_.cornerSpeed90 * std::sqrt(90.0f / degrees);
}

void RouteFollower::setRoute(navigation::Route route) {
    route_ = std::move(route);
    const std::size_t n = route_.points.size();
    start_.assign(n, 0.0f);
    for (std::size_t k = 1; k < n; ++k)
        start_[k] = start_[k - 1] + glm::distance(route_.points[k - 1], route_.points[k]);
    // Each point's limit: the corner it makes and the streets on both sides, then what braking
    // at the planned rate allows before whatever comes after; nothing at the end.
    vertexMax_.assign(n, 0.0f);
    for (std::size_t k = 1; k + 1 < n; ++k) {
        const float corner =
            cornerSpeed(turnDegrees(route_.points[k] - route_.points[k - 1], route_.points[k + 1] - route_.points[k]));
        vertexMax_[k] = std::min({corner, route_.speeds[k - 1], route_.speeds[k]});
    }
    if (n > 0) vertexMax_[0] = route_.speeds.empty() ? 0.0f : route_.speeds[0];
    // Runs backwards because each limit depends on the next one, already lowered. With the end at
    // 0 and 4 m/s² of braking, a point 10 m before it may have at most sqrt(2 * 4 * 10), about 8.9
    // m/s.
    for (std::size_t k = n - 1; k-- > 0;) {
        const float len = start_[k + 1] - start_[k];
        vertexMax_[k] =
            std::min(vertexMax_[k], std::sqrt(vertexMax_[k + 1] * vertexMax_[k + 1] + 2 * tuning_.brakingDecel * len));
    }
    segment_ = 0;
    along_ = 0;
    remaining_ = n ? start_.back() : 0.0f;
}

void RouteFollower::locate(glm::vec2 p) {
    // Search a few stretches on from the last one, so a route that passes near itself is not
    // cut short.
    float best = std::numeric_limits<float>::max();
    const std::size_t last = std::min(route_.points.size() - 1, segment_ + 4);
    for (std::size_t k = segment_; k < last; ++k) {
        const glm::vec2 a = route_.points[k], b = route_.points[k + 1];
        const float len = glm::distance(a, b);
        const float t = std::clamp(glm::dot(p - a, b - a) / (len * len), 0.0f, 1.0f);
        const float d = glm::distance(p, a + (b - a) * t);
        // The 1 cm margin settles ties for the earlier stretch: at a shared corner both are
        // equally far, and segment_ does not move back along a route.
        if (d < best - 0.01f) {
            best = d;
            segment_ = k;
            along_ = start_[k] + t * len;
        }
    }
    offRoute_ = best;
    remaining_ = start_.back() - along_;
}

glm::vec2 RouteFollower::pointAt(float s) const {
    if (s >= start_.back()) return route_.points.back();
    std::size_t k = segment_;
    while (k + 1 < start_.size() - 1 && start_[k + 1] <= s) ++k;
    const float len = start_[k + 1] - start_[k];
    const float t = len > 0 ? (s - start_[k]) / len : 0.0f;
    return route_.points[k] + (route_.points[k + 1] - route_.points[k]) * std::clamp(t, 0.0f, 1.0f);
}

float RouteFollower::speedAt(float s) const {
    const std::size_t k = segment_;
    const float toNext = std::max(0.0f, start_[k + 1] - s);
    // The street's limit, or what still lets the car brake to the next point's speed. The last
    // point's planned speed is 0, so the arrivalSpeed floor below keeps the car creeping toward
    // the target.
    const float v = std::min(route_.speeds[k],
                             std::sqrt(vertexMax_[k + 1] * vertexMax_[k + 1] + 2 * tuning_.brakingDecel * toNext));
    return std::max(v, tuning_.arrivalSpeed);
}

// Pure pursuit: the steering angle of the arc through the look-ahead point.
float RouteFollower::steering(const CarPose& car, float lookahead) const {
    const glm::vec2 goal = pointAt(along_ + lookahead);
    const glm::vec2 to = goal - car.position;
    // Right of the nose in x, z: facing (0, 1) it is (1, 0), so alpha is positive for a goal on
    // the right.
    const glm::vec2 right(car.forward.y, -car.forward.x);
    const float alpha = std::atan2(glm::dot(to, right), glm::dot(to, car.forward));
    const float dist = std::max(glm::length(to), 1.0f);
    // With a wheelbase of 2.6 m, a goal 10 m off and 30 degrees aside gives atan(0.26), about 14.6
    // degrees, or 0.49 of a 30 degree lock. The 1 m floor on dist avoids dividing by zero on top
    // of the goal.
    const float angle = glm::degrees(std::atan(2.0f * tuning_.wheelBase * std::sin(alpha) / dist));
    // A point behind the car: full lock toward it.
    if (std::abs(alpha) > glm::radians(100.0f)) return alpha > 0 ? 1.0f : -1.0f;
    return std::clamp(angle / tuning_.maxSteerAngle, -1.0f, 1.0f);
}

float RouteFollower::throttle(float speed) const {
    const float error = allowed_ - speed;
    // 3 m/s too slow gives full throttle, 4 m/s too fast gives -0.6. Between 1 m/s above and 0.3
    // m/s below the allowed speed the car coasts.
    if (error > 0.3f) return std::clamp(0.2f + 0.3f * error, 0.0f, 1.0f);
    if (error < -1.0f && speed > 0.5f) return -std::clamp(0.15f * -error, 0.1f, 1.0f);
    return 0.0f;
}

Axes RouteFollower::drive(const CarPose& car) {
    // locate must come first: it sets along_ and segment_, which the speed and the steering below
    // read.
    locate(car.position);
    allowed_ = speedAt(along_);
    const float lookahead = std::clamp(tuning_.lookaheadPerSpeed * std::max(car.speed, 0.0f) + 4.0f,
                                       tuning_.lookaheadMin, tuning_.lookaheadMax);
    return {steering(car, lookahead), throttle(car.speed)};
}

// ---------------------------------------------------------------- one drive, a frame at a time

namespace {

constexpr float kStuckSeconds = 2.0f;
constexpr float kReverseSeconds = 1.5f;
constexpr int kMaxRecoveries = 6;
constexpr float kStoppedSpeed = 0.3f;
constexpr float kOffRoute = 15.0f;   // metres from the route before planning again
constexpr float kStopWithin = 10.0f; // seconds to come to a stop inside a zone

AutopilotLeg::PlayerCar findPlayer(engine::World& world) {
    auto h = world.findWithTag("Player");
    if (!h) throw AutopilotError("no active object tagged Player to drive");
    AutopilotLeg::PlayerCar car{h, h->getComponent<physics::RigidBody>(), h->getComponent<physics::DriveController>()};
    if (!car.body) throw AutopilotError(fmt::format("the player's car '{}' has no RigidBody", h->path()));
    return car;
}

AutopilotTuning tuningFor(const AutopilotLeg::PlayerCar& car) {
    AutopilotTuning t;
    if (!car.drive) return t;
    t.maxSteerAngle = car.drive->maxSteerAngle;
    const auto& w = car.drive->wheels;
    if (w.size() == 4 && w[0] && w[2]) {
        const float base =
            std::abs(w[0]->object().transform().localPosition().z - w[2]->object().transform().localPosition().z);
        if (base > 0.5f) t.wheelBase = base;
    }
    return t;
}

// Inside the target's trigger volume (its first box collider), or within 3 m of it without one.
bool inside(const engine::SceneObject& target, glm::vec3 p) {
    if (auto box = target.getComponent<physics::BoxCollider>()) {
        // Compared in the target's local space, so the box turns with the target; the height check
        // gets 2 extra units each way.
        const glm::vec3 local = target.transform().inverseTransformPoint(p) - box->center;
        const glm::vec3 half = box->size * 0.5f;
        return std::abs(local.x) <= half.x && std::abs(local.y) <= half.y + 2.0f && std::abs(local.z) <= half.z;
    }
    return glm::distance(flat(target.transform().position()), flat(p)) < 3.0f;
}

bool isZone(const engine::SceneObject& o) {
    return o.getComponent<MissionController>() && !o.getComponent<Objetivos>();
}

} // namespace

CarPose AutopilotLeg::PlayerCar::pose() const {
    CarPose p;
    p.position = flat(object->transform().position());
    const glm::vec2 f = flat(object->transform().forward());
    // A car standing on its nose has almost no horizontal direction, and normalizing a zero vector
    // would give NaN; +z is used instead.
    p.forward = glm::length(f) > 1e-4f ? glm::normalize(f) : glm::vec2(0, 1);
    const glm::vec3 v = body ? body->velocity() : glm::vec3(0);
    p.speed = glm::dot(v, object->transform().forward());
    return p;
}

// Members are initialised in the order the header declares them, which matters: follower_ reads
// car_, while zone_, name_ and targetPoint_ read target_. The graph is held by reference and must
// outlive the leg. A failed plan does not throw; the leg starts out Failed.
AutopilotLeg::AutopilotLeg(engine::World& world, const navigation::RoadGraph& graph,
                           engine::Handle<engine::SceneObject> target, float limitSeconds)
    : graph_(graph), target_(std::move(target)), limit_(limitSeconds), car_(findPlayer(world)),
      follower_(tuningFor(car_)), zone_(isZone(*target_)), name_(target_->name()),
      targetPoint_(flat(target_->transform().position())) {
    lastPosition_ = car_.pose().position;
    plan();
}

// A zone is reached by standing in it; an objective once the car has set it off (its flag, or it
// has gone). A target switched off before that (a mission that timed out) is not reached.
bool AutopilotLeg::reached() const {
    if (!target_) return true;
    if (auto goal = target_->getComponent<Objetivos>(); goal && goal->completado) return true;
    return target_->activeInHierarchy() && inside(*target_, car_.object->transform().position());
}

Axes AutopilotLeg::next(float dt) {
    if (state_ != State::Driving) return {};
    if (!car_.object || !car_.object->activeInHierarchy()) {
        state_ = State::Failed;
        failure_ = "the player's car is gone";
        return {};
    }
    const glm::vec2 here = car_.pose().position;
    driven_ += glm::distance(lastPosition_, here);
    lastPosition_ = here;
    Axes a;
    switch (phase_) {
    case Phase::Route:
        // Arrival is tested before the time limit, so a car that gets there just in time still
        // counts. A target that is gone also counts as reached, so the dereference below is valid.
        if (!reached()) {
            if (elapsed_ >= limit_) return fail("not reached");
            if (!target_->activeInHierarchy()) return fail("switched off before the car got there");
            a = routeAxes(dt);
            break;
        }
        if (!zone_) return arrive();
        phase_ = Phase::Stopping;
        stopUntil_ = elapsed_ + kStopWithin;
        [[fallthrough]];
    case Phase::Stopping:
        // Full brake while rolling forwards, but 0 once the car rolls back, since -1 would drive
        // it backwards. After 10 s the phase ends whatever the speed, and Settling judges only the
        // position.
        if (std::abs(car_.pose().speed) > kStoppedSpeed && elapsed_ < stopUntil_) {
            a = {0.0f, car_.pose().speed > 0 ? -1.0f : 0.0f};
            break;
        }
        phase_ = Phase::Settling; // one frame with the pedals released
        break;
    case Phase::Settling:
        if (!target_ || !inside(*target_, car_.object->transform().position()))
            return fail("ran through it without stopping inside");
        return arrive();
    }
    elapsed_ += dt;
    return a;
}

Axes AutopilotLeg::arrive() {
    state_ = State::Arrived;
    return {};
}

// Returns zero axes so that a caller can end its frame with the result. A car that is gone is
// reported at its last known position.
Axes AutopilotLeg::fail(const char* why) {
    state_ = State::Failed;
    const glm::vec2 at = car_.object ? car_.pose().position : lastPosition_;
    failure_ =
        fmt::format("{}: {} after {:.1f} s; the car is at ({:.0f}, {:.0f}), {:.0f} m from it, after {} recoveries",
                    name_, why, elapsed_, at.x, at.y, glm::distance(at, targetPoint_), recoveries_);
    return {};
}

void AutopilotLeg::plan() {
    const CarPose p = car_.pose();
    navigation::Route route = graph_.plan(p.position, p.forward, targetPoint_);
    if (route.points.size() < 2) {
        fail("no street leads there");
        return;
    }
    follower_.setRoute(std::move(route));
}

Axes AutopilotLeg::routeAxes(float dt) {
    const CarPose p = car_.pose();
    // Backing off takes precedence over the route and skips the stuck check. The plan made on its
    // last frame is first driven on the next.
    if (reversing_ > 0) {
        reversing_ -= dt;
        if (reversing_ <= 0) plan();
        return {-lastSteer_, -1.0f};
    }
    Axes a = follower_.drive(p);
    // Being at the route's end without having reached the target also calls for a new plan. The
    // axes are then worked out again, since the first ones belong to the old route.
    if (follower_.distanceFromRoute() > kOffRoute || follower_.atEnd()) {
        plan();
        if (state_ == State::Failed) return {};
        a = follower_.drive(p);
    }
    watchForStuck(p, a, dt);
    lastSteer_ = a.horizontal;
    return a;
}

// Pinned against something: back off with the wheels turned the other way, then plan again.
void AutopilotLeg::watchForStuck(const CarPose& p, Axes& a, float dt) {
    // Only throttle without movement counts; one frame of braking, coasting or moving starts the
    // count again.
    stuck_ = (a.vertical > 0 && std::abs(p.speed) < kStoppedSpeed) ? stuck_ + dt : 0.0f;
    if (stuck_ < kStuckSeconds) return;
    // Six recoveries are allowed; getting stuck a seventh time fails the leg.
    if (recoveries_ == kMaxRecoveries) {
        a = fail("stuck");
        return;
    }
    ++recoveries_;
    stuck_ = 0;
    reversing_ = kReverseSeconds;
}

// ---------------------------------------------------------------- the drive-to command

namespace {

constexpr float kDefaultLimitSeconds = 300.0f;

void setAxes(engine::World& world, Axes a) {
    world.input().setAxis(engine::kHorizontalAxis, a.horizontal);
    world.input().setAxis(engine::kVerticalAxis, a.vertical);
}

void driveTo(ScenarioRunner& r, const navigation::RoadGraph& graph, engine::Handle<engine::SceneObject> target,
             float limit) {
    std::optional<AutopilotLeg> leg;
    try {
        leg.emplace(r.world(), graph, std::move(target), limit);
    } catch (const AutopilotError& e) {
        throw ScenarioFailure(std::string("drive-to: ") + e.what());
    }
    for (;;) {
        // The state is checked before the axes are used, so the call that ends the leg runs no
        // further frame.
        const Axes a = leg->next(Session::kFrameTime);
        if (leg->state() != AutopilotLeg::State::Driving) break;
        setAxes(r.world(), a);
        r.session().frame();
    }
    // Done before the failure is thrown, so that neither outcome leaves the car with the leg's
    // last axes set.
    setAxes(r.world(), {});
    if (leg->state() == AutopilotLeg::State::Failed) throw ScenarioFailure("drive-to " + leg->failure());
    r.print(fmt::format("drive-to {}: reached in {:.1f} s, {:.0f} m driven", leg->targetName(), leg->elapsed(),
                        leg->driven()));
}

const navigation::RoadGraph& graphFor(ScenarioRunner& r, std::optional<navigation::RoadGraph>& cache) {
    const std::string& scene = r.world().scenes().activeName();
    if (cache && cache->scene == scene) return *cache;
    const std::filesystem::path folder = r.session().contentDir() / "scenes";
    try {
        // An empty result is not remembered, so the next drive-to looks again. The returned
        // reference points into the cache and holds until another graph replaces it.
        cache = navigation::RoadGraph::forScene(folder, scene);
    } catch (const navigation::RoadGraphError& e) {
        throw ScenarioFailure(std::string("drive-to: ") + e.what());
    }
    if (!cache)
        throw ScenarioFailure(fmt::format("drive-to: no road graph for the scene '{}' (a *_roads.json in {} naming it)",
                                          scene, folder.generic_string()));
    return *cache;
}

} // namespace

void addAutopilotCommands(ScenarioRunner& runner) {
    // Shared ownership keeps the cache alive in the handler after this function returns, so later
    // drive-to commands in the same scene reuse the graph.
    auto cache = std::make_shared<std::optional<navigation::RoadGraph>>();
    runner.addCommand("drive-to", 1, 2, "drive-to OBJECT [SECONDS]", [cache](ScenarioRunner& r, const ScenarioLine& l) {
        const float limit =
            l.words.size() == 3 ? ScenarioRunner::toFloat(l.words[2], "the time limit") : kDefaultLimitSeconds;
        if (limit <= 0) throw ScenarioMalformed("the time limit of drive-to is above 0");
        engine::SceneObject& target = r.object(l.words[1]);
        if (!target.activeInHierarchy())
            throw ScenarioFailure(fmt::format("drive-to: '{}' is not active", target.path()));
        const navigation::RoadGraph& graph = graphFor(r, *cache);
        driveTo(r, graph, engine::Handle<engine::SceneObject>(&target), limit);
    });
}

} // namespace app
