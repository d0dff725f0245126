/*
 * Drives the player's car to a scenario target by writing the two input axes and running the
 * session one frame at a time. The road graph supplies a route, RouteFollower turns it into a
 * speed plan and then into axes for each car pose, and Drive repeats this until the target is
 * reached, planning again after a detour or a recovery. A failure leaves as a ScenarioFailure. The
 * follower's queries depend on the position found by its latest locate, so setRoute must come
 * first and drive locates the car before anything else.
 */
#include "app/autopilot.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <limits>

#include "missions/ControladorMision.h"
#include "missions/Objetivos.h"
#include "physics/box_collider.h"
#include "physics/drive_controller.h"
#include "physics/rigid_body.h"

namespace app {

// ---------------------------------------------------------------- following a route

namespace {
glm::vec2 flat(const glm::vec3& v) { return {v.x, v.z}; }
// Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN, hence
// the clamp. Both vectors must have some length.
float turnDegrees(glm::vec2 a, glm::vec2 b) {
    return glm::degrees(std::acos(std::clamp(glm::dot(glm::normalize(a), glm::normalize(b)), -1.0f, 1.0f)));
}
} // namespace

// Bends under 12 degrees set no limit. Sharper ones scale with the inverse root of the angle: with
// the default 8 m/s at 90 degrees, a 45 degree bend allows about 11.3 m/s and a full turn back
// about 5.7.
float RouteFollower::cornerSpeed(float degrees) const {
    if (degrees < 12.0f) return std::numeric_limits<float>::infinity();
    return tuning_.cornerSpeed90 * std::sqrt(90.0f / degrees);
}

// speeds[k] belongs to the stretch from point k to point k + 1, so an inner point has a street
// limit on each side.
void RouteFollower::setRoute(Route route) {
    route_ = std::move(route);
    const std::size_t n = route_.points.size();
    start_.assign(n, 0.0f);
    for (std::size_t k = 1; k < n; ++k) start_[k] = start_[k - 1] + glm::distance(route_.points[k - 1], route_.points[k]);
    // Each point's limit: the corner it makes and the streets on both sides, then what braking
    // at the planned rate allows before whatever comes after; nothing at the end.
    vertexMax_.assign(n, 0.0f);
    for (std::size_t k = 1; k + 1 < n; ++k) {
        const float corner = cornerSpeed(turnDegrees(route_.points[k] - route_.points[k - 1], route_.points[k + 1] - route_.points[k]));
        vertexMax_[k] = std::min({corner, route_.speeds[k - 1], route_.speeds[k]});
    }
    if (n > 0) vertexMax_[0] = route_.speeds.empty() ? 0.0f : route_.speeds[0];
    // Runs from the end backwards because each limit depends on the one after it, by v² = u² +
    // 2·a·d. With the final point at 0 and 4 m/s² of braking, a point 8 m before it is held to 8
    // m/s.
    for (std::size_t k = n - 1; k-- > 0;) {
        const float len = start_[k + 1] - start_[k];
        vertexMax_[k] = std::min(vertexMax_[k], std::sqrt(vertexMax_[k + 1] * vertexMax_[k + 1] + 2 * tuning_.brakingDecel * len));
    }
    segment_ = 0;
    along_ = 0;
    remaining_ = n ? start_.back() : 0.0f;
}

void RouteFollower::locate(glm::vec2 p) {
    // Search a few stretches on from the last one, so a route that passes near itself is not
    // cut short.
    float best = std::numeric_limits<float>::max();
    // At most four stretches are looked at, starting with the current one. Progress therefore
    // never falls back to an earlier stretch; only a new route does that.
    const std::size_t last = std::min(route_.points.size() - 1, segment_ + 4);
    for (std::size_t k = segment_; k < last; ++k) {
        const glm::vec2 a = route_.points[k], b = route_.points[k + 1];
        const float len = glm::distance(a, b);
        const float t = std::clamp(glm::dot(p - a, b - a) / (len * len), 0.0f, 1.0f);
        const float d = glm::distance(p, a + (b - a) * t);
        // The 1 cm margin keeps the earlier stretch on a near tie, as at a shared corner point,
        // where both stretches are equally far away.
        if (d < best - 0.01f) {
            best = d;
            segment_ = k;
            along_ = start_[k] + t * len;
        }
    }
    offRoute_ = best;
    remaining_ = start_.back() - along_;
}

// Expects s at or beyond the start of the current stretch, since the search only goes forward.
// Past the end it gives the last point, so the aim settles there.
glm::vec2 RouteFollower::pointAt(float s) const {
    if (s >= start_.back()) return route_.points.back();
    std::size_t k = segment_;
    while (k + 1 < start_.size() - 1 && start_[k + 1] <= s) ++k;
    const float len = start_[k + 1] - start_[k];
    const float t = len > 0 ? (s - start_[k]) / len : 0.0f;
    return route_.points[k] + (route_.points[k + 1] - route_.points[k]) * std::clamp(t, 0.0f, 1.0f);
}

// Takes the lower of the street's limit and the speed from which braking still meets the next
// point's limit: 10 m before an 8 m/s corner that is 12 m/s. The arrival speed is the floor, so
// the car keeps creeping although the last point is planned at 0.
float RouteFollower::speedAt(float s) const {
    const std::size_t k = segment_;
    const float toNext = std::max(0.0f, start_[k + 1] - s);
    const float v = std::min(route_.speeds[k], std::sqrt(vertexMax_[k + 1] * vertexMax_[k + 1] + 2 * tuning_.brakingDecel * toNext));
    return std::max(v, tuning_.arrivalSpeed);
}

// Pure pursuit: the steering angle of the arc through the look-ahead point.
float RouteFollower::steering(const CarPose& car, float lookahead) const {
    const glm::vec2 goal = pointAt(along_ + lookahead);
    const glm::vec2 to = goal - car.position;
    // The y of these flat vectors is the world's z. Facing +z, right comes out as +x, so a
    // positive alpha steers right.
    const glm::vec2 right(car.forward.y, -car.forward.x);
    const float alpha = std::atan2(glm::dot(to, right), glm::dot(to, car.forward));
    const float dist = std::max(glm::length(to), 1.0f);
    // A goal 10 m away and 30 degrees to the right, with a 2.6 m wheel base, needs about 14.6
    // degrees of wheel, or 0.49 of a 30 degree lock.
    const float angle = glm::degrees(std::atan(2.0f * tuning_.wheelBase * std::sin(alpha) / dist));
    // A point behind the car: full lock toward it.
    if (std::abs(alpha) > glm::radians(100.0f)) return alpha > 0 ? 1.0f : -1.0f;
    return std::clamp(angle / tuning_.maxSteerAngle, -1.0f, 1.0f);
}

// Between 0.3 m/s too slow and 1 m/s too fast the car coasts, which stops it flicking between
// throttle and brake. Being 1 m/s too slow gives 0.5, about 2.7 or more gives full throttle, and 4
// m/s too fast gives -0.6.
float RouteFollower::throttle(float speed) const {
    const float error = allowed_ - speed;
    if (error > 0.3f) return std::clamp(0.2f + 0.3f * error, 0.0f, 1.0f);
    if (error < -1.0f && speed > 0.5f) return -std::clamp(0.15f * -error, 0.1f, 1.0f);
    return 0.0f;
}

Axes RouteFollower::drive(const CarPose& car) {
    locate(car.position);
    allowed_ = speedAt(along_);
    // With the default tuning, 10 m/s looks 12 m ahead; the 18 m cap is met at 17.5 m/s.
    const float lookahead =
        std::clamp(tuning_.lookaheadPerSpeed * std::max(car.speed, 0.0f) + 4.0f, tuning_.lookaheadMin, tuning_.lookaheadMax);
    return {steering(car, lookahead), throttle(car.speed)};
}

// ---------------------------------------------------------------- the drive-to command

namespace {

constexpr float kDefaultLimitSeconds = 300.0f;
constexpr float kStuckSeconds = 2.0f;
constexpr float kReverseSeconds = 1.5f;
constexpr int kMaxRecoveries = 6;
constexpr float kStoppedSpeed = 0.3f;
constexpr float kOffRoute = 15.0f; // metres from the route before planning again

struct PlayerCar {
    engine::Handle<engine::SceneObject> object;
    engine::Handle<physics::RigidBody> body;
    engine::Handle<physics::DriveController> drive;

    CarPose pose() const {
        CarPose p;
        p.position = flat(object->transform().position());
        const glm::vec2 f = flat(object->transform().forward());
        // A nose pointing straight up or down has no flat direction to normalize, so +z stands in.
        p.forward = glm::length(f) > 1e-4f ? glm::normalize(f) : glm::vec2(0, 1);
        const glm::vec3 v = body ? body->velocity() : glm::vec3(0);
        // Measured along the full 3D nose, so climbing counts as speed and sideways sliding does
        // not.
        p.speed = glm::dot(v, object->transform().forward());
        return p;
    }
};

PlayerCar findPlayer(ScenarioRunner& r) {
    auto h = r.world().findWithTag("Player");
    if (!h) throw ScenarioFailure("drive-to: no active object tagged Player to drive");
    PlayerCar car{h, h->getComponent<physics::RigidBody>(), h->getComponent<physics::DriveController>()};
    if (!car.body) throw ScenarioFailure(fmt::format("drive-to: the player's car '{}' has no RigidBody", h->path()));
    return car;
}

// Reads the steering lock and wheel base from the car itself, the latter as the z gap between
// wheels 0 and 2. The defaults stay when there is no drive controller, or when the gap is 0.5 or
// less.
AutopilotTuning tuningFor(const PlayerCar& car) {
    AutopilotTuning t;
    if (!car.drive) return t;
    t.maxSteerAngle = car.drive->maxSteerAngle;
    const auto& w = car.drive->wheels;
    if (w.size() == 4 && w[0] && w[2]) {
        const float base = std::abs(w[0]->object().transform().localPosition().z - w[2]->object().transform().localPosition().z);
        if (base > 0.5f) t.wheelBase = base;
    }
    return t;
}

// Inside the target's trigger volume (its first box collider), or within 3 m of it without one.
bool inside(const engine::SceneObject& target, glm::vec3 p) {
    if (auto box = target.getComponent<physics::BoxCollider>()) {
        // Testing in the target's own space lets a rotated box work. The height gets 2 extra units
        // each way, because the car's origin need not lie at the volume's level.
        const glm::vec3 local = target.transform().inverseTransformPoint(p) - box->center;
        const glm::vec3 half = box->size * 0.5f;
        return std::abs(local.x) <= half.x && std::abs(local.y) <= half.y + 2.0f && std::abs(local.z) <= half.z;
    }
    return glm::distance(flat(target.transform().position()), flat(p)) < 3.0f;
}

// A zone (it carries a mission controller) is reached by standing in it; an objective is reached
// once the car has set it off (its flag, or it has gone).
// A target switched off before that (a mission that timed out) is not reached.
bool reached(const engine::Handle<engine::SceneObject>& target, const PlayerCar& car) {
    if (!target) return true;
    // Tested before the active check, so an objective that sets its flag and is then switched off
    // still counts.
    if (auto goal = target->getComponent<Objetivos>(); goal && goal->completado) return true;
    return target->activeInHierarchy() && inside(*target, car.object->transform().position());
}

// An object carrying both components counts as an objective, so the car need not stop in it.
bool isZone(const engine::SceneObject& o) {
    return o.getComponent<ControladorMision>() && !o.getComponent<Objetivos>();
}

// One drive-to command from start to finish. The follower is tuned from car_, and zone_, name_ and
// targetPoint_ are read from target_, so those two must stay declared ahead of them. Name and
// point are copied because the target may vanish on the way, and messages still need them.
class Drive {
public:
    Drive(ScenarioRunner& r, const RoadGraph& graph, engine::Handle<engine::SceneObject> target, float limit)
        : r_(r), graph_(graph), target_(std::move(target)), limit_(limit), car_(findPlayer(r)), follower_(tuningFor(car_)),
          zone_(isZone(*target_)), name_(target_->name()), targetPoint_(flat(target_->transform().position())) {}

    void run() {
        plan();
        // Being reached is tested first: a target that has gone ends the loop here, before the
        // checks below use its handle.
        while (!reached(target_, car_)) {
            if (elapsed_ >= limit_) fail("not reached");
            if (!target_->activeInHierarchy()) fail("switched off before the car got there");
            step(nextAxes());
            // Throws directly instead of through fail, which reads the car's pose for its message.
            if (!car_.object || !car_.object->activeInHierarchy()) {
                release();
                throw ScenarioFailure("drive-to: the player's car is gone");
            }
        }
        if (zone_) stopInside();
        release();
        r_.print(fmt::format("drive-to {}: reached in {:.1f} s, {:.0f} m driven", name_, elapsed_, driven_));
    }

private:
    // Starts from the car's present place and heading, but aims at the point the target had when
    // the command began.
    void plan() {
        const CarPose p = car_.pose();
        Route route = graph_.plan(p.position, p.forward, targetPoint_);
        if (route.points.size() < 2) fail("no street leads there");
        follower_.setRoute(std::move(route));
    }

    Axes nextAxes() {
        const CarPose p = car_.pose();
        // The follower is not consulted while backing off. The car ends up somewhere else, so the
        // last reversing frame plans a fresh route.
        if (reversing_ > 0) {
            reversing_ -= Session::kFrameTime;
            if (reversing_ <= 0) plan();
            return {-lastSteer_, -1.0f};
        }
        Axes a = follower_.drive(p);
        // Coming to the route's end without the target being reached also calls for a new route.
        // The axes are then worked out again, as the first pair belonged to the old one.
        if (follower_.distanceFromRoute() > kOffRoute || follower_.atEnd()) {
            plan();
            a = follower_.drive(p);
        }
        watchForStuck(p, a);
        lastSteer_ = a.horizontal;
        return a;
    }

    // Pinned against something: back off with the wheels turned the other way, then plan again.
    void watchForStuck(const CarPose& p, const Axes& a) {
        // Only time spent on the throttle while nearly still adds up; one frame of coasting,
        // braking or moving resets it. After six recoveries, the next time the car is stuck ends
        // the command.
        stuck_ = (a.vertical > 0 && std::abs(p.speed) < kStoppedSpeed) ? stuck_ + Session::kFrameTime : 0.0f;
        if (stuck_ < kStuckSeconds) return;
        if (recoveries_ == kMaxRecoveries) fail("stuck");
        ++recoveries_;
        stuck_ = 0;
        reversing_ = kReverseSeconds;
    }

    void stopInside() {
        // Stopping has its own 10 seconds, apart from the command's limit.
        const float until = elapsed_ + 10.0f;
        while (std::abs(car_.pose().speed) > kStoppedSpeed && elapsed_ < until) step({0.0f, car_.pose().speed > 0 ? -1.0f : 0.0f});
        // Lets go of the brake for one frame before the position is judged.
        step({0.0f, 0.0f});
        if (!inside(*target_, car_.object->transform().position())) fail("ran through it without stopping inside");
    }

    // The axes must be set before the frame that is to read them. All simulated time passes
    // through here, which keeps elapsed_ and driven_ in step with the session.
    void step(Axes a) {
        const glm::vec2 before = car_.pose().position;
        r_.world().input().setAxis("Horizontal", a.horizontal);
        r_.world().input().setAxis("Vertical", a.vertical);
        r_.session().frame();
        elapsed_ += Session::kFrameTime;
        driven_ += glm::distance(before, car_.pose().position);
    }

    // Axis values would otherwise stay set and keep driving the car after the command, so both
    // success and failure come through here.
    void release() {
        r_.world().input().setAxis("Horizontal", 0.0f);
        r_.world().input().setAxis("Vertical", 0.0f);
    }

    [[noreturn]] void fail(const char* why) {
        release();
        const glm::vec2 at = car_.pose().position;
        throw ScenarioFailure(fmt::format("drive-to {}: {} after {:.1f} s; the car is at ({:.0f}, {:.0f}), {:.0f} m from it, "
                                          "after {} recoveries",
                                          name_, why, elapsed_, at.x, at.y, glm::distance(at, targetPoint_), recoveries_));
    }

    ScenarioRunner& r_;
    const RoadGraph& graph_;
    engine::Handle<engine::SceneObject> target_;
    float limit_;
    PlayerCar car_;
    RouteFollower follower_;
    bool zone_;
    std::string name_;
    glm::vec2 targetPoint_;
    float elapsed_ = 0, driven_ = 0, stuck_ = 0, reversing_ = 0, lastSteer_ = 0;
    int recoveries_ = 0;
};

// The graph is kept until a command runs in another scene. The returned reference points into the
// cache, so it holds only until the next reload.
const RoadGraph& graphFor(ScenarioRunner& r, std::optional<RoadGraph>& cache) {
    const std::string& scene = r.world().scenes().activeName();
    if (cache && cache->scene == scene) return *cache;
    const std::filesystem::path folder = r.session().contentDir() / "scenes";
    try {
        cache = RoadGraph::forScene(folder, scene);
    } catch (const RoadGraphError& e) {
        throw ScenarioFailure(std::string("drive-to: ") + e.what());
    }
    if (!cache)
        throw ScenarioFailure(fmt::format("drive-to: no road graph for the scene '{}' (a *_roads.json in {} naming it)", scene,
                                          folder.generic_string()));
    return *cache;
}

} // namespace

void addAutopilotCommands(ScenarioRunner& runner) {
    // Shared ownership keeps the cache alive after this function returns and lets successive
    // drive-to lines reuse it.
    auto cache = std::make_shared<std::optional<RoadGraph>>();
    runner.addCommand("drive-to", 1, 2, "drive-to OBJECT [SECONDS]", [cache](ScenarioRunner& r, const ScenarioLine& l) {
        // words[0] is the command itself, so three words mean that a limit was given.
        const float limit = l.words.size() == 3 ? ScenarioRunner::toFloat(l.words[2], "the time limit") : kDefaultLimitSeconds;
        if (limit <= 0) throw ScenarioMalformed("the time limit of drive-to is above 0");
        engine::SceneObject& target = r.object(l.words[1]);
        if (!target.activeInHierarchy()) throw ScenarioFailure(fmt::format("drive-to: '{}' is not active", target.path()));
        const RoadGraph& graph = graphFor(r, *cache);
        Drive(r, graph, engine::Handle<engine::SceneObject>(&target), limit).run();
    });
}

} // namespace app
