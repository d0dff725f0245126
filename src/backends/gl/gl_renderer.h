// Draws a world's cameras with OpenGL: lit meshes (one sun with a shadow map, ambient light,
// distance fog), a sky gradient behind perspective views, cameras that draw into named textures
// (the minimap), and the debug lines on request. Needs a current GL 3.3 context.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/engine.h"
#include "backends/gl/gl_mesh.h"
#include "backends/gl/gl_shader.h"

namespace render {

class Camera;
class MeshRenderer;
struct Material;

struct RenderStats {
    int drawn = 0;
    int culled = 0;
    int cameras = 0;
    int batches = 0; // draw calls of the last frame's meshes
};

class GlRenderer {
public:
    static constexpr int kTargetSize = 512;   // pixels of a camera's target texture
    static constexpr int kShadowSize = 1024;

    // Textures named by materials and images are PNG files under contentRoot/textures.
    explicit GlRenderer(std::string contentRoot);
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Every active camera by depth: those with a target texture first, then the screen's.
    void draw(engine::World& world, glm::ivec2 drawable);
    void setShowDebug(bool on) { showDebug_ = on; }
    bool showDebug() const { return showDebug_; }

    // GL texture names for the UI: a texture file (0 when it cannot be read) and a camera's target.
    unsigned fileTexture(std::string_view name);
    std::vector<std::string> tooLarge_; // textures refused since the last draw, said by it
    unsigned renderTexture(std::string_view name) const;
    const RenderStats& stats() const { return stats_; }

    // Sunny-city lighting; tests and tools may change it.
    struct Lighting {
        glm::vec3 toSun = glm::normalize(glm::vec3(-0.45f, 1.0f, -0.35f));
        glm::vec3 sunColour{1.0f, 0.95f, 0.85f};
        glm::vec3 ambient{0.38f, 0.42f, 0.5f};
        glm::vec3 zenith{0.25f, 0.5f, 0.9f};
        glm::vec3 horizon{0.75f, 0.85f, 0.95f};
        glm::vec3 ground{0.35f, 0.35f, 0.33f};
        float fogStart = 120.0f;
        float fogEnd = 600.0f;
        float shadowRange = 60.0f; // half the side of the square the shadow map covers
    } lighting;

private:
    struct Target {
        unsigned fbo = 0, colour = 0, depth = 0;
    };
    struct Part {
        std::unique_ptr<GlMesh> mesh;
        int slot = 0;
        std::optional<glm::vec4> baseColour; // a model's own colour, for a slot the renderer leaves empty
    };
    struct Drawable {
        std::vector<Part> parts;
        float radius = 0.0f;
    };
    struct Item {
        const MeshRenderer* renderer;
        const Part* part;
        float radius;
        glm::mat4 model;
    };

    const Drawable* drawableFor(engine::World& world, std::string_view name);
    void gather(engine::World& world);
    void drawCamera(engine::World& world, const Camera& camera, glm::ivec2 size, bool toScreen);
    void drawShadowMap(const glm::vec3& centre);
    void drawItems(engine::World& world, const glm::mat4& viewProj, const glm::vec3& eye, bool fog);
    void drawSky(const glm::mat4& viewProj);
    void drawDebug(engine::World& world, const glm::mat4& viewProj);
    Target& target(const std::string& name);
    // Uploads the matrices and returns nothing; instances are drawn from instanceVbo_.
    void uploadInstances(const std::vector<glm::mat4>& matrices);

    // One visible part with what its material resolves to; equal keys are drawn as one batch.
    struct Draw {
        const Part* part;
        unsigned texture;
        glm::vec4 colour;
        glm::vec3 emission;
        glm::vec2 offset;
        glm::mat4 model;
    };
    std::vector<Draw> draws_;
    std::vector<glm::mat4> matrices_;
    unsigned instanceVbo_ = 0;

    std::string contentRoot_;
    std::unique_ptr<GlShader> meshShader_, skyShader_, shadowShader_, lineShader_;
    std::unordered_map<std::string, std::unique_ptr<Drawable>> meshes_;
    std::unordered_map<std::string, unsigned> textures_;
    std::unordered_map<std::string, Target> targets_;
    std::vector<Item> items_;
    unsigned shadowFbo_ = 0, shadowDepth_ = 0, shadowColour_ = 0;
    unsigned emptyVao_ = 0, lineVao_ = 0, lineVbo_ = 0, whiteTexture_ = 0;
    glm::mat4 lightViewProj_{1.0f};
    bool showDebug_ = false;
    RenderStats stats_;
};

// Frustum test of a bounding sphere against the six planes of a view-projection matrix.
bool sphereInFrustum(const glm::mat4& viewProj, const glm::vec3& centre, float radius);
// The camera's matrices, left-handed like the engine's space.
glm::mat4 viewMatrix(const engine::Transform& t);
glm::mat4 projectionMatrix(const Camera& camera, float aspect);

} // namespace render
