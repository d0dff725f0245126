// Draws a world's cameras with OpenGL: lit meshes (one sun with a soft shadow map, ambient light,
// distance haze), a sky gradient behind perspective views, cameras that draw into named textures
// (the minimap), and the debug lines on request. Needs a current GL 3.3 context.
//
// Colours are handled in linear light: textures are decoded from sRGB, material and sky colours are
// converted on upload, and each shader ends with the same tone map and sRGB encoding. What lies
// past the end of the haze is not drawn, and a model with a "<name>_far" twin is drawn with the
// twin further off than kFarModelDistance.
#pragma once
#include <algorithm>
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
#include "render/string_key.h"

namespace render {

class Camera;
class MeshRenderer;
struct Material;

struct RenderStats {
    int drawn = 0;
    int culled = 0;
    int cameras = 0;
    int batches = 0;    // lit draw calls of the last frame's meshes
    int drawCalls = 0;  // every pass: shadow, depth, lit, sky
    long triangles = 0; // every pass
};

// With pass timing on, the renderer waits for the GL after each pass and adds up the process's CPU
// time it took (all the driver's threads, so a software rasteriser's cost shows however loaded
// the machine is) and the wall time. For benchmarks only: the waits cost frame time.
struct PassTimes {
    enum Pass { Shadow, Depth, Opaque, Sky, Translucent, Targets, Count };
    static const char* name(int pass);
    double cpuMs[Count] = {};
    double wallMs[Count] = {};
};

class GlRenderer {
public:
    static constexpr int kTargetSize =
        256; // pixels of a camera's target texture (the minimap's is 220 on a 720-line screen)
    static constexpr int kShadowSize = 1024;
    // A software rasteriser fills the map's every texel each frame: a quarter of them cost it less than
    // a millisecond, for shadow edges of 18 cm instead of 9.
    static constexpr int kSoftwareShadowSize = 512;
    static constexpr float kFarModelDistance = 60.0f;

    // Textures named by materials and images are PNG files under contentRoot/textures.
    explicit GlRenderer(std::string contentRoot);
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // A frame in two halves, every active camera by depth: first the cameras' target textures and
    // the shadow map, then the screen's cameras (which draw the first half too when it was not
    // asked for this frame).
    void drawOffScreen(engine::World& world);
    void drawScreen(engine::World& world, glm::ivec2 drawable);
    void setShowDebug(bool on) { showDebug_ = on; }
    bool showDebug() const { return showDebug_; }

    // GL texture names for the UI: a texture file (0 when it cannot be read) and a camera's target.
    unsigned fileTexture(std::string_view name);
    std::vector<std::string> refusedTextures_; // textures refused since the last draw, said by it
    unsigned renderTexture(std::string_view name) const;
    const RenderStats& stats() const { return stats_; }
    void setPassTiming(bool on) { passTiming_ = on; }
    // Anti-aliasing of the 3D view: the screen's cameras draw into a buffer of this many samples a
    // pixel, resolved before the UI goes over it; 0 draws straight to the screen. By default 4 on a
    // graphics card and 0 on a software rasteriser, where it would double the cost of every pixel.
    void setMultisampling(int samples) { samples_ = std::max(0, samples); }
    int multisampling() const { return samples_; }
    // The 3D view's pixels a side as a fraction of the window's (1: all of them). A coarser view is
    // stretched over the window before the UI is drawn at the window's own resolution.
    void setRenderScale(float scale);
    float renderScale() const { return renderScale_; }
    // Summed over every frame since timing was turned on.
    const PassTimes& passTimes() const { return passTimes_; }

    // Sunny-city lighting; tests and tools may change it.
    struct Lighting {
        // Linear light; a flat surface in full sun gets about 1, so the ground shows its texture's colour.
        glm::vec3 toSun = glm::normalize(glm::vec3(-0.45f, 1.0f, -0.35f));
        glm::vec3 sunColour{0.78f, 0.74f, 0.66f};
        glm::vec3 ambient{0.3f, 0.33f, 0.4f};
        // Sky colours as they show on screen (sRGB).
        glm::vec3 zenith{0.3f, 0.52f, 0.86f};
        glm::vec3 horizon{0.74f, 0.8f, 0.86f};
        glm::vec3 ground{0.42f, 0.42f, 0.4f};
        float fogStart = 50.0f;
        float fogEnd = 360.0f;     // nothing further than this is drawn by a perspective camera
        float shadowRange = 45.0f; // half the side of the square the shadow map covers
    } lighting;

private:
    // A texture decoded from a file's bytes; 0, with what is wrong in `problem`, when it cannot be.
    unsigned textureFromFile(const std::string& bytes, std::string& problem);
    struct Target {
        unsigned fbo = 0, colour = 0, depth = 0;
        long drawnAt = -2; // the frame it was last drawn in
    };
    struct Part {
        std::unique_ptr<GlMesh> mesh;
        int slot = 0;
        std::optional<glm::vec4> baseColour; // a model's own colour, for a slot the renderer leaves empty
    };
    struct Drawable {
        std::vector<Part> parts;
        float radius = 0.0f;
        float height = 0.0f;           // of its vertices, bottom to top, before scaling
        const Drawable* far = nullptr; // the cheaper twin for a distance
    };
    struct Item {
        const MeshRenderer* renderer;
        const Drawable* drawable;
        float radius; // in the world
        bool castsShadow;
        int layer;
        glm::mat4 model;
    };

    const Drawable* drawableFor(engine::World& world, std::string_view name);
    void gather(engine::World& world);
    void drawCamera(engine::World& world, const Camera& camera, glm::ivec2 size, bool toScreen);
    void drawShadowMap(const glm::vec3& centre, const Camera* viewer);
    void drawItems(engine::World& world, const Camera& camera, const glm::mat4& viewProj, const glm::vec3& eye);
    void collectDraws(engine::World& world, const Camera& camera, const glm::mat4& viewProj, const glm::vec3& eye);
    void drawBatches(std::size_t from, std::size_t to);
    void orderFrontToBack(std::size_t count);
    void drawDepth(std::size_t from, std::size_t to);
    void drawSky(const glm::mat4& viewProj);
    void countDraw(const GlMesh& mesh, int instances);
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
        glm::vec2 tile;
        glm::mat4 model;
        float distance; // of the bounding sphere's centre from the eye
        bool underlay;  // wide and under the rest: the ground, a street
    };
    static bool sameLook(const Draw& a, const Draw& b);
    std::vector<Draw> draws_;
    std::vector<glm::mat4> matrices_;
    std::vector<Draw> sorted_;
    struct Group {
        std::size_t first, count;
        float distance;
    };
    std::vector<Group> groups_;
    unsigned instanceVbo_ = 0;

    std::string contentRoot_;
    std::unique_ptr<GlShader> meshShader_, skyShader_, shadowShader_, lineShader_, stretchShader_;
    StringMap<std::unique_ptr<Drawable>> meshes_;
    StringMap<unsigned> textures_;
    StringMap<Target> targets_;
    std::vector<Item> items_;
    std::vector<Camera*> cameras_;
    std::vector<float> debugLines_;
    unsigned shadowFbo_ = 0, shadowDepth_ = 0, shadowColour_ = 0;
    unsigned screenFramebuffer(glm::ivec2 size);
    unsigned scaledFramebuffer(glm::ivec2 size);
    glm::ivec2 viewSize(glm::ivec2 drawable) const;
    static bool attach(unsigned fbo, unsigned colour, unsigned depth, bool colourIsTexture = false);
    void stretchOverWindow(glm::ivec2 drawable);
    static void blit(unsigned from, unsigned to, glm::ivec2 fromSize, glm::ivec2 toSize, unsigned filter);
    int samples_ = 0;
    float renderScale_ = 1.0f;
    struct ViewBuffer {
        unsigned fbo = 0, colour = 0, depth = 0;
        glm::ivec2 size{0};
        int samples = 0;
    } multisampled_, scaled_; // the view with its samples; the coarser view, one sample a pixel
    int shadowSize_ = kShadowSize;
    unsigned noShadow_ = 0; // a depth texture that shadows nothing, for cameras without sun shadows
    long frame_ = 0;
    bool offScreenDrawn_ = false;
    void drawTarget(engine::World& world, const Camera& camera);
    unsigned emptyVao_ = 0, lineVao_ = 0, lineVbo_ = 0, whiteTexture_ = 0;
    glm::mat4 lightViewProj_{1.0f};
    bool showDebug_ = false;
    bool software_ = false; // llvmpipe, softpipe or SwiftShader: the cheaper texture and shadow filters
    float anisotropy_ = 1.0f;
    RenderStats stats_;
    bool passTiming_ = false;
    PassTimes passTimes_;
    int currentPass_ = -1; // while a camera draws into a target, all of it counts as Targets
    // Ends the running pass (waiting for the GL) and starts `pass`; -1 ends without starting one.
    void markPass(int pass);
    double passCpuStart_ = 0, passWallStart_ = 0;
};

// Frustum test of a bounding sphere against the six planes of a view-projection matrix.
bool sphereInFrustum(const glm::mat4& viewProj, const glm::vec3& centre, float radius);
// The camera's matrices, left-handed like the engine's space.
glm::mat4 viewMatrix(const engine::Transform& t);
glm::mat4 projectionMatrix(const Camera& camera, float aspect);

} // namespace render
