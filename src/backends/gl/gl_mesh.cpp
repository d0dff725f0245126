/*
 * Builds the primitives as vertex and index lists and draws meshes from GL buffers.
 * primitiveMesh() picks a builder by name; the builders use addQuad() for flat faces and lathe()
 * for round ones, and need not care about triangle order, because windAlongNormals() settles it
 * from the normals afterwards. GlMesh copies such data into buffers once and keeps only the index
 * count and radius beside them.
 */
#include "backends/gl/gl_mesh.h"

#include <cmath>
#include <utility>
#include <string>

#include <epoxy/gl.h>
#include <glm/gtc/constants.hpp>

namespace render {
namespace {

// u and v are half edges, so the quad spans 2u by 2v. The normal is v cross u: u along x and v
// along y give -z.
void addQuad(MeshData& m, glm::vec3 centre, glm::vec3 u, glm::vec3 v) {
    const glm::vec3 n = glm::normalize(glm::cross(v, u)); // left-handed space
    const auto base = static_cast<std::uint32_t>(m.vertices.size());
    m.vertices.push_back({centre - u - v, n, {0, 0}});
    m.vertices.push_back({centre + u - v, n, {1, 0}});
    m.vertices.push_back({centre + u + v, n, {1, 1}});
    m.vertices.push_back({centre - u + v, n, {0, 1}});
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// 1 m square in the x-y plane, facing -z (toward a camera in front of it).
MeshData quad() {
    MeshData m;
    addQuad(m, {0, 0, 0}, {0.5f, 0, 0}, {0, 0.5f, 0});
    return m;
}

// Each u and v is picked so that v cross u points outward: for the first face, (0, h, 0) cross (0,
// 0, h) gives +x.
MeshData box() {
    MeshData m;
    const float h = 0.5f;
    addQuad(m, {h, 0, 0}, {0, 0, h}, {0, h, 0});
    addQuad(m, {-h, 0, 0}, {0, 0, -h}, {0, h, 0});
    addQuad(m, {0, h, 0}, {h, 0, 0}, {0, 0, h});
    addQuad(m, {0, -h, 0}, {-h, 0, 0}, {0, 0, h});
    addQuad(m, {0, 0, h}, {-h, 0, 0}, {0, h, 0});
    addQuad(m, {0, 0, -h}, {h, 0, 0}, {0, h, 0});
    return m;
}

MeshData plane() {
    MeshData m;
    addQuad(m, {0, 0, 0}, {5, 0, 0}, {0, 0, -5});
    // addQuad() gets v cross u = (0, -25, 0) here, a normal pointing down, so up replaces it;
    // windAlongNormals() then turns both triangles to match.
    for (Vertex& v : m.vertices) v.normal = {0, 1, 0};
    return m;
}

// A surface of revolution about y from a profile of (radius, height) points, bottom to top.
MeshData lathe(const std::vector<glm::vec2>& profile, const std::vector<glm::vec2>& normals, int segments) {
    // Needs a normal for each profile point and at least two rows, since the v coordinate divides
    // by rows - 1. A row's first and last vertices share a place but have u 0 and 1, so the
    // texture closes at the seam.
    MeshData m;
    const int rows = static_cast<int>(profile.size());
    for (int r = 0; r < rows; ++r)
        for (int s = 0; s <= segments; ++s) {
            const float a = glm::two_pi<float>() * s / segments;
            const glm::vec3 dir{std::cos(a), 0, std::sin(a)};
            const glm::vec3 p = dir * profile[r].x + glm::vec3(0, profile[r].y, 0);
            const glm::vec3 n = glm::normalize(dir * normals[r].x + glm::vec3(0, normals[r].y, 0));
            m.vertices.push_back({p, n, {float(s) / segments, float(r) / (rows - 1)}});
        }
    for (int r = 0; r + 1 < rows; ++r)
        for (int s = 0; s < segments; ++s) {
            // b is a's neighbour on the next row: with 24 segments a row holds 25 vertices, so a =
            // 0 has b = 25.
            const auto a = static_cast<std::uint32_t>(r * (segments + 1) + s);
            const auto b = static_cast<std::uint32_t>(a + segments + 1);
            m.indices.insert(m.indices.end(), {a, b, a + 1, a + 1, b, b + 1});
        }
    return m;
}

// Sweeps from the bottom pole (t = -pi/2) to the top, moving the lower half down and the upper
// half up by halfStretch: radius 0.5 with stretch 0.5 reaches from -1 to 1.
MeshData sphereOf(float radius, float halfStretch, int rings) {
    std::vector<glm::vec2> profile, normals;
    for (int i = 0; i <= rings; ++i) {
        const float t = glm::pi<float>() * (float(i) / rings - 0.5f);
        const float stretch = i * 2 < rings ? -halfStretch : (i * 2 > rings ? halfStretch : 0.0f);
        profile.push_back({radius * std::cos(t), radius * std::sin(t) + stretch});
        normals.push_back({std::cos(t), std::sin(t)});
        // The equator row, i = 8 of 16, is entered twice, once at each end of the wall, both with
        // a sideways normal.
        if (i * 2 == rings && halfStretch > 0) { // the capsule's straight middle
            profile.back().y = -halfStretch;
            profile.push_back({radius, halfStretch});
            normals.push_back({1, 0});
        }
    }
    return lathe(profile, normals, 24);
}

MeshData cylinder() {
    MeshData m = lathe({{0.5f, -1}, {0.5f, 1}}, {{1, 0}, {1, 0}}, 24);
    // Caps need rim vertices of their own: the wall's normals point sideways, theirs along y.
    for (float y : {-1.0f, 1.0f}) { // caps
        const auto centre = static_cast<std::uint32_t>(m.vertices.size());
        m.vertices.push_back({{0, y, 0}, {0, y, 0}, {0.5f, 0.5f}});
        for (int s = 0; s <= 24; ++s) {
            const float a = glm::two_pi<float>() * s / 24;
            m.vertices.push_back({{0.5f * std::cos(a), y, 0.5f * std::sin(a)},
                                  {0, y, 0},
                                  {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)}});
        }
        // The 25th rim vertex repeats the first, so s = 23 still finds its neighbour at centre +
        // 25. Both caps use one order; windAlongNormals() flips the lower.
        for (std::uint32_t s = 0; s < 24; ++s)
            m.indices.insert(m.indices.end(), {centre, centre + 1 + s, centre + 2 + s});
    }
    return m;
}

std::optional<MeshData> builtIn(std::string_view name) {
    if (name == "box" || name == "cube") return box();
    if (name == "plane") return plane();
    if (name == "quad") return quad();
    if (name == "sphere") return sphereOf(0.5f, 0.0f, 16);
    if (name == "capsule") return sphereOf(0.5f, 0.5f, 16);
    if (name == "cylinder") return cylinder();
    return std::nullopt;
}

} // namespace

void MeshData::windAlongNormals() {
    // Indices must already be in range, as they are used unchecked; one or two left over at the
    // end are ignored.
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        const Vertex &a = vertices[indices[i]], &b = vertices[indices[i + 1]], &c = vertices[indices[i + 2]];
        const glm::vec3 geometric = glm::cross(b.position - a.position, c.position - a.position);
        // A front face has its edge cross product against its normals: addQuad()'s quad facing -z
        // has a +z product and stays as it is.
        if (glm::dot(geometric, a.normal + b.normal + c.normal) > 0.0f) std::swap(indices[i + 1], indices[i + 2]);
    }
}

float MeshData::radius() const {
    float r2 = 0.0f;
    for (const Vertex& v : vertices) r2 = std::max(r2, glm::dot(v.position, v.position));
    return std::sqrt(r2);
}

std::optional<MeshData> primitiveMesh(std::string_view name) {
    std::optional<MeshData> m = builtIn(name);
    if (m) m->windAlongNormals();
    return m;
}

GlMesh::GlMesh(const MeshData& data) : count_(static_cast<int>(data.indices.size())), radius_(data.radius()) {
    glGenVertexArrays(1, &vao_);
    // Bound first, so that the VAO records the index buffer and the attribute layout set below.
    glBindVertexArray(vao_);
    glGenBuffers(1, &vbo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(Vertex)), data.vertices.data(),
                 GL_STATIC_DRAW);
    glGenBuffers(1, &ibo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t)),
                 data.indices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, uv)));
    // Unbound so that a later index buffer bind does not replace this mesh's.
    glBindVertexArray(0);
}

GlMesh::~GlMesh() {
    glDeleteBuffers(1, &ibo_);
    glDeleteBuffers(1, &vbo_);
    glDeleteVertexArrays(1, &vao_);
}

void GlMesh::drawInstanced(unsigned matrices, std::size_t offset, int count) const {
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, matrices);
    // A mat4 takes four attribute locations, 3 to 6, one column each, and divisor 1 steps them
    // once per copy: copy k reads column c at offset + 64k + 16c.
    for (int c = 0; c < 4; ++c) {
        glEnableVertexAttribArray(3 + c);
        glVertexAttribPointer(3 + c, 4, GL_FLOAT, GL_FALSE, sizeof(glm::mat4),
                              reinterpret_cast<void*>(offset + sizeof(glm::vec4) * std::size_t(c)));
        glVertexAttribDivisor(3 + c, 1);
    }
    glDrawElementsInstanced(GL_TRIANGLES, count_, GL_UNSIGNED_INT, nullptr, count);
}

void GlMesh::draw() const {
    glBindVertexArray(vao_);
    glDrawElements(GL_TRIANGLES, count_, GL_UNSIGNED_INT, nullptr);
}

} // namespace render
