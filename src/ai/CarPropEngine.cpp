/*
 * Drives an AI car around a loop of waypoints. Each physics step casts rays ahead, picks a
 * steering target (away from an obstacle, otherwise toward the waypoint), sets motor and brake
 * torque, moves on to the next waypoint when close, and eases the front wheels toward the target.
 * Trigger callbacks change the top speed by zone and start the timed routines that reverse off a
 * barrier or put a stuck car back on its path. Steps and routines share plain fields such as
 * isBraking, avoiding, maxSteerAngle and awaitingRespawn, so the order of the calls in physicsTick
 * matters.
 */
#include "ai/CarPropEngine.h"

#include "state/save_keys.h"

#include <algorithm>
#include <glm/gtc/quaternion.hpp>

#include "ai/GeneralRotation.h"
#include "ai/MaxSpeedLimiter.h"
#include "ai/waypoints.h"
#include "physics/physics.h"
#include "render/render.h"

namespace {

// BeginReverseDriving adds this and the next value when a reversal starts, and DriveInverse
// subtracts the same two when it ends, so both places must use the same constants.
constexpr float kReverseSteerRaise = 20.0f;
constexpr float kReverseTurnSpeedRaise = 2.0f;
constexpr float kOffCircuitDrag = 0.3f;
// Shared limit: at or below it the sensors never ask for the brakes, and below it the car counts
// as stuck for respawning.
constexpr float kSlowSpeed = 10.0f;
constexpr float kSaveSpeed = 40.0f;
constexpr float kSteerLimitSpeed = 35.0f;
constexpr float kStoppedSpeed = 2.0f;
constexpr float kWheelSpin = 15.0f;
constexpr float kSavePeriod = 4.0f;
constexpr float kLowSpeedPatience = 4.0f;
constexpr float kRespawnRetry = 5.0f;
constexpr float kBlinkStep = 0.1f;
// An odd count, so the last toggle leaves the car hidden and BeginBlinking has to show it again
// afterwards.
constexpr int kBlinkToggles = 11;
const glm::vec4 kSensorLineColour{1.0f, 0.2f, 0.2f, 1.0f};

enum class Seen { Nothing, Circuit, Terrain, Obstacle };

struct SensorHit {
    Seen seen = Seen::Nothing;
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
};

// Whatever carries neither tag counts as an obstacle, other cars included.
Seen classify(const engine::Collider& c) {
    if (c.object().compareTag("Circuit")) return Seen::Circuit;
    if (c.object().compareTag("Terrain")) return Seen::Terrain;
    return Seen::Obstacle;
}

// Depth first, the object itself before its children. An inactive child is skipped with its whole
// subtree, so blinking never touches renderers under it.
void collectActiveParts(engine::SceneObject& o, std::vector<engine::Handle<engine::SceneObject>>& out) {
    out.push_back(o.handle());
    for (engine::SceneObject* child : o.children())
        if (child->activeInHierarchy() && !child->destroyed()) collectActiveParts(*child, out);
}

void setRendererOn(engine::SceneObject& o, bool on) {
    if (auto renderer = o.getComponent<render::MeshRenderer>()) renderer->setEnabled(on);
}

} // namespace

// ---- engine calls

void CarPropEngine::start() {
    thisScene = scenes().activeName();
    if (world().hasPrefs()) maxSpeed += prefs().readFloat(state::kDifficultyIncrease);
    // Inverted once here, so the layers set in the field are the ones the sensor rays ignore. A
    // second run of this line would turn the mask back.
    layerMask.bits = ~layerMask.bits;
    currentPosition = transform().position();
    startRoutine(BeginBlinking());
    if (auto body = object().getComponent<physics::RigidBody>()) {
        body->setCenterOfMass(centerOfMass);
        originalDrag = body->drag;
    }
    // Taken after the difficulty increase was added, so every later return to the original top
    // speed keeps that increase.
    originalMaxSpeed = maxSpeed;
    originalSteerAngle = maxSteerAngle;
    nodes.clear();
    if (path) collectWaypoints(*path, nodes);
    if (!inMainMenu()) startRoutine(ActivateRespawn());
    rotacionInicio = transform().rotation();
}

// Sensors comes first because ApplySteer needs avoiding and the drive step needs isBraking. The
// wheels are turned after every step that may replace targetSteerAngle. Mio runs even with the
// controls off.
void CarPropEngine::physicsTick() {
    if (controlsEnabled) {
        Sensors();
        ApplySteer();
        if (isDrivingBackwards) DriveInverse();
        else Drive();
        CheckWaypointDistance();
        Braking();
        LerpToSteerAngle();
        WatchRespawnAndSave();
    } else {
        setWheelSpin(0.0f);
    }
    Mio();
}

void CarPropEngine::triggerEnter(engine::Collider& other) {
    engine::SceneObject& o = other.object();
    // hasCollided stays set until DriveInverse finishes the reversal, so touching more barriers
    // meanwhile does not restart the timers.
    if (o.compareTag("CircuitBarrier") && !hasCollided) {
        reverseTimer = 1.0f;
        hasCollided = true;
        reverseDriving = 2.2f;
        log().info("Contra la barrera");
        startRoutine(BeginReverseDriving());
    }
    if (o.compareTag("Circuit") && circuitOut) {
        circuitOut = false;
        maxSpeed = originalMaxSpeed * 3.0f;
        if (auto body = object().getComponent<physics::RigidBody>()) body->drag = originalDrag;
    }
    if (o.compareTag("BrakeZone") && !circuitOut) {
        // The zone's limit replaces the top speed until triggerExit restores the original one.
        if (auto limiter = o.getComponent<MaxSpeedLimiter>()) maxSpeed = limiter->maxSpeedLimit;
        else
            log().warning("speed zone '" + o.path() + "' has no MaxSpeedLimiter: top speed of '" + object().path() +
                          "' left unchanged");
    }
}

void CarPropEngine::triggerExit(engine::Collider& other) {
    engine::SceneObject& o = other.object();
    if (o.compareTag("Circuit")) {
        circuitOut = true;
        maxSpeed /= 3.0f;
        if (auto body = object().getComponent<physics::RigidBody>()) body->drag = kOffCircuitDrag;
    }
    // Off the circuit the reduced top speed must stay, so leaving a speed zone there restores
    // nothing.
    if (o.compareTag("BrakeZone") && !circuitOut) maxSpeed = originalMaxSpeed;
}

void CarPropEngine::triggerStay(engine::Collider& other) {
    const engine::SceneObject& o = other.object();
    const bool stuckAgainst =
        (o.compareTag("Terrain") && circuitOut) || o.compareTag("Enemy") || o.compareTag("Player");
    // Contact is reported again while it lasts; the flag lets only the first report start a
    // respawn routine.
    if (stuckAgainst && !awaitingRespawn && !inMainMenu()) {
        awaitingRespawn = true;
        startRoutine(BeginRespawn());
    }
}

// ---- the physics-tick steps

// One call of the sensors: the car's axes, the two origins and the ray casts.
struct CarPropEngine::SensorPass {
    CarPropEngine& car;
    physics::PhysicsSystem* system;
    glm::vec3 forward, up, rightOrigin, leftOrigin;
    float avoidMultiplier = 0.0f; // the fraction of the steering limit to swerve by; left is negative

    struct Ray {
        glm::vec3 direction;
        float length;
        bool brakes;     // whether a near obstacle on this ray asks for the brakes
        float leftShare; // what an obstacle seen by this ray adds on the left side
    };

    explicit SensorPass(CarPropEngine& c) : car(c), system(c.world().findService<physics::PhysicsSystem>()) {
        const engine::Transform& t = c.transform();
        forward = t.forward();
        up = t.up();
        const glm::vec3 start = t.position() + forward * c.frontSensorPosition.z + up * c.frontSensorPosition.y;
        rightOrigin = start + t.right() * c.frontSideSensorPosition;
        // Stepping back twice the side offset from the right origin mirrors it: with an offset of
        // 0.5 the origins lie 0.5 to either side of the centre line.
        leftOrigin = rightOrigin - t.right() * c.frontSideSensorPosition * 2.0f;
    }

    glm::vec3 turned(float degrees) const { return glm::angleAxis(glm::radians(degrees), up) * forward; }

    SensorHit cast(const glm::vec3& origin, const glm::vec3& direction, float length) const {
        SensorHit result;
        // Without a physics system every ray reports Nothing, so the car simply follows its
        // waypoints.
        if (!system) return result;
        auto hit = system->raycast(origin, direction, length, car.layerMask);
        if (!hit || !hit->collider) return result;
        return {classify(*hit->collider), hit->point, hit->normal};
    }

    // Asks for the brakes only when the obstacle is within a third of the sensor length: with a
    // length of 9, one at 2.9 brakes the car and one at 3.1 does not. A reversing car is exempt,
    // since the rays look forward.
    void brakeTest(const glm::vec3& origin, const glm::vec3& point) const {
        if (!car.isDrivingBackwards && car.currentSpeed > kSlowSpeed &&
            glm::distance(origin, point) < car.sensorLength / 3.0f)
            car.isBraking = true;
    }

    void obstacle(const glm::vec3& origin, const glm::vec3& point) const {
        car.debugDraw().line(origin, point, kSensorLineColour);
        car.avoiding = true;
    }

    // Casts the side's rays in turn until one hits something; that one decides the side.
    template <class Decide>
    void side(const glm::vec3& origin, const Ray (&rays)[3], Decide decide) {
        for (const Ray& ray : rays) {
            const SensorHit hit = cast(origin, ray.direction, ray.length);
            // A hit on the circuit is not Nothing: it ends this side's search, and neither side's
            // decision reacts to it.
            if (hit.seen == Seen::Nothing) continue;
            decide(ray, hit);
            return;
        }
    }

    void rightSide() {
        const float length = car.sensorLength, angle = car.frontSensorAngle;
        // Straight ahead, slightly outward, then far outward but short. With an angle of 15 and a
        // length of 12 the rays point at 0, 15 and 75 degrees, the last reaching only 3.
        const Ray rays[3] = {{forward, length, true, 0.0f},
                             {turned(angle), length, true, 0.0f},
                             {turned(5.0f * angle), 0.25f * length, false, 0.0f}};
        side(rightOrigin, rays, [&](const Ray& ray, const SensorHit& hit) {
            if (hit.seen == Seen::Terrain) {
                car.avoiding = false;
                avoidMultiplier = 0.0f;
            } else if (hit.seen == Seen::Obstacle) {
                obstacle(rightOrigin, hit.point);
                avoidMultiplier = -0.2f;
                if (ray.brakes) brakeTest(rightOrigin, hit.point);
            }
        });
    }

    void leftSide() {
        const float length = car.sensorLength, angle = car.frontSensorAngle;
        const Ray rays[3] = {{forward, length, true, 0.2f},
                             {turned(-angle), length, true, 0.2f},
                             {turned(-5.0f * angle), 0.25f * length, false, 0.25f}};
        side(leftOrigin, rays, [&](const Ray& ray, const SensorHit& hit) {
            if (hit.seen == Seen::Terrain) {
                car.avoiding = false;
            } else if (hit.seen == Seen::Obstacle) {
                obstacle(leftOrigin, hit.point);
                // Added to what the right side left behind, so obstacles on both sides cancel out:
                // -0.2 + 0.2 gives 0 and the car holds straight. With the left side alone blocked
                // the result is 0.2, a swerve to the right.
                avoidMultiplier += ray.leftShare;
                if (ray.brakes) brakeTest(leftOrigin, hit.point);
            }
        });
    }

    // The last straight ray looks from the left origin again and has the final word; false when
    // terrain ends the pass without a steering target.
    bool lastRay() {
        const SensorHit last = cast(leftOrigin, forward, car.sensorLength);
        if (last.seen == Seen::Terrain) {
            car.avoiding = false;
            return false;
        }
        if (last.seen == Seen::Obstacle) {
            obstacle(leftOrigin, last.point);
            // Replaces the sum from the two sides with half the steering limit; with a limit of 40
            // the target becomes 20 degrees one way or the other, by the sign of the surface
            // normal's x.
            avoidMultiplier = last.normal.x < 0.0f ? -0.5f : 0.5f;
            brakeTest(leftOrigin, last.point);
        }
        return true;
    }
};

void CarPropEngine::Sensors() {
    SensorPass pass(*this);
    // The rays only ever raise isBraking, so without this reset one near obstacle would keep the
    // car braking for good.
    isBraking = false;
    avoiding = false;
    pass.rightSide();
    pass.leftSide();
    // Terrain has cleared avoiding by now, so ApplySteer takes over and aims at the waypoint.
    if (!pass.lastRay()) return;
    if (avoiding) targetSteerAngle = pass.avoidMultiplier * maxSteerAngle;
}

void CarPropEngine::ApplySteer() {
    if (avoiding) return;
    engine::SceneObject* target = targetWaypoint();
    if (!target) return; // an empty path gives no steering target
    const glm::vec3 local = transform().inverseTransformPoint(target->transform().position());
    const float distance = glm::length(local);
    // Standing exactly on the waypoint there is no direction to it: hold the wheels straight.
    targetSteerAngle = distance > 0.0f ? local.x / distance * maxSteerAngle : 0.0f;
}

void CarPropEngine::Drive() {
    setWheelSpin(-kWheelSpin);
    // Uses the speed measured in the previous step. The original angle is passed in, not the
    // current limit, so reductions do not build up from step to step.
    if (currentSpeed > kSteerLimitSpeed) maxSteerAngle = steerLimitAtSpeed(maxSpeed, currentSpeed, originalSteerAngle);
    currentSpeed = forwardSpeedFigure(wheelFL->radius, wheelFL->rpm());
    // At top speed or while braking the motor gives nothing and the car rolls on.
    setMotorTorque(currentSpeed < maxSpeed && !isBraking ? maxMotorTorque : 0.0f);
}

void CarPropEngine::DriveInverse() {
    // Once per reversal, not once per physics step: a car stuck against a wall would fill the log.
    if (!reversalAnnounced_) log().info("Vamos allá, marcha atrás");
    reversalAnnounced_ = true;
    setWheelSpin(kWheelSpin);
    currentSpeed = reverseSpeedFigure(wheelFL->radius, wheelFL->rpm());
    if (currentSpeed < maxSpeed && !isBraking) {
        setMotorTorque(-maxMotorTorque);
        // Full lock while backing away, overriding whatever Sensors or ApplySteer chose earlier in
        // this step.
        targetSteerAngle = maxSteerAngle;
    }
    if (reverseDriving > 0.0f) reverseDriving -= time().deltaTime();
    if (reverseDriving <= 0.0f) {
        // Ends the reversal: undoes the steering raises made by BeginReverseDriving and clears
        // hasCollided, so the next barrier can start a new one.
        isDrivingBackwards = false;
        reversalAnnounced_ = false;
        hasCollided = false;
        maxSteerAngle -= kReverseSteerRaise;
        turnSpeed -= kReverseTurnSpeedRaise;
    }
}

void CarPropEngine::CheckWaypointDistance() {
    engine::SceneObject* target = targetWaypoint();
    if (!target) return;
    const float distance = glm::distance(transform().position(), target->transform().position());
    // Written as a negation so that a distance that is not a number also counts as not reached.
    if (!(distance < static_cast<float>(Radius))) return;
    if (currentNode == static_cast<std::int32_t>(nodes.size()) - 1) {
        currentNode = 0;
    } else {
        previousNode = currentNode;
        ++currentNode;
    }
    // Kept for BeginRespawn, which puts the car back at this waypoint facing as it did on reaching
    // it.
    rotacionInicio = transform().rotation();
}

void CarPropEngine::Braking() {
    if (currentSpeed > kStoppedSpeed) {
        float rearBrake = 0.0f;
        if (isBraking) {
            brakeLightsTimer -= time().deltaTime();
            rearBrake = maxBrakeTorque;
        } else {
            brakeLightsTimer = 0.15f;
        }
        wheelRL->brakeTorque = rearBrake;
        wheelRR->brakeTorque = rearBrake;
    } else {
        // The drive step has already set a spin in this physics step; this overrides it so the
        // wheels of a standing car do not turn.
        setWheelSpin(0.0f);
    }
}

void CarPropEngine::LerpToSteerAngle() {
    // Covers a fraction of the remaining angle per step. With a turnSpeed of 5 and steps of 0.02 s
    // it is 0.1, so from 0 toward 30 the wheels go to 3, then 5.7. The clamp prevents overshooting
    // on a long step.
    const float fraction = std::clamp(time().deltaTime() * turnSpeed, 0.0f, 1.0f);
    for (physics::PhysicsWheel* wheel : {wheelFL.operator->(), wheelFR.operator->()})
        wheel->steerAngle += (targetSteerAngle - wheel->steerAngle) * fraction;
}

void CarPropEngine::WatchRespawnAndSave() {
    if (inMainMenu()) return;
    if (currentSpeed < kSlowSpeed && !awaitingRespawn) {
        startRoutine(BeginRespawn());
        awaitingRespawn = true;
    }
    // The timer keeps falling while the car may not save, so it saves as soon as it may.
    savePositionTimer -= time().physicsStep();
    if (savePositionTimer < 0.0f && !circuitOut && currentSpeed > kSaveSpeed) {
        SavePosition();
        savePositionTimer = kSavePeriod;
    }
}

void CarPropEngine::SavePosition() {
    currentPosition = transform().position();
    currentRotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    saveCurrentNode = currentNode;
}

// Measures unbroken time below the slow limit. After more than 4 seconds it clears
// awaitingRespawn, so a car still stuck after a respawn attempt that did nothing can start
// another. One step at normal speed restarts the count.
void CarPropEngine::Mio() {
    if (currentSpeed < kSlowSpeed) {
        mitiempo += time().deltaTime();
        if (mitiempo > kLowSpeedPatience) {
            awaitingRespawn = false;
            mitiempo = 0.0f;
        }
    } else {
        mitiempo = 0.0f;
    }
}

// ---- timed routines

engine::Routine CarPropEngine::BeginReverseDriving() {
    while (reverseTimer > 0.0f) {
        log().info("¿Volvemos?");
        reverseTimer -= time().deltaTime();
        // The timer starts at 1, so the car waits about half a second before backing up. The
        // second test makes the raises happen once, although the loop runs on until the timer
        // reaches 0.
        if (reverseTimer <= 0.5f && !isDrivingBackwards) {
            maxSteerAngle += kReverseSteerRaise;
            turnSpeed += kReverseTurnSpeedRaise;
            log().info("Sí, volvemos");
            isDrivingBackwards = true;
            reversalAnnounced_ = false;
        }
        co_await engine::nextFrame();
    }
}

engine::Routine CarPropEngine::ActivateRespawn() {
    co_await engine::waitRealSeconds(10.0);
    awaitingRespawn = false;
}

engine::Routine CarPropEngine::BeginRespawn() {
    while (respawnTimer > 0.0f) {
        respawnTimer -= time().unscaledDeltaTime();
        co_await engine::nextFrame();
    }
    engine::SceneObject* place = respawnWaypoint();
    // The speed is checked again after the wait: a car that got moving meanwhile stays where it
    // is, and the timer is set for a later attempt.
    if (currentSpeed < kSlowSpeed && respawnTimer < 0.0f && place) {
        transform().setPosition(place->transform().position());
        transform().setRotation(rotacionInicio);
        startRoutine(BeginBlinking());
    } else {
        respawnTimer = kRespawnRetry;
    }
}

// Holds a free set of blink lists for one blinking routine, and hands it back empty (its memory
// kept) when the routine ends or is stopped.
class CarPropEngine::BlinkListsLease {
public:
    explicit BlinkListsLease(std::vector<std::unique_ptr<BlinkLists>>& pool) : lists_(take(pool)) {}
    ~BlinkListsLease() {
        lists_.colliders.clear();
        lists_.parts.clear();
        lists_.inUse = false;
    }
    BlinkListsLease(const BlinkListsLease&) = delete;
    BlinkListsLease& operator=(const BlinkListsLease&) = delete;
    BlinkLists& lists() { return lists_; }

private:
    static BlinkLists& take(std::vector<std::unique_ptr<BlinkLists>>& pool) {
        auto free = std::find_if(pool.begin(), pool.end(), [](const auto& l) { return !l->inUse; });
        // The pool holds pointers, so a lease's reference stays valid when another blinking
        // routine makes the vector grow.
        BlinkLists& lists = free != pool.end() ? **free : *pool.emplace_back(std::make_unique<BlinkLists>());
        lists.inUse = true;
        return lists;
    }
    BlinkLists& lists_;
};

engine::Routine CarPropEngine::BeginBlinking() {
    respawnTimer = kRespawnRetry;
    // Lifts the car over the slow limit only until the drive step next measures the speed from the
    // wheel.
    currentSpeed = 30.0f;
    BlinkListsLease lease(blinkLists_);
    auto& colliders = lease.lists().colliders;
    object().getComponentsInChildren<engine::Collider>(colliders);
    // Colliders that were already off are dropped from the list, or the end of the routine would
    // switch them on.
    std::erase_if(colliders, [](const engine::Handle<engine::Collider>& c) { return !c->isActiveAndEnabled(); });
    for (auto& c : colliders) c->setEnabled(false);
    auto body = object().getComponent<physics::RigidBody>();
    // With its colliders off the body would otherwise fall through the road.
    if (body) body->useGravity = false;
    // The wheels keep rolling while the body is non-solid.
    for (auto* wheel : {&wheelRR, &wheelRL, &wheelFR, &wheelFL})
        if (*wheel) (*wheel)->setEnabled(true);
    auto& parts = lease.lists().parts;
    collectActiveParts(object(), parts);
    co_await engine::waitSeconds(kBlinkStep);

    // Odd steps hide the parts and even ones show them. With the wait before the loop, the car
    // stays non-solid for about 12 * 0.1 = 1.2 seconds.
    for (int k = 1; k <= kBlinkToggles; ++k) {
        for (auto& part : parts)
            if (part) setRendererOn(*part, k % 2 == 0);
        co_await engine::waitSeconds(kBlinkStep);
    }

    for (auto& part : parts)
        if (part) setRendererOn(*part, true);
    // The handles are tested again because a collider may have been destroyed during the waits.
    for (auto& c : colliders)
        if (c) c->setEnabled(true);
    if (body) body->useGravity = true;
    co_await engine::waitRealSeconds(kBlinkStep);
    awaitingRespawn = false;
}

// ---- helpers

engine::SceneObject* CarPropEngine::targetWaypoint() const {
    // Null for an empty path or an index outside it, so callers check before using the result.
    if (currentNode < 0 || currentNode >= static_cast<std::int32_t>(nodes.size())) return nullptr;
    return nodes[static_cast<std::size_t>(currentNode)].get();
}

// The waypoint before the present target, wrapping from the first to the last.
engine::SceneObject* CarPropEngine::respawnWaypoint() const {
    if (nodes.empty()) return nullptr;
    const std::int32_t count = static_cast<std::int32_t>(nodes.size());
    // With 5 waypoints, target 0 gives 4 and target 3 gives 2. With a single waypoint the result
    // is the target itself.
    const std::int32_t index = currentNode == 0 ? count - 1 : currentNode - 1;
    if (index < 0 || index >= count) return nullptr;
    return nodes[static_cast<std::size_t>(index)].get();
}

void CarPropEngine::setWheelSpin(float degreesPerStep) {
    for (auto& wheel : wheels)
        if (wheel)
            if (auto rotation = wheel->getComponent<GeneralRotation>()) rotation->rotationSpeedX = degreesPerStep;
}

void CarPropEngine::setMotorTorque(float torque) {
    // All four wheels must be set; unlike setWheelSpin, nothing here skips an empty one.
    for (auto* wheel : {&wheelFL, &wheelFR, &wheelRL, &wheelRR}) (*wheel)->motorTorque = torque;
}
