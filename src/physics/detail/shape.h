// A collider: box, sphere, capsule or static triangle mesh, on a body or static (no body).
// Created by Simulation::createShape from a ShapeDef; the Simulation owns it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>
#include "physics/detail/bullet_memory.h"
#include "physics/detail/types.h"

class btCollisionShape;
class btCollisionObject;
class btTriangleIndexVertexArray;

namespace physics {

class Body;
class Simulation;

enum class ShapeKind { Box, Sphere, Capsule, Mesh };
enum class Axis { X, Y, Z };

struct MeshData {
    std::vector<glm::vec3> vertices;
    std::vector<std::uint32_t> indices; // three per triangle
};

struct ShapeDef {
    ShapeKind kind = ShapeKind::Box;
    glm::vec3 halfExtents{0.5f}; // box
    float radius = 0.5f;         // sphere, capsule
    float height = 2.0f;         // capsule, end to end with both caps; below 2 * radius it is a sphere
    Axis axis = Axis::Y;         // capsule
    MeshData mesh;               // mesh; meshes are static only
    Pose localPose;              // relative to the body's object frame; the world pose when static
    bool trigger = false;
    bool enabled = true;
    int layer = 0; // 0..31
    std::uint64_t userId = 0;

    static ShapeDef box(glm::vec3 halfExtents);
    static ShapeDef boxOfSize(glm::vec3 size);
    static ShapeDef sphere(float radius);
    static ShapeDef capsule(float radius, float height, Axis axis = Axis::Y);
    static ShapeDef triangleMesh(MeshData mesh);
};

// Throws DefinitionError naming the first bad field.
void validate(const ShapeDef& def, bool onBody);

class Shape {
public:
    Shape(const Shape&) = delete;
    Shape& operator=(const Shape&) = delete;
    ~Shape();
    // A car's colliders are made again after every respawn: their memory is kept for the next.
    static void* operator new(std::size_t size) { return bullet_memory::take(size); }
    static void operator delete(void* block) noexcept { bullet_memory::give(block); }

    std::uint32_t id() const { return id_; } // creation order within its Simulation
    ShapeKind kind() const { return def_.kind; }
    bool isTrigger() const { return def_.trigger; }
    bool enabled() const { return def_.enabled; }
    int layer() const { return def_.layer; }
    std::uint64_t userId() const { return def_.userId; }
    Body* body() const { return body_; }
    const Pose& localPose() const { return def_.localPose; }
    Pose worldPose() const;
    // Solid volume test used by ray casts; a triangle mesh contains nothing.
    bool containsPoint(glm::vec3 worldPoint) const;
    bool containsLocalPoint(glm::vec3 point) const; // point in the shape's own frame

    // A disabled shape neither collides, nor triggers, nor is hit by rays.
    void setEnabled(bool enabled);
    void setLayer(int layer);
    void setLocalPose(const Pose& pose);

private:
    friend class Simulation;
    friend class Body;
    Shape(Simulation& sim, std::uint32_t id, const ShapeDef& def, Body* body);
    bool standalone() const { return object_ != nullptr; }

    Simulation& sim_;
    std::uint32_t id_;
    ShapeDef def_;
    Body* body_;
    std::vector<float> meshVertices_;
    std::vector<int> meshIndices_;
    std::unique_ptr<btTriangleIndexVertexArray> meshArray_;
    std::unique_ptr<btCollisionShape> shape_;
    // Static shapes and triggers are collision objects of their own; solid shapes of a body
    // are children of the body's compound.
    std::unique_ptr<btCollisionObject> object_;
    bool inWorld_ = false;
};

} // namespace physics
