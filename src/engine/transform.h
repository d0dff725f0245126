// Pose of a scene object: local position, rotation and scale relative to its parent, and the
// world pose derived from them. Space is left-handed, y up, +z forward, +x right, angles in
// degrees; a positive rotation about the up axis turns to the right. Euler angles are applied
// roll (z) first, then pitch (x), then yaw (y).
#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

class SceneObject;

glm::quat quatFromEuler(const glm::vec3& degrees);
glm::vec3 eulerFromQuat(const glm::quat& q); // each angle in [0, 360)

class Transform {
public:
    explicit Transform(SceneObject& owner) : owner_(owner) {}

    const glm::vec3& localPosition() const { return localPosition_; }
    const glm::quat& localRotation() const { return localRotation_; }
    const glm::vec3& localScale() const { return localScale_; }
    void setLocalPosition(const glm::vec3& p) {
        localPosition_ = p;
        changed();
    }
    void setLocalRotation(const glm::quat& q) {
        localRotation_ = glm::normalize(q);
        changed();
    }
    void setLocalScale(const glm::vec3& s) {
        localScale_ = s;
        changed();
    }
    glm::vec3 localEulerAngles() const { return eulerFromQuat(localRotation_); }
    void setLocalEulerAngles(const glm::vec3& degrees) { setLocalRotation(quatFromEuler(degrees)); }

    glm::vec3 position() const;
    glm::quat rotation() const;
    glm::vec3 lossyScale() const;
    void setPosition(const glm::vec3& world);
    void setRotation(const glm::quat& world);
    glm::vec3 eulerAngles() const { return eulerFromQuat(rotation()); }
    void setEulerAngles(const glm::vec3& degrees) { setRotation(quatFromEuler(degrees)); }
    void setPositionAndRotation(const glm::vec3& p, const glm::quat& q);

    glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
    glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }
    glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }

    // Turns so that forward points at the target and up leans toward worldUp.
    void lookAt(const glm::vec3& target, const glm::vec3& worldUp = {0, 1, 0});
    // Rotates by Euler angles about the object's own axes.
    void rotate(const glm::vec3& degrees);
    void translate(const glm::vec3& worldOffset) { setPosition(position() + worldOffset); }

    glm::mat4 localToWorld() const;
    glm::mat4 worldToLocal() const { return glm::inverse(localToWorld()); }
    glm::vec3 transformPoint(const glm::vec3& local) const;
    glm::vec3 inverseTransformPoint(const glm::vec3& world) const;
    glm::vec3 transformDirection(const glm::vec3& local) const { return rotation() * local; }
    glm::vec3 inverseTransformDirection(const glm::vec3& world) const { return glm::inverse(rotation()) * world; }

    // Bumped on every change of this pose or an ancestor's, so followers (rigid bodies) can
    // tell that someone moved the object. A change bumps the whole subtree at once, so reading
    // it never walks the parents.
    unsigned revision() const { return revision_; }

private:
    friend class SceneObject;
    void changed();
    void bumpSubtree();
    const Transform* parentTransform() const;

    SceneObject& owner_;
    glm::vec3 localPosition_{0.0f};
    glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale_{1.0f};
    unsigned revision_ = 0;
};

} // namespace engine
