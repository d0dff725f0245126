#include "harness/keyboard_player.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fmt/format.h>
#include <limits>
#include <random>

#include "app/session.h"
#include "backends/window/touch_axes.h"
#include "car/CarUserControl.h"
#include "hud/RouteGuide.h"
#include "missions/mission_controller.h"
#include "navigation/street_maps.h"
#include "physics/drive_controller.h"
#include "physics/physics_system.h"
#include "platform/ads/test_ad_network.h"
#include "platform/memory_store.h"
#include "state/save_keys.h"

namespace app {

// ---------------------------------------------------------------- the hands and eyes

namespace {

constexpr float kSteerBand = 0.06f; // of full lock: how far off the turn may be before a key goes down
constexpr float kStuckAfter = 1.5f; // seconds pressing on without moving
constexpr float kBackOffFor = 1.5f; // seconds reversing out of it
constexpr float kStoodStill = 0.3f; // m/s
constexpr float kWheelBase = 2.6f;
constexpr float kMaxSteerDegrees = 30.0f;
constexpr float kKeepBack = 7.0f;    // metres short of what is in front
constexpr float kBrakingSeen = 3.5f; // m/s² the player slows at for what it sees ahead

float headingOf(glm::vec2 forward) { return std::atan2(forward.x, forward.y); }

float wrapped(float radians) {
    while (radians > glm::pi<float>()) radians -= glm::two_pi<float>();
    while (radians < -glm::pi<float>()) radians += glm::two_pi<float>();
    return radians;
}

} // namespace

KeyboardDriver::KeyboardDriver(float reactionSeconds, std::uint32_t seed) : reaction_(reactionSeconds) {
    // People differ a little in how fast they like to go.
    std::mt19937 person(seed);
    pace_ = std::uniform_real_distribution<float>(0.9f, 1.0f)(person);
}

void KeyboardDriver::see(const Sight& now) {
    sights_.push_back(now);
    while (sights_.size() > 2 && sights_[1].time <= now.time - reaction_) sights_.pop_front();
}

const Sight* KeyboardDriver::seen() const {
    if (sights_.empty() || sights_.front().time > sights_.back().time - reaction_) return nullptr;
    return &sights_.front();
}

bool KeyboardDriver::stopped() const {
    const Sight* s = seen();
    return s && s->speed < kStoodStill;
}

HeldKeys KeyboardDriver::keys() {
    HeldKeys k;
    const Sight* s = seen();
    if (!s) return k;
    dt_ = lastTime_ < 0 ? 0.0f : s->time - lastTime_;
    const float dt = dt_;
    // How fast the picture swings: the car's turn rate, as the eye smooths it.
    const float heading = headingOf(s->forward);
    if (dt > 0) yawRate_ += (wrapped(heading - lastHeading_) / dt - yawRate_) * std::min(1.0f, dt / 0.1f);
    lastHeading_ = heading;
    lastTime_ = s->time;
    if (backingOff_ > 0) {
        backingOff_ -= dt;
        k.backward = true;
        (backOffLeft_ ? k.left : k.right) = true;
        return k;
    }
    if (stopping_) {
        k.backward = s->speed > kStoodStill;
        return k;
    }
    if (s->route.points.size() < 2) return k;
    follower_.setRoute(s->route);
    steer(*s, k);
    pedals(*s, k);
    watchForStuck(*s, k);
    return k;
}

void KeyboardDriver::steer(const Sight& s, HeldKeys& k) {
    // What was seen is a reaction time old: the player steers for where the car will be by now.
    const float ahead = headingOf(s.forward) + yawRate_ * reaction_;
    const glm::vec2 nose{std::sin(ahead), std::cos(ahead)};
    CarPose pose{s.position + (s.forward + nose) * 0.5f * s.speed * reaction_, nose, s.speed};
    const float needed = follower_.drive(pose).horizontal;
    // The turn the car makes now, as a share of full lock (what the player feels of the wheel).
    const float curvature = s.speed > 1.0f ? yawRate_ / s.speed : 0.0f;
    const float felt = s.speed > 1.0f ? std::atan(curvature * kWheelBase) / glm::radians(kMaxSteerDegrees) : 0.0f;
    const float off = needed - felt;
    lastNeeded_ = needed;
    if (off > kSteerBand) k.right = true;
    if (off < -kSteerBand) k.left = true;
}

void KeyboardDriver::pedals(const Sight& s, HeldKeys& k) {
    // Something in front: slow so as to stop a car's length short of it.
    const float room = std::max(0.0f, s.clearAhead - kKeepBack);
    const float allowed = std::min(follower_.allowedSpeed() * pace_, std::sqrt(2.0f * kBrakingSeen * room));
    if (s.speed < allowed - 0.5f) k.forward = true;
    else if (s.speed > allowed + 1.5f) k.backward = true; // rolling forward, the back key brakes
}

void KeyboardDriver::watchForStuck(const Sight& s, HeldKeys& k) {
    stuck_ = k.forward && s.speed < kStoodStill ? stuck_ + dt_ : 0.0f;
    if (stuck_ < kStuckAfter) return;
    stuck_ = 0;
    backingOff_ = kBackOffFor;
    // Reversing with the wheel turned against the way ahead swings the nose toward it.
    backOffLeft_ = lastNeeded_ > 0;
}

// ---------------------------------------------------------------- reading the map without a route

navigation::Route greedyRoute(const navigation::RoadGraph& g, glm::vec2 from, glm::vec2 heading, glm::vec2 target) {
    navigation::Route route;
    if (g.edges.empty()) return route;
    auto node = [&](int n) { return g.nodes[static_cast<std::size_t>(n)]; };
    const navigation::RoadGraph::Spot start = g.nearest(from, heading), goal = g.nearest(target);
    const navigation::RoadEdge& first = g.edges[static_cast<std::size_t>(start.edge)];
    const bool along = glm::dot(node(first.to) - node(first.from), heading) >= 0;
    std::vector<glm::vec2> points{start.point};
    std::vector<float> speeds;
    if (start.edge == goal.edge && (goal.along >= start.along) == along) {
        points.push_back(goal.point);
        speeds.push_back(first.speed);
    } else {
        int at = along ? first.to : first.from, came = along ? first.from : first.to;
        float speed = first.speed;
        std::vector<int> visits(g.nodes.size(), 0);
        for (std::size_t steps = 0; steps < g.nodes.size() * 2; ++steps) {
            points.push_back(node(at));
            speeds.push_back(speed);
            ++visits[static_cast<std::size_t>(at)];
            const navigation::RoadEdge& ge = g.edges[static_cast<std::size_t>(goal.edge)];
            if ((at == ge.from && came != ge.to) || (at == ge.to && came != ge.from)) {
                points.push_back(goal.point);
                speeds.push_back(ge.speed);
                break;
            }
            // The street out of here that points most nearly at the target; one taken before
            // counts against it, so the player does not circle a block for ever.
            const glm::vec2 toTarget = glm::normalize(target - node(at));
            int next = -1;
            float best = -std::numeric_limits<float>::max(), nextSpeed = speed;
            for (const navigation::RoadEdge& e : g.edges) {
                const int other = e.from == at ? e.to : e.to == at ? e.from : -1;
                if (other < 0 || other == came) continue;
                const float score = glm::dot(glm::normalize(node(other) - node(at)), toTarget) -
                                    2.0f * static_cast<float>(visits[static_cast<std::size_t>(other)]);
                if (score > best) {
                    best = score;
                    next = other;
                    nextSpeed = e.speed;
                }
            }
            if (next < 0) return {};
            came = at;
            at = next;
            speed = nextSpeed;
        }
    }
    if (points.size() < 2) return {};
    route.points = navigation::keepRight(points, g.laneOffset);
    route.speeds = speeds;
    return route;
}

// ---------------------------------------------------------------- a whole try at mission 0

namespace {

constexpr float kInsideZone = 4.5f; // metres from a zone's middle: inside its 11 m ring
constexpr float kOffGreedyRoute = 15.0f;
constexpr float kLookAhead = 40.0f;
// Everything but the zones (9), the minimap's marks (10) and the driving view's arrow (11).
constexpr engine::LayerMask kSolidThings{~((1u << 9) | (1u << 10) | (1u << 11))};

glm::vec2 flat(const glm::vec3& v) { return {v.x, v.z}; }

// The readout shows the speed times 1.5 followed by "KM".
float readoutSpeed(const std::string& text) {
    int shown = 0;
    std::from_chars(text.data(), text.data() + text.size(), shown);
    return static_cast<float>(shown) / CarUserControl::kReadoutFactor / physics::DriveController::kMphPerMetrePerSecond;
}

// The keys as the game took them before the ramp was slowed and the lock made to fall with
// speed: a quicker ramp, and the axis not marked as the keys', so the car gives it full lock.
void feedTodaysKeys(platform::TouchAxes& axes, engine::Input& input, float dt) {
    axes.update(dt, input);
    input.setAxis(engine::kHorizontalAxis, axes.value().x);
    input.setAxis(engine::kVerticalAxis, axes.value().y);
}

class MissionZeroTry {
public:
    MissionZeroTry(const std::filesystem::path& contentDir, const KeyboardTrial& trial)
        : trial_(trial), session_(contentDir), driver_(trial.reactionSeconds, trial.seed),
          streets_(contentDir / "scenes") {
        engine::World& w = session_.world();
        w.log().setEcho(false);
        session_.readContent();
        session_.setStore(std::make_unique<platform::MemoryStore>());
        w.random().seed(trial.seed); // the traffic differs from run to run
        session_.loadNow(session_.sceneEntry((contentDir / "scenes" / "city.json").string()));
        if (trial.kind == KeyboardTrial::Kind::Unguided) axes_.setRamp({3.0f, 6.0f});
    }

    KeyboardTrialResult play() {
        for (int i = 0; i < 5; ++i) session_.frame();
        if (!findTheGame()) return result_;
        while (time_ < trial_.giveUpAfter && !over_) step();
        if (!over_) result_.outcome = fmt::format("gave up after {:.0f} s", time_);
        return result_;
    }

private:
    bool findTheGame() {
        engine::World& w = session_.world();
        car_ = w.findWithTag("Player");
        engine::SceneObject* zone = w.findIncludingInactive("Zona0");
        zone_ = zone ? zone->getComponent<MissionController>() : engine::Handle<MissionController>{};
        guide_ = w.findObjectOfType<RouteGuide>();
        if (car_) readout_ = car_->getComponent<CarUserControl>();
        if (!car_ || !zone_ || !readout_ || !readout_->texto || !guide_) {
            result_.outcome = "the city lacks the car, its readout, Zona0 or the route guide";
            return false;
        }
        return true;
    }

    void step() {
        const float dt = Session::kFrameTime;
        closeAnyAd();
        Sight s;
        s.time = time_;
        s.position = flat(car_->transform().position());
        s.forward = glm::normalize(flat(car_->transform().forward()));
        s.speed = readoutSpeed(readout_->texto->text);
        s.route = trial_.kind == KeyboardTrial::Kind::Guided ? guide_->route() : mapReading(s);
        s.clearAhead = clearAhead();
        driver_.see(s);
        followTheMission(s);
        const HeldKeys k = driver_.keys();
        axes_.setKeys({float(k.right) - float(k.left), float(k.forward) - float(k.backward)});
        if (trial_.kind == KeyboardTrial::Kind::Guided) axes_.update(dt, session_.world().input());
        else feedTodaysKeys(axes_, session_.world().input(), dt);
        session_.frame();
        time_ += dt;
        watchTheClock();
    }

    // What the driving view shows ahead: the nearest car or wall straight in front, or a little to
    // either side of the nose.
    float clearAhead() {
        auto* physics = session_.world().findService<physics::PhysicsSystem>();
        if (!physics) return 1e9f;
        const engine::Transform& t = car_->transform();
        const glm::vec3 eye = t.position() + glm::vec3(0, 0.8f, 0);
        float nearest = 1e9f;
        for (float side : {-0.06f, 0.0f, 0.06f}) {
            const glm::vec3 look = glm::normalize(t.forward() + t.right() * side);
            // Trigger volumes (sensors, speed zones) are not seen: look on through them.
            float from = 0;
            for (int through = 0; through < 6 && from < kLookAhead; ++through) {
                auto hit = physics->raycast(eye + look * from, look, kLookAhead - from, kSolidThings);
                if (!hit) break;
                if (!hit->collider->isTrigger) {
                    nearest = std::min(nearest, from + hit->distance);
                    break;
                }
                from += hit->distance + 0.05f;
            }
        }
        return nearest;
    }

    void closeAnyAd() {
        if (!session_.adShowing()) return;
        if (auto* ads = dynamic_cast<platform::TestAdNetwork*>(session_.world().findService<platform::AdsSdk>()))
            ads->closeShown();
    }

    // Without the route: the streets the minimap shows and where the target lies.
    navigation::Route mapReading(const Sight& s) {
        const navigation::RoadGraph* streets = streets_.forScene(session_.world().scenes().activeName());
        auto target = currentTarget();
        if (!streets || !target) return {};
        const bool newTarget = target != greedyTarget_;
        const bool strayed =
            greedy_.points.size() < 2 || navigation::placeOnRoute(greedy_, s.position).distance > kOffGreedyRoute;
        if (newTarget || strayed) {
            greedyTarget_ = target;
            greedy_ = greedyRoute(*streets, s.position, s.forward, flat(target->transform().position()));
        }
        navigation::Route ahead = greedy_;
        if (ahead.points.size() >= 2) {
            const navigation::RoutePlace here = navigation::placeOnRoute(ahead, s.position);
            ahead.points.erase(ahead.points.begin(), ahead.points.begin() + static_cast<long>(here.stretch));
            ahead.speeds.erase(ahead.speeds.begin(), ahead.speeds.begin() + static_cast<long>(here.stretch));
            ahead.points.front() = here.point;
        }
        return ahead;
    }

    // The running objective (its arrow shows over the car), or the zone the player makes for.
    engine::Handle<engine::SceneObject> currentTarget() {
        engine::World& w = session_.world();
        if (auto objective = w.findWithTag("ObjetivoMision")) return objective;
        return zone_->object().activeInHierarchy() ? engine::Handle<engine::SceneObject>(&zone_->object())
                                                   : engine::Handle<engine::SceneObject>{};
    }

    void followTheMission(const Sight& s) {
        if (accepted_) return;
        const bool inZone = glm::distance(s.position, flat(zone_->object().transform().position())) < kInsideZone;
        driver_.stopHere(inZone);
        if (!inZone || !driver_.stopped()) {
            sawAccept_ = -1;
            return;
        }
        // The Accept button shows; the player takes a moment to press it.
        if (!zone_->Boton || !zone_->Boton->clickable()) return;
        if (sawAccept_ < 0) sawAccept_ = time_;
        if (time_ - sawAccept_ < trial_.reactionSeconds) return;
        zone_->Boton->click();
        accepted_ = zone_->misionaceptada;
        if (accepted_) {
            result_.secondsToZone = time_;
            driver_.stopHere(false);
        }
    }

    void watchTheClock() {
        if (!accepted_) return;
        if (session_.world().prefs().readInt(state::missionKey(0)) == 1) {
            over_ = true;
            result_.won = true;
            result_.secondsLeft = zone_->cuentatras;
            result_.outcome = fmt::format("won with {:.1f} s left", zone_->cuentatras);
        } else if (!zone_->misionaceptada) {
            over_ = true;
            const glm::vec2 at = flat(car_->transform().position());
            result_.outcome = fmt::format("out of time at ({:.0f}, {:.0f})", at.x, at.y);
        }
    }

    KeyboardTrial trial_;
    Session session_;
    KeyboardDriver driver_;
    navigation::StreetMaps streets_;
    platform::TouchAxes axes_;
    engine::Handle<engine::SceneObject> car_, greedyTarget_;
    engine::Handle<MissionController> zone_;
    engine::Handle<RouteGuide> guide_;
    engine::Handle<CarUserControl> readout_;
    navigation::Route greedy_;
    KeyboardTrialResult result_;
    float time_ = 0, sawAccept_ = -1;
    bool accepted_ = false, over_ = false;
};

} // namespace

KeyboardTrialResult playMissionZeroWithKeys(const std::filesystem::path& contentDir, const KeyboardTrial& trial) {
    return MissionZeroTry(contentDir, trial).play();
}

} // namespace app
