// Plain value types of the physics layer: poses, layer masks, ray hits, trigger pairs, errors.
// Every value is in the game's frame: left-handed, y up, +x right, +z forward, angles in degrees.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace physics {

class Shape;

struct Pose {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

constexpr int layerCount = 32;
constexpr std::uint32_t allLayers = 0xFFFFFFFFu;
constexpr std::uint32_t layerBit(int layer) { return 1u << layer; }

// Nearest shape along a ray.
struct RayHit {
    const Shape* shape = nullptr;
    std::uint64_t userId = 0;
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;
};

// Two shapes overlapping after a step; at least one is a trigger, at least one is on a
// non-static body. `a` is always the shape created first.
struct TriggerPair {
    const Shape* a = nullptr;
    const Shape* b = nullptr;
    std::uint64_t userIdA = 0;
    std::uint64_t userIdB = 0;
    bool operator==(const TriggerPair& other) const { return a == other.a && b == other.b; }
};

// A definition struct or a setter got a value it cannot use; the message names the field.
class DefinitionError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

} // namespace physics
