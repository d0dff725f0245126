// Ray-cast suspension and tyre. The tyre is a soft constraint solved implicitly per step: its
// force grows with slip up to grip * load, and the brake either holds the wheel against the
// road (locked) or slips at its torque. This stays stable at the 0.02 s physics step.
#include "physics/detail/wheel.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <btBulletDynamicsCommon.h>
#include <glm/gtc/constants.hpp>
#include "physics/detail/body.h"
#include "physics/detail/bullet_convert.h"
#include "physics/detail/simulation.h"

namespace physics {
namespace {

constexpr glm::vec3 localUp{0.0f, 1.0f, 0.0f};
constexpr glm::vec3 localRight{1.0f, 0.0f, 0.0f};
constexpr glm::vec3 localForward{0.0f, 0.0f, 1.0f};
constexpr float slowestReferenceSpeed = 1.0f; // m/s; keeps slip finite near standstill

// The test is written as a negated comparison so that NaN fails it too, since a comparison with
// NaN is false.
void requireAbove0(float value, const char* field) {
    if (!(value > 0.0f) || !std::isfinite(value))
        throw DefinitionError(std::string("WheelDef.") + field + ": must be a finite number above 0, got " +
                              std::to_string(value));
}

void requireAtLeast0(float value, const char* field) {
    if (!(value >= 0.0f) || !std::isfinite(value))
        throw DefinitionError(std::string("WheelDef.") + field + ": must be a finite number of at least 0, got " +
                              std::to_string(value));
}

struct Impulse {
    float forward;
    float sideways;
};

// Both parts shrink by the same factor, so the push keeps its direction while its length drops to
// the limit: (3, 4) with a limit of 2.5 becomes (1.5, 2).
Impulse clampToFrictionCircle(Impulse j, float limit) {
    const float magnitude = std::sqrt(j.forward * j.forward + j.sideways * j.sideways);
    if (magnitude <= limit || magnitude == 0.0f) return j;
    const float scale = limit / magnitude;
    return {j.forward * scale, j.sideways * scale};
}

} // namespace

void validate(const WheelDef& def) {
    if (!std::isfinite(def.mountPoint.x + def.mountPoint.y + def.mountPoint.z))
        throw DefinitionError("WheelDef.mountPoint: is not finite");
    requireAbove0(def.radius, "radius");
    requireAbove0(def.mass, "mass");
    requireAtLeast0(def.suspensionRestLength, "suspensionRestLength");
    requireAbove0(def.suspensionStiffness, "suspensionStiffness");
    requireAtLeast0(def.suspensionDamping, "suspensionDamping");
    requireAtLeast0(def.grip, "grip");
    requireAbove0(def.forwardPeakSlip, "forwardPeakSlip");
    requireAbove0(def.sidewaysPeakSlip, "sidewaysPeakSlip");
    requireAtLeast0(def.rollingResistance, "rollingResistance");
}

// Radius and mass must be above 0 here, because inertia_ is a divisor in both spin paths. The
// defaults give 0.5 * 20 * 0.35² = 1.225. The suspension starts fully extended.
Wheel::Wheel(Simulation& sim, Body& body, const WheelDef& def)
    : sim_(sim), body_(body), def_(def), inertia_(0.5f * def.mass * def.radius * def.radius), enabled_(def.enabled),
      suspensionLength_(def.suspensionRestLength) {}

void Wheel::setMotorTorque(float torque) {
    if (!std::isfinite(torque)) throw DefinitionError("Wheel::setMotorTorque: torque is not finite");
    motorTorque_ = torque;
}

void Wheel::setBrakeTorque(float torque) {
    if (!(torque >= 0.0f) || !std::isfinite(torque))
        throw DefinitionError("Wheel::setBrakeTorque: must be a finite number of at least 0, got " +
                              std::to_string(torque));
    brakeTorque_ = torque;
}

void Wheel::setSteerAngle(float degrees) {
    if (!std::isfinite(degrees)) throw DefinitionError("Wheel::setSteerAngle: angle is not finite");
    steerAngle_ = degrees;
}

// Spin speed and the set torques survive disabling, so update() keeps turning the wheel through
// spinFree().
void Wheel::setEnabled(bool enabled) {
    enabled_ = enabled;
    if (!enabled_) {
        grounded_ = false;
        forwardSlip_ = sidewaysSlip_ = 0.0f;
    }
}

float Wheel::rpm() const { return spinSpeed_ * 60.0f / glm::two_pi<float>(); }

Pose Wheel::worldPose() const {
    const Pose base = body_.pose();
    const glm::vec3 centre = def_.mountPoint - localUp * suspensionLength_;
    const glm::quat steer = glm::angleAxis(glm::radians(steerAngle_), localUp);
    // Read right to left, the returned rotation spins the wheel about its axle, then steers it,
    // then applies the body's rotation. Another order would tilt the axle as the wheel rolls.
    const glm::quat spin = glm::angleAxis(spinAngle_, localRight);
    return {base.position + base.rotation * centre, base.rotation * steer * spin};
}

void Wheel::update(float dt) {
    // Without a dynamic body to push, the wheel casts no ray but still turns under motor and
    // brake.
    if (!enabled_ || body_.isStatic() || body_.isKinematic()) {
        grounded_ = false;
        spinFree(dt);
        return;
    }
    const Pose base = body_.pose();
    const glm::vec3 up = base.rotation * localUp;
    const glm::vec3 mount = base.position + base.rotation * def_.mountPoint;
    // The ray spans full travel plus radius, 0.65 with the defaults, so it ends where the tyre's
    // lowest point would be. It passes through triggers and ignores the wheel's own body.
    const auto hit =
        sim_.castRay(mount, -up, def_.suspensionRestLength + def_.radius, {def_.groundMask, false, body_.rigid_.get()});
    grounded_ = hit.has_value();
    if (!grounded_) {
        suspensionLength_ = def_.suspensionRestLength;
        spinFree(dt);
        return;
    }
    groundHit_ = *hit;
    // With the defaults, a hit at 0.5 leaves a length of 0.15. A hit nearer than the radius clamps
    // to 0, which caps the spring force at full compression.
    suspensionLength_ = std::clamp(hit->distance - def_.radius, 0.0f, def_.suspensionRestLength);
    // normalLoad() reads suspensionLength_, so the length must be updated first. Likewise
    // applyTyre() sets the spin speed that advanceSpin() then integrates.
    const float load = normalLoad(up, body_.pointVelocity(mount));
    body_.addForceAtPosition(up * load, mount);
    applyTyre(dt, up, load);
    advanceSpin(dt);
}

// Spring plus damper: 0.15 of compression closing at 0.5 m/s gives 35000 * 0.15 + 4000 * 0.5 =
// 7250 N by default. The floor of 0 keeps a fast rebound from pulling the body down.
float Wheel::normalLoad(glm::vec3 up, glm::vec3 mountVelocity) const {
    const float compression = def_.suspensionRestLength - suspensionLength_;
    const float compressionSpeed = -glm::dot(mountVelocity, up);
    return std::max(0.0f, def_.suspensionStiffness * compression + def_.suspensionDamping * compressionSpeed);
}

// Solves the wheel as locked first and accepts that if the brake can supply the needed torque;
// otherwise it solves again as rolling. Just one of the two results is applied to the body.
void Wheel::applyTyre(float dt, glm::vec3 up, float load) {
    const Pose base = body_.pose();
    const glm::vec3 n = groundHit_.normal;
    const glm::vec3 heading = base.rotation * glm::angleAxis(glm::radians(steerAngle_), localUp) * localForward;
    glm::vec3 forward = heading - n * glm::dot(heading, n);
    if (glm::dot(forward, forward) < 1e-8f) return; // wheel stands on its side
    forward = glm::normalize(forward);
    const glm::vec3 side = glm::cross(n, forward); // +x when forward is +z and n is +y
    // Tyre force acts at hub height: less roll than at the contact patch, and cars stay upright.
    const glm::vec3 hub = base.position + base.rotation * def_.mountPoint - up * suspensionLength_;

    btRigidBody& rigid = *body_.rigid_;
    const glm::vec3 v = body_.pointVelocity(hub);
    const float vForward = glm::dot(v, forward);
    const float vSide = glm::dot(v, side);
    const float reference = std::max(std::abs(vForward), slowestReferenceSpeed);
    // Velocity gained at the hub along each direction per unit of impulse, which lets the solve
    // below predict its own effect.
    const float invMassForward = rigid.computeImpulseDenominator(toBt(hub), toBt(forward));
    const float invMassSide = rigid.computeImpulseDenominator(toBt(hub), toBt(side));
    const float r = def_.radius;

    // Impulse per m/s of slip: the tyre's force per unit slip ratio over the reference speed.
    const float forwardStiffness = dt * (def_.grip / def_.forwardPeakSlip) * load / reference;
    const float sideStiffness = dt * (def_.grip / def_.sidewaysPeakSlip) * load / reference;
    // An impulse, not a force: grip 1 under 5000 N for 0.02 s allows 100 N·s.
    const float frictionLimit = def_.grip * load * dt;
    const float brakeLimit = (brakeTorque_ + def_.rollingResistance * load * r) * dt;

    const float spunUp = spinSpeed_ + motorTorque_ * dt / inertia_;
    // Solves j = -k * (v + j * m), using the slip left after the impulse, so it cannot overshoot.
    // With k * m = 4, a 1 m/s slide drops to 0.2, where using the old speed would throw it to -3.
    const float sideImpulse = -sideStiffness * vSide / (1.0f + sideStiffness * invMassSide);

    // Locked: the brake holds the wheel still and the whole body takes the tyre's push.
    Impulse j = clampToFrictionCircle(
        {forwardStiffness * -vForward / (1.0f + forwardStiffness * invMassForward), sideImpulse}, frictionLimit);
    // Angular impulse the brake must supply to end the step at zero spin, against both the
    // motor-driven spin and the tyre's reaction.
    const float holdingBrake = j.forward * r - inertia_ * spunUp;
    float spin = 0.0f;
    float slipAfter = -vForward - j.forward * invMassForward;
    if (std::abs(holdingBrake) > brakeLimit) {
        // Rolling: the brake slips at its torque, then the tyre couples wheel spin and body.
        float braked = spunUp + std::copysign(brakeLimit, holdingBrake) / inertia_;
        // A brake can stop the wheel but not reverse it: a spin of 2 with a brake step of -3 ends
        // at 0, not -1.
        if (braked * spunUp < 0.0f) braked = 0.0f;
        const float slip = braked * r - vForward;
        // A tyre impulse reduces slip twice over, by slowing the wheel and by speeding up the
        // body. The default wheel's share is 0.1225 / 1.225 = 0.1.
        const float coupling = r * r / inertia_ + invMassForward;
        j = clampToFrictionCircle({forwardStiffness * slip / (1.0f + forwardStiffness * coupling), sideImpulse},
                                  frictionLimit);
        spin = braked - j.forward * r / inertia_;
        slipAfter = slip - j.forward * coupling;
    }
    spinSpeed_ = spin;
    // Reported slip is what remains after the impulse, so 0.5 m/s left over at 10 m/s reads as
    // 0.05.
    forwardSlip_ = slipAfter / reference;
    sidewaysSlip_ = (vSide + j.sideways * invMassSide) / reference;
    // Bullet expects the point relative to the centre of mass, hence the subtraction.
    rigid.applyImpulse(toBt(forward * j.forward + side * j.sideways), toBt(hub) - rigid.getCenterOfMassPosition());
}

// Spin without road contact. It advances the angle itself, so callers must not call advanceSpin()
// as well.
void Wheel::spinFree(float dt) {
    forwardSlip_ = sidewaysSlip_ = 0.0f;
    const float spunUp = spinSpeed_ + motorTorque_ * dt / inertia_;
    const float brakeStep = brakeTorque_ * dt / inertia_;
    // The brake removes at most the spin present: 5 rad/s against a step of 8 stops at 0 instead
    // of turning backwards.
    spinSpeed_ = std::abs(spunUp) <= brakeStep ? 0.0f : spunUp - std::copysign(brakeStep, spunUp);
    advanceSpin(dt);
}

// Wrapping into -π..π keeps float precision over long drives, and whole turns don't alter the
// pose: 3.5 becomes about -2.78.
void Wheel::advanceSpin(float dt) { spinAngle_ = std::remainder(spinAngle_ + spinSpeed_ * dt, glm::two_pi<float>()); }

} // namespace physics
