/*
 * Computes world poses from local ones and turns world-space requests back into local values.
 * Nothing derived is cached: each world getter recurses up the parents, so its cost grows with
 * depth. Setters store local values and end in changed(), which tells followers and the world
 * about the move.
 */
#include "engine/transform.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/object.h"
#include "engine/world.h"

namespace engine {

namespace {
// Brings an angle into [0, 360): -90 becomes 270, and 359.99995 becomes 0 so that rounding noise
// around zero does not read as a full turn.
float wrapDegrees(float d) {
    d = std::fmod(d, 360.0f);
    if (d < 0) d += 360.0f;
    if (d >= 360.0f - 1e-4f) d = 0.0f;
    return d;
}
} // namespace

glm::quat quatFromEuler(const glm::vec3& degrees) {
    const glm::vec3 r = glm::radians(degrees);
    const glm::quat yaw = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    const glm::quat pitch = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
    const glm::quat roll = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    // The rightmost factor acts first, so this is roll, then pitch, then yaw; eulerFromQuat relies
    // on the same order.
    return glm::normalize(yaw * pitch * roll);
}

glm::vec3 eulerFromQuat(const glm::quat& q) {
    // m = Ry * Rx * Rz; glm matrices are indexed [column][row].
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // This element equals -sin(pitch), whatever the yaw and roll.
    const float m12 = m[2][1];
    float x, y, z;
    if (std::abs(m12) < 0.99999f) {
        x = std::asin(-m12);
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // At a pitch of 90 or -90 degrees yaw and roll turn about the same axis, so the whole turn
        // is given to yaw and roll is set to zero.
        x = m12 < 0 ? glm::half_pi<float>() : -glm::half_pi<float>();
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    return {wrapDegrees(glm::degrees(x)), wrapDegrees(glm::degrees(y)), wrapDegrees(glm::degrees(z))};
}

const Transform* Transform::parentTransform() const {
    const SceneObject* p = owner_.parent();
    return p ? &p->transform() : nullptr;
}

void Transform::changed() {
    bumpSubtree();
    World& world = owner_.world();
    world.noteEdit();
    if (owner_.holdsColliders()) world.noteColliderEdit(owner_);
}

// Descendants are bumped too because their world poses move with this one.
void Transform::bumpSubtree() {
    ++revision_;
    for (SceneObject* child : owner_.children()) child->transform().bumpSubtree();
}

glm::mat4 Transform::localToWorld() const {
    glm::mat4 local = glm::translate(glm::mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                      glm::scale(glm::mat4(1.0f), localScale_);
    const Transform* p = parentTransform();
    return p ? p->localToWorld() * local : local;
}

glm::vec3 Transform::position() const {
    const Transform* p = parentTransform();
    return p ? p->transformPoint(localPosition_) : localPosition_;
}

glm::quat Transform::rotation() const {
    const Transform* p = parentTransform();
    return p ? glm::normalize(p->rotation() * localRotation_) : localRotation_;
}

glm::vec3 Transform::lossyScale() const {
    const Transform* p = parentTransform();
    // Multiplies scales axis by axis and ignores the rotations between them, so it is exact only
    // when those do not mix the axes.
    return p ? p->lossyScale() * localScale_ : localScale_;
}

void Transform::setPosition(const glm::vec3& world) {
    const Transform* p = parentTransform();
    setLocalPosition(p ? p->inverseTransformPoint(world) : world);
}

void Transform::setRotation(const glm::quat& world) {
    const Transform* p = parentTransform();
    // World rotation is parent * local, so the parent's inverse goes on the left.
    setLocalRotation(p ? glm::inverse(p->rotation()) * world : world);
}

// One change for both, as the physics writes every body's pose each step.
void Transform::setPositionAndRotation(const glm::vec3& p, const glm::quat& q) {
    const Transform* parent = parentTransform();
    localPosition_ = parent ? parent->inverseTransformPoint(p) : p;
    localRotation_ = glm::normalize(parent ? glm::inverse(parent->rotation()) * q : q);
    changed();
}

void Transform::lookAt(const glm::vec3& target, const glm::vec3& worldUp) {
    const glm::vec3 dir = target - position();
    // A target within about a millionth of a unit gives no direction, so the rotation is kept.
    if (glm::dot(dir, dir) < 1e-12f) return;
    glm::vec3 up = worldUp;
    const glm::vec3 f = glm::normalize(dir);
    // An up vector parallel to the view direction cannot fix the roll. Looking straight up with y
    // as up, for example, switches to the z axis.
    if (std::abs(glm::dot(f, glm::normalize(up))) > 0.9999f)
        up = std::abs(f.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(0, 0, 1);
    setRotation(glm::quatLookAtLH(f, glm::normalize(up)));
}

void Transform::rotate(const glm::vec3& degrees) { setLocalRotation(localRotation_ * quatFromEuler(degrees)); }

glm::vec3 Transform::transformPoint(const glm::vec3& local) const {
    return glm::vec3(localToWorld() * glm::vec4(local, 1.0f));
}

glm::vec3 Transform::inverseTransformPoint(const glm::vec3& world) const {
    return glm::vec3(worldToLocal() * glm::vec4(world, 1.0f));
}

} // namespace engine
