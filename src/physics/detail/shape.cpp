// Shape construction, validation and the solid-volume test used by ray casts.
#include "physics/detail/shape.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <btBulletCollisionCommon.h>
#include "physics/detail/body.h"
#include "physics/detail/bullet_convert.h"
#include "physics/detail/simulation.h"

namespace physics {
namespace {

// Checks shape definitions, builds the matching Bullet collision shape and answers whether a point
// lies inside the solid. The ShapeDef factories only fill in fields; Simulation::createShape runs
// validate() before the constructor, which checks nothing itself. A solid shape on a body keeps
// just its Bullet shape, for the body's compound, while static shapes and triggers also get a
// collision object of their own. Enabling or moving a shape changes def_ first and then goes
// through Simulation::refreshShape, which brings the Bullet world in line.
bool finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

[[noreturn]] void fail(const std::string& field, const std::string& problem) {
    throw DefinitionError("ShapeDef." + field + ": " + problem);
}

void requirePositive(float value, const char* field) {
    if (!(value > 0.0f) || !std::isfinite(value))
        fail(field, "must be a finite number above 0, got " + std::to_string(value));
}

void validateMesh(const MeshData& mesh) {
    // Refusing an empty vertex list here also keeps the size() - 1 in the last message from
    // wrapping around.
    if (mesh.vertices.empty() || mesh.indices.empty()) fail("mesh", "needs vertices and indices");
    if (mesh.indices.size() % 3 != 0)
        fail("mesh.indices", "count must be a multiple of 3, got " + std::to_string(mesh.indices.size()));
    for (std::size_t i = 0; i < mesh.vertices.size(); ++i)
        if (!finite(mesh.vertices[i])) fail("mesh.vertices[" + std::to_string(i) + "]", "is not finite");
    for (std::size_t i = 0; i < mesh.indices.size(); ++i)
        if (mesh.indices[i] >= mesh.vertices.size())
            fail("mesh.indices[" + std::to_string(i) + "]", "is " + std::to_string(mesh.indices[i]) +
                                                                ", past the last vertex " +
                                                                std::to_string(mesh.vertices.size() - 1));
}

void requireUsablePose(const Pose& pose, const char* where) {
    if (!finite(pose.position)) throw DefinitionError(std::string(where) + ".position: is not finite");
    // The rotation is checked but not normalised: a length of 1.0005 passes and is used as it is,
    // 1.01 throws.
    const float length = glm::length(pose.rotation);
    if (!std::isfinite(length) || std::abs(length - 1.0f) > 1e-3f)
        throw DefinitionError(std::string(where) + ".rotation: must be a unit quaternion, its length is " +
                              std::to_string(length));
}

// ShapeDef measures a capsule end to end, while Bullet wants the distance between the cap centres.
// Radius 0.5 and height 2 give 1; height 0.8 would give -0.2 and is held at 0, which leaves a
// sphere of radius 0.5.
float capsuleCylinder(const ShapeDef& def) { return std::max(0.0f, def.height - 2.0f * def.radius); }

std::unique_ptr<btCollisionShape> makeCapsule(const ShapeDef& def) {
    const float cylinder = capsuleCylinder(def);
    switch (def.axis) {
    case Axis::X: return std::make_unique<btCapsuleShapeX>(def.radius, cylinder);
    case Axis::Z: return std::make_unique<btCapsuleShapeZ>(def.radius, cylinder);
    case Axis::Y: break;
    }
    // Bullet's plain capsule stands along Y, so Axis::Y leaves the switch and ends up here.
    return std::make_unique<btCapsuleShape>(def.radius, cylinder);
}

} // namespace

ShapeDef ShapeDef::box(glm::vec3 halfExtents) {
    ShapeDef def;
    def.kind = ShapeKind::Box;
    def.halfExtents = halfExtents;
    return def;
}

// Takes full edge lengths where box() takes half of them: a size of (2, 1, 4) becomes half extents
// (1, 0.5, 2).
ShapeDef ShapeDef::boxOfSize(glm::vec3 size) { return box(size * 0.5f); }

ShapeDef ShapeDef::sphere(float radius) {
    ShapeDef def;
    def.kind = ShapeKind::Sphere;
    def.radius = radius;
    return def;
}

ShapeDef ShapeDef::capsule(float radius, float height, Axis axis) {
    ShapeDef def;
    def.kind = ShapeKind::Capsule;
    def.radius = radius;
    def.height = height;
    def.axis = axis;
    return def;
}

ShapeDef ShapeDef::triangleMesh(MeshData mesh) {
    ShapeDef def;
    def.kind = ShapeKind::Mesh;
    def.mesh = std::move(mesh);
    return def;
}

void validate(const ShapeDef& def, bool onBody) {
    // Only the fields that the kind uses are checked, so a box with a negative radius passes.
    switch (def.kind) {
    case ShapeKind::Box:
        requirePositive(def.halfExtents.x, "halfExtents.x");
        requirePositive(def.halfExtents.y, "halfExtents.y");
        requirePositive(def.halfExtents.z, "halfExtents.z");
        break;
    case ShapeKind::Sphere: requirePositive(def.radius, "radius"); break;
    case ShapeKind::Capsule:
        requirePositive(def.radius, "radius");
        requirePositive(def.height, "height");
        break;
    case ShapeKind::Mesh:
        if (onBody) fail("kind", "a triangle mesh is static only; create it without a body");
        validateMesh(def.mesh);
        break;
    }
    requireUsablePose(def.localPose, "ShapeDef.localPose");
    if (def.layer < 0 || def.layer >= layerCount) fail("layer", "must be 0..31, got " + std::to_string(def.layer));
}

Shape::Shape(Simulation& sim, std::uint32_t id, const ShapeDef& def, Body* body)
    : sim_(sim), id_(id), def_(def), body_(body) {
    switch (def.kind) {
    case ShapeKind::Box: shape_ = std::make_unique<btBoxShape>(toBt(def.halfExtents)); break;
    case ShapeKind::Sphere: shape_ = std::make_unique<btSphereShape>(def.radius); break;
    case ShapeKind::Capsule: shape_ = makeCapsule(def); break;
    case ShapeKind::Mesh: {
        // Bullet's vertex array stores pointers and strides, not the data, so the numbers are
        // flattened into members that live as long as the shape. These vectors must not be resized
        // once the array below points into them.
        for (const glm::vec3& v : def.mesh.vertices) meshVertices_.insert(meshVertices_.end(), {v.x, v.y, v.z});
        meshIndices_.assign(def.mesh.indices.begin(), def.mesh.indices.end());
        meshArray_ = std::make_unique<btTriangleIndexVertexArray>(
            static_cast<int>(meshIndices_.size() / 3), meshIndices_.data(), 3 * static_cast<int>(sizeof(int)),
            static_cast<int>(def.mesh.vertices.size()), meshVertices_.data(), 3 * static_cast<int>(sizeof(float)));
        shape_ = std::make_unique<btBvhTriangleMeshShape>(meshArray_.get(), true);
        def_.mesh = {}; // Bullet keeps its own copy above
        break;
    }
    }
    // Lets contacts and ray hits on a compound child find their way back to this Shape.
    shape_->setUserPointer(this);
    if (body_ == nullptr || def.trigger) {
        object_ = std::make_unique<btCollisionObject>();
        object_->setCollisionShape(shape_.get());
        object_->setUserPointer(this);
        // Must equal shapeObjectTag in simulation.cpp, which uses it to decide that the user
        // pointer is a Shape.
        object_->setUserIndex(1);
        int flags = object_->getCollisionFlags();
        if (body_ == nullptr) flags |= btCollisionObject::CF_STATIC_OBJECT;
        // Overlaps with a trigger still produce contact manifolds, which Simulation reads for its
        // trigger pairs, but nothing is pushed apart.
        if (def.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        object_->setCollisionFlags(flags);
        // Keeps the object active for good, so Bullet does not skip its bounding box or its
        // contacts as it does for sleeping objects.
        object_->setActivationState(DISABLE_DEACTIVATION);
        object_->setWorldTransform(toBt(worldPose()));
    }
}

// Defaulted here and not in the header, because unique_ptr needs the complete Bullet types to
// delete them.
Shape::~Shape() = default;

Pose Shape::worldPose() const {
    if (body_ == nullptr) return def_.localPose;
    const Pose base = body_->pose();
    // The local offset is turned by the body before it is added: a body at (10, 0, 0) turned 90
    // degrees about Y carries a local offset of (0, 0, 1) to (11, 0, 0).
    return {base.position + base.rotation * def_.localPose.position, base.rotation * def_.localPose.rotation};
}

bool Shape::containsPoint(glm::vec3 worldPoint) const {
    const Pose pose = worldPose();
    return containsLocalPoint(glm::inverse(pose.rotation) * (worldPoint - pose.position));
}

bool Shape::containsLocalPoint(glm::vec3 p) const {
    switch (def_.kind) {
    case ShapeKind::Box: {
        const glm::vec3 h = def_.halfExtents;
        return std::abs(p.x) <= h.x && std::abs(p.y) <= h.y && std::abs(p.z) <= h.z;
    }
    case ShapeKind::Sphere: return glm::dot(p, p) <= def_.radius * def_.radius;
    case ShapeKind::Capsule: {
        const int axis = static_cast<int>(def_.axis);
        const float halfCylinder = capsuleCylinder(def_) * 0.5f;
        glm::vec3 nearest(0.0f);
        // Finds the closest point on the segment between the cap centres, then tests as for a
        // sphere. With radius 0.5 and height 2, the point (0, 0.9, 0) is 0.4 from the segment end
        // at 0.5, so it is inside. Points on the surface count as inside.
        nearest[axis] = std::clamp(p[axis], -halfCylinder, halfCylinder);
        const glm::vec3 d = p - nearest;
        return glm::dot(d, d) <= def_.radius * def_.radius;
    }
    case ShapeKind::Mesh: return false;
    }
    return false;
}

void Shape::setEnabled(bool enabled) {
    if (enabled == def_.enabled) return;
    def_.enabled = enabled;
    sim_.refreshShape(*this);
}

void Shape::setLayer(int layer) {
    if (layer < 0 || layer >= layerCount)
        throw DefinitionError("Shape::setLayer: layer must be 0..31, got " + std::to_string(layer));
    // Needs no refresh, because ray casts read the layer from the shape at the time they run.
    def_.layer = layer;
}

void Shape::setLocalPose(const Pose& pose) {
    // Checked before anything is stored, so a refused pose leaves the shape where it was.
    requireUsablePose(pose, "Shape::setLocalPose");
    def_.localPose = pose;
    sim_.refreshShape(*this);
}

} // namespace physics
