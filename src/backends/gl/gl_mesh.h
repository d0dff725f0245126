// Mesh data for drawing: the built-in primitives (box, plane, cylinder, sphere, capsule) as
// vertex lists, and their upload into GL buffers. Sizes follow the usual unit primitives: a
// 1 m box and sphere, a 10 m plane, 2 m tall cylinder and capsule.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace render {

struct Vertex {
    glm::vec3 position;
    glm::vec3 normal;
    glm::vec2 uv;
};

struct MeshData {
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;
    float radius() const; // of the bounding sphere about the local origin
    // Winds each triangle to face the way its vertices' normals point (the renderer culls the
    // faces turned away from the camera, so a mesh's winding must agree with its normals).
    void windAlongNormals();
};

// Nullopt for a name that is not a primitive.
std::optional<MeshData> primitiveMesh(std::string_view name);

// A mesh in GL buffers; needs a current context.
class GlMesh {
public:
    explicit GlMesh(const MeshData& data);
    ~GlMesh();
    GlMesh(const GlMesh&) = delete;
    GlMesh& operator=(const GlMesh&) = delete;

    void draw() const;
    // count copies, their model matrices read from the buffer at the byte offset.
    void drawInstanced(unsigned matrices, std::size_t offset, int count) const;
    float radius() const { return radius_; }
    int triangles() const { return count_ / 3; }

private:
    unsigned vao_ = 0, vbo_ = 0, ibo_ = 0;
    int count_ = 0;
    float radius_ = 0.0f;
};

} // namespace render
