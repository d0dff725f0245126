// Drive model: turns move() into wheel torques, steering and brakes once per physics tick.
#include "physics/detail/drive_model.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <glm/gtc/constants.hpp>
#include "engine/time.h"
#include "physics/detail/body.h"
#include "physics/detail/simulation.h"

namespace physics {
namespace {

// Works out what the wheels and the body are told each tick from four driver inputs. move() fixes
// the order: clamp the inputs, pick forward or reverse, shift, update revs and traction, then
// write torques, brakes and air forces. Drive torque runs from throttle or footbrake through the
// torque curve, the gear ratio and the traction share to the driven wheels. gear_, revs_ and
// traction_ carry over between ticks, so a result depends on earlier calls. The constructors
// refuse a bad def, and the later divisions and gear lookups rely on that.
constexpr float metresPerSecondToMph = 2.23693629f;
constexpr float rollingForwardSpeed = 0.2f; // m/s; slower than this counts as stopped
constexpr float tractionStep = 0.1f;        // traction control's change per tick

// std::clamp would pass NaN straight through, so a non-finite input becomes 0, which is neutral
// for all four controls. Infinity also becomes 0, not full scale.
float clampInput(float value, float low, float high) {
    return std::isfinite(value) ? std::clamp(value, low, high) : 0.0f;
}

void requireAbove0(float value, const char* field) {
    // Written as a negated comparison because NaN fails every comparison and is refused here;
    // isfinite then catches positive infinity.
    if (!(value > 0.0f) || !std::isfinite(value))
        throw DefinitionError(std::string("DriveModelDef.") + field + ": must be a finite number above 0, got " +
                              std::to_string(value));
}

void requireAtLeast0(float value, const char* field) {
    if (!(value >= 0.0f) || !std::isfinite(value))
        throw DefinitionError(std::string("DriveModelDef.") + field + ": must be a finite number of at least 0, got " +
                              std::to_string(value));
}

} // namespace

void validate(const DriveModelDef& def) {
    requireAbove0(def.trackWidth, "trackWidth");
    requireAbove0(def.wheelBase, "wheelBase");
    // One check covers both fields: a NaN or infinity in either survives the addition, and
    // opposite infinities sum to NaN.
    if (!std::isfinite(def.axleOffset + def.mountHeight))
        throw DefinitionError("DriveModelDef.axleOffset/mountHeight: is not finite");
    validate(def.wheel);
    requireAtLeast0(def.maxSteerAngle, "maxSteerAngle");
    if (def.maxSteerAngle >= 90.0f) throw DefinitionError("DriveModelDef.maxSteerAngle: must be below 90 degrees");
    requireAtLeast0(def.engineTorque, "engineTorque");
    requireAbove0(def.idleRpm, "idleRpm");
    requireAbove0(def.maxRpm, "maxRpm");
    // The torque curve and the normalised revs divide by maxRpm - idleRpm, so the two must not be
    // equal.
    if (def.maxRpm <= def.idleRpm) throw DefinitionError("DriveModelDef.maxRpm: must be above idleRpm");
    // gear_ starts at 0 and indexes this list directly, so an empty list would be read out of
    // bounds on the first tick.
    if (def.gearRatios.empty()) throw DefinitionError("DriveModelDef.gearRatios: needs at least one gear");
    for (std::size_t i = 0; i < def.gearRatios.size(); ++i)
        requireAbove0(def.gearRatios[i], ("gearRatios[" + std::to_string(i) + "]").c_str());
    requireAbove0(def.finalDrive, "finalDrive");
    requireAbove0(def.reverseRatio, "reverseRatio");
    if (!(def.shiftDownRevs >= 0.0f && def.shiftDownRevs < def.shiftUpRevs && def.shiftUpRevs <= 1.0f))
        throw DefinitionError("DriveModelDef.shiftDownRevs/shiftUpRevs: need 0 <= down < up <= 1");
    requireAbove0(def.topSpeed, "topSpeed");
    requireAbove0(def.reverseTopSpeed, "reverseTopSpeed");
    requireAtLeast0(def.slipLimit, "slipLimit");
    requireAtLeast0(def.brakeTorque, "brakeTorque");
    requireAtLeast0(def.handbrakeTorque, "handbrakeTorque");
    requireAtLeast0(def.airDrag, "airDrag");
    requireAtLeast0(def.downforce, "downforce");
}

// The body owns the wheels made here and wheels_ only points at them, so the model must not
// outlive its body.
DriveModel::DriveModel(Simulation& sim, Body& body, const DriveModelDef& def)
    : body_(body), def_(def), slipLimit_(def.slipLimit), brakeTorque_(def.brakeTorque) {
    validate(def);
    const float x = def.trackWidth * 0.5f;
    const float front = def.axleOffset + def.wheelBase * 0.5f;
    const float rear = def.axleOffset - def.wheelBase * 0.5f;
    // The order matches WheelPosition, and the rest of the class counts on it: 0 and 1 steer, 2
    // and 3 take the handbrake and are always driven. With the default def the mounts sit at x =
    // -0.8 or 0.8 and z = 1.3 or -1.3.
    const std::array<glm::vec3, 4> mounts{glm::vec3(-x, def.mountHeight, front), glm::vec3(x, def.mountHeight, front),
                                          glm::vec3(-x, def.mountHeight, rear), glm::vec3(x, def.mountHeight, rear)};
    for (int i = 0; i < 4; ++i) {
        WheelDef wheel = def.wheel;
        wheel.mountPoint = mounts[i];
        wheels_[i] = &sim.createWheel(body, wheel);
    }
}

DriveModel::DriveModel(Body& body, const std::array<Wheel*, 4>& wheels, const DriveModelDef& def)
    : body_(body), def_(def), wheels_(wheels), slipLimit_(def.slipLimit), brakeTorque_(def.brakeTorque) {
    // The whole def is checked here too, so a bad trackWidth is refused even though the wheels
    // already have their places.
    validate(def);
    for (Wheel* w : wheels_)
        if (!w || &w->body() != &body) throw DefinitionError("DriveModel: needs four wheels on its own body");
}

void DriveModel::setSlipLimit(float slipLimit) {
    if (!(slipLimit >= 0.0f) || !std::isfinite(slipLimit))
        throw DefinitionError("DriveModel::setSlipLimit: must be a finite number of at least 0, got " +
                              std::to_string(slipLimit));
    slipLimit_ = slipLimit;
}

void DriveModel::setBrakeTorque(float torque) {
    if (!(torque >= 0.0f) || !std::isfinite(torque))
        throw DefinitionError("DriveModel::setBrakeTorque: must be a finite number of at least 0, got " +
                              std::to_string(torque));
    brakeTorque_ = torque;
}

// Uses the full velocity, so sideways sliding and falling count as speed; forwardSpeed() is the
// signed value that move() decides with.
float DriveModel::currentSpeed() const { return glm::length(body_.velocity()) * metresPerSecondToMph; }

float DriveModel::forwardSpeed() const { return glm::dot(body_.velocity(), body_.forward()); }

bool DriveModel::isDriven(int wheelIndex) const { return def_.drive == DriveType::AllWheels || wheelIndex >= 2; }

float DriveModel::drivenSpinSpeed() const {
    float sum = 0.0f;
    int count = 0;
    for (int i = 0; i < 4; ++i)
        if (isDriven(i)) {
            sum += wheels_[i]->rpm() * glm::two_pi<float>() / 60.0f;
            ++count;
        }
    // count is at least 2, because the rear wheels are driven in both drive types.
    return sum / static_cast<float>(count);
}

float DriveModel::drivenSlip() const {
    // Takes the worst driven wheel, not the average, so a single spinning wheel is enough to
    // trigger traction control.
    float slip = 0.0f;
    for (int i = 0; i < 4; ++i)
        if (isDriven(i)) slip = std::max(slip, std::abs(wheels_[i]->forwardSlip()));
    return slip;
}

// A broad torque curve, fullest in the middle of the rev range, nothing at the limiter.
float DriveModel::engineTorqueAt(float rpm) const {
    if (rpm >= def_.maxRpm) return 0.0f;
    // n runs from 0 at idle to 1 at the limiter. With the default def the torque is 180 at 900
    // rpm, 240 at 3700 rpm and again close to 180 just below 6500 rpm, where the check above cuts
    // it to 0.
    const float n = std::clamp((rpm - def_.idleRpm) / (def_.maxRpm - def_.idleRpm), 0.0f, 1.0f);
    return def_.engineTorque * (0.75f + 0.25f * std::sin(glm::pi<float>() * n));
}

float DriveModel::gearRatio(int gear) const {
    // Reverse uses a positive ratio as well; the backward direction comes from the negative
    // footbrake in move().
    return (gear < 0 ? def_.reverseRatio : def_.gearRatios[gear]) * def_.finalDrive;
}

// The engine turns with the driven wheels through the gearbox; it never drops below idle.
float DriveModel::engineRpmIn(int gear) const {
    // The absolute value makes wheels turning backwards rev the engine too. In first gear the
    // default ratio is 3.4 * 3.7 = 12.58, so wheels at 300 rpm give 3774 rpm.
    return std::max(def_.idleRpm, std::abs(drivenSpinSpeed()) * gearRatio(gear) * 60.0f / glm::two_pi<float>());
}

void DriveModel::shiftGears(float engineRpm) {
    if (gear_ < 0) return;
    const float revs = (engineRpm - def_.idleRpm) / (def_.maxRpm - def_.idleRpm);
    const int top = static_cast<int>(def_.gearRatios.size()) - 1;
    // Moves one gear at most per tick. With the default def it shifts up above 5940 rpm; going
    // from first to second then drops the engine to about 3844 rpm, or 0.53 revs, well above the
    // 0.35 that would shift straight back down.
    if (revs > def_.shiftUpRevs && gear_ < top) ++gear_;
    else if (revs < def_.shiftDownRevs && gear_ > 0) --gear_;
}

// Cuts drive torque while a driven wheel slips at or above the limit, gives it back otherwise.
void DriveModel::updateTractionControl() {
    // A step of 0.1 takes about ten ticks to go from full torque to none, and as many to come
    // back.
    if (drivenSlip() >= slipLimit_) traction_ = std::max(0.0f, traction_ - tractionStep);
    else traction_ = std::min(1.0f, traction_ + tractionStep);
}

void DriveModel::applyDriveTorque(float wheelTorque) {
    // The total is split evenly, so all-wheel drive gives each wheel half of what a rear wheel
    // gets otherwise. Undriven wheels are set to 0 explicitly.
    const float share = wheelTorque / (def_.drive == DriveType::AllWheels ? 4.0f : 2.0f);
    for (int i = 0; i < 4; ++i) wheels_[i]->setMotorTorque(isDriven(i) ? share : 0.0f);
}

void DriveModel::applyAirForces() {
    const glm::vec3 v = body_.velocity();
    const float speed = glm::length(v);
    // Multiplying v by its own length makes drag grow with the square of speed. At 50 m/s the
    // defaults give 1000 N of drag and 2500 N of downforce.
    body_.addForce(-v * speed * def_.airDrag - body_.up() * speed * speed * def_.downforce);
}

// move() runs once a physics step. The engine never turns slower than the wheels drive it; above
// that it eases toward what the throttle asks of a slipping clutch.
void DriveModel::updateRevs(float wheelRevs, float throttle) {
    constexpr float kStep = engine::Time::kPhysicsStep;
    const float wanted = std::max(wheelRevs, throttle * kClutchSlipRevs);
    // The limited rise and fall apply only to the clutch part. From rest with the wheels held,
    // full throttle reaches 0.55 in about 0.22 s.
    const float eased = wanted > revs_ ? std::min(wanted, revs_ + kRevsRisePerSecond * kStep)
                                       : std::max(wanted, revs_ - kRevsFallPerSecond * kStep);
    // Applied after the easing so that revs follow faster wheels at once: at revs 0.3 with
    // wheelRevs 0.8 the result is 0.8 in the same tick.
    revs_ = std::max(wheelRevs, eased);
}

void DriveModel::move(float steering, float throttle, float footbrake, float handbrake) {
    steering = clampInput(steering, -1.0f, 1.0f);
    throttle = clampInput(throttle, 0.0f, 1.0f);
    footbrake = clampInput(footbrake, -1.0f, 0.0f);
    handbrake = clampInput(handbrake, 0.0f, 1.0f);

    const float steer = steering * def_.maxSteerAngle;
    wheels_[0]->setSteerAngle(steer);
    wheels_[1]->setSteerAngle(steer);

    const float along = forwardSpeed();
    // The same pedal brakes above 0.2 m/s forward and reverses at or below it, so a held footbrake
    // first stops the car and then backs it up.
    const bool braking = footbrake < 0.0f && along > rollingForwardSpeed;
    const bool reversing = footbrake < 0.0f && !braking;
    // Reverse stays engaged after the pedal is released, until throttle is given; footbrake wins
    // when both are pressed.
    if (reversing) gear_ = -1;
    else if (throttle > 0.0f && gear_ < 0) gear_ = 0;

    shiftGears(engineRpmIn(gear_));
    // Read again because the shift may have changed the gear; torque and revs must both belong to
    // the new one.
    const float engineRpm = engineRpmIn(gear_);
    const float ratio = gearRatio(gear_);
    updateRevs(std::clamp((engineRpm - def_.idleRpm) / (def_.maxRpm - def_.idleRpm), 0.0f, 1.0f), throttle);
    updateTractionControl();

    float wheelTorque = 0.0f;
    // The speed limits only withhold torque and do not brake, so a car going downhill can pass
    // them. footbrake is negative here, which makes the torque push backwards.
    if (reversing && -along < def_.reverseTopSpeed)
        wheelTorque = footbrake * engineTorqueAt(engineRpm) * ratio * traction_;
    else if (!reversing && gear_ >= 0 && along < def_.topSpeed)
        wheelTorque = throttle * engineTorqueAt(engineRpm) * ratio * traction_;
    applyDriveTorque(wheelTorque);

    const float footTorque = braking ? -footbrake * brakeTorque_ : 0.0f;
    // Written for every wheel each tick, so releasing a pedal clears its torque. With both brakes
    // full the defaults give 800 in front and 5800 at the rear.
    for (int i = 0; i < 4; ++i)
        wheels_[i]->setBrakeTorque(footTorque + (i >= 2 ? handbrake * def_.handbrakeTorque : 0.0f));
    applyAirForces();
}

} // namespace physics
