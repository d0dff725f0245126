/*
 * Draws the world with OpenGL in two steps per frame. drawOffScreen collects the visible mesh
 * items and enabled cameras, fills the texture targets and then the sun's shadow map; drawScreen
 * runs it first if nobody has, then draws the screen cameras into the window, a multisampled
 * buffer or a coarser one stretched over it. Each camera turns the shared items_ into its own
 * draws_, sorted so that neighbours that look alike become one instanced draw, with their matrices
 * in the one instance buffer. Meshes and textures load at first use and are cached by name,
 * failures included. The work needs a current GL context, and the order of uploads and state
 * changes matters throughout.
 */
#include "backends/gl/gl_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <ctime>
#include <tuple>

#include <epoxy/gl.h>
#ifdef __EMSCRIPTEN__
#include <emscripten/html5.h>
#endif
#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>
#include <glm/gtc/constants.hpp>
#include <stb_image.h>

#include "engine/asset_catalogue.h"
#include "engine/content_file.h"
#include "engine/plain_file.h"
#include <fmt/format.h>
#include "render/camera.h"
#include "backends/gl/gl_model.h"
#include "backends/gl/gl_shaders.h"
#include "render/material.h"
#include "render/mesh_renderer.h"

namespace render {
namespace {

// Stands in where a mesh has no material in the library for a slot, so collectDraws has a Material
// to read in either case. It is built once, and callers hold a reference to it.
const Material& defaultMaterial() {
    static const Material m{"", {0.8f, 0.8f, 0.8f, 1.0f}, "", {0, 0, 0, 0}, {}};
    return m;
}

// The new texture is still bound on return; textureFromFile relies on that to add mipmaps and its
// own filters. Wrapping is GL_REPEAT because materials tile and shift their texture coordinates
// past 0..1.
unsigned makeTexture(int w, int h, const unsigned char* rgba, GLint format = GL_RGBA8) {
    unsigned t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexImage2D(GL_TEXTURE_2D, 0, format, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    return t;
}

// The standard sRGB curve, a straight line near black and a power above it: 0.5 becomes about
// 0.214. Colours are converted before they reach the shaders, so that lighting and haze are
// computed on linear values.
float toLinear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }

glm::vec3 toLinear(glm::vec3 c) { return {toLinear(c.r), toLinear(c.g), toLinear(c.b)}; }

// Alpha is coverage, not light, so it passes through unchanged; drawItems later compares it with
// 0.999 to tell opaque from see-through.
glm::vec4 toLinear(glm::vec4 c) { return {toLinear(glm::vec3(c)), c.a}; }

// Meshes flatter than this in the world are left out of the shadow map.
constexpr float kFlatHeight = 0.3f;
// Meshes wider than this are drawn after the rest: the ground and the streets lie under everything.
constexpr float kUnderlayRadius = 100.0f;

// The height is measured in the mesh's own space, before any scale; gather multiplies it by the
// length of the model's y axis. An empty mesh counts as flat.
float heightOf(const MeshData& m) {
    if (m.vertices.empty()) return 0.0f;
    float lo = m.vertices[0].position.y, hi = lo;
    for (const Vertex& v : m.vertices) {
        lo = std::min(lo, v.position.y);
        hi = std::max(hi, v.position.y);
    }
    return hi - lo;
}

// The first three columns are the model's axes, and their lengths are its scales whatever the
// rotation. The largest one keeps a bounding sphere big enough under uneven scaling: scales 1, 3
// and 2 grow the radius by 3.
float largestScale(const glm::mat4& m) {
    return std::max({glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))});
}

// The GL's own name. A browser's WebGL calls itself "WebKit WebGL" and tells the GL under it only
// through an extension.
std::string rendererName() {
#ifdef __EMSCRIPTEN__
    constexpr GLenum kUnmaskedRenderer = 0x9246; // UNMASKED_RENDERER_WEBGL
    // The extension has to be enabled before WebGL accepts the unmasked name as a query; when it
    // cannot be, the plain GL_RENDERER below answers.
    if (emscripten_webgl_enable_extension(emscripten_webgl_get_current_context(), "WEBGL_debug_renderer_info"))
        if (const auto* name = glGetString(kUnmaskedRenderer)) return reinterpret_cast<const char*>(name);
#endif
    const auto* name = glGetString(GL_RENDERER);
    return name ? reinterpret_cast<const char*>(name) : "";
}

// Mesa's llvmpipe or softpipe, or SwiftShader (a browser's GL without a graphics card).
bool softwareRasteriser() {
    // The constructor asks once and keeps the answer, which then sets the sample count, the shadow
    // map's size, the shadow taps, the mipmap filter and how often the texture targets are
    // redrawn.
    const std::string renderer = rendererName();
    for (const char* software : {"llvmpipe", "softpipe", "SwiftShader"})
        if (renderer.find(software) != std::string::npos) return true;
    return false;
}

// The window's colour format, which a multisampled picture must have to be resolved into it: a
// browser's canvas, for one, has no alpha unless asked for. (OpenGL ES names the window's colour
// buffer BACK, desktop GL BACK_LEFT.)
GLenum windowColourFormat() {
#ifdef GL_BACK_LEFT
    constexpr GLenum windowColour = GL_BACK_LEFT;
#else
    constexpr GLenum windowColour = GL_BACK;
#endif
    // Starts at 8 so that a query the GL rejects, which leaves the value alone, reads as a window
    // with alpha.
    GLint alphaBits = 8;
    // The question is about the window, so framebuffer 0 has to be bound, and it stays bound.
    // Callers must bind their own framebuffer after this call.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, windowColour, GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE,
                                          &alphaBits);
    return alphaBits > 0 ? GL_RGBA8 : GL_RGB8;
}

// Sharp roads at a grazing angle. Mesa's software rasteriser takes a slow sampling path for any
// anisotropy (it doubled the lit pass at 2x as at 8x), so there the roads blur a little instead.
float textureAnisotropy(bool software) {
    if (software || (!epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") &&
                     !epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic")))
        return 1.0f;
    // Stays at 1, which means no anisotropy, if the query writes nothing. The cap of 8 limits the
    // texture reads per pixel on cards that offer more.
    float most = 1.0f;
    glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &most);
    return std::min(most, 8.0f);
}

// Where on the screen (NDC y) the sky band starts: the horizon straight ahead, less a margin for
// the ground's far edge seen from a few metres up; -1 (the whole screen) when the camera looks
// near straight up or down.
float skyBottom(const glm::mat4& viewProj, const glm::mat4& inverse) {
    // The middle of the near and far planes, taken back from clip space to the world. This gives
    // the eye point and view direction from the matrix alone, with no need for the camera.
    const glm::vec4 nearCentre = inverse * glm::vec4(0, 0, -1, 1), farCentre = inverse * glm::vec4(0, 0, 1, 1);
    const glm::vec3 eye = glm::vec3(nearCentre) / nearCentre.w;
    const glm::vec3 forward = glm::vec3(farCentre) / farCentre.w - eye;
    const glm::vec2 flat(forward.x, forward.z);
    // The flat part of the view is under a fifth of its length within about 11.5 degrees of
    // straight up or down. The horizon's place is unsteady there, and normalising a near-zero
    // vector would fail.
    if (glm::length(flat) < 0.2f * glm::length(forward)) return -1.0f;
    const glm::vec2 ahead = glm::normalize(flat) * 1000.0f;
    // A point 1000 units ahead at eye height lies practically on the horizon. A level camera sees
    // it at y = 0, so with the margin the sky starts at -0.25; tilting the camera down moves it up
    // the screen.
    const glm::vec4 clip = viewProj * glm::vec4(eye.x + ahead.x, eye.y, eye.z + ahead.y, 1.0f);
    if (clip.w <= 0.0f) return -1.0f;
    constexpr float kMargin = 0.25f;
    return std::clamp(clip.y / clip.w - kMargin, -1.0f, 1.0f);
}

// CPU time used by the whole process, all its threads together, so with a software rasteriser that
// works on several threads it can grow faster than the wall clock.
double cpuNowMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

// The monotonic clock does not jump when the system's time is set, so a difference between two
// readings is a true duration.
double wallNowMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

} // namespace

// The names stand in the order of the pass numbers, so a new pass needs its name at the same
// place. Any number out of range, such as the -1 that means no pass, gives an empty string.
const char* PassTimes::name(int pass) {
    static const char* names[Count] = {"shadow", "depth", "opaque", "sky", "translucent", "minimap"};
    return pass >= 0 && pass < Count ? names[pass] : "";
}

// Ends the running pass and starts the given one; -1 only ends it. Times are added up, so a pass
// entered by several cameras holds their sum.
void GlRenderer::markPass(int pass) {
    if (!passTiming_) return;
    // A texture target is timed as a whole: the depth, opaque and sky marks that drawItems makes
    // inside it are ignored until drawTarget closes it with -1.
    if (currentPass_ == PassTimes::Targets && pass != -1) return;
    // GL calls return before their work is done. Waiting here charges that work to the pass that
    // sent it, at the price of a stall, which is why nothing of this runs with timing off.
    glFinish();
    const double cpu = cpuNowMs(), wall = wallNowMs();
    if (currentPass_ >= 0) {
        passTimes_.cpuMs[currentPass_] += cpu - passCpuStart_;
        passTimes_.wallMs[currentPass_] += wall - passWallStart_;
    }
    currentPass_ = pass;
    passCpuStart_ = cpu;
    passWallStart_ = wall;
}

// Tests a sphere against the six planes held in a view-projection matrix. It errs on the side of
// keeping: a sphere just outside a corner may pass, but one that reaches into the view is not
// dropped.
bool sphereInFrustum(const glm::mat4& m, const glm::vec3& c, float r) {
    // glm stores columns, so the rows are put together by hand. A point's clip x, y, z and w are
    // its dot products with these four.
    const glm::vec4 rows[4] = {
        glm::vec4(m[0][0], m[1][0], m[2][0], m[3][0]), glm::vec4(m[0][1], m[1][1], m[2][1], m[3][1]),
        glm::vec4(m[0][2], m[1][2], m[2][2], m[3][2]), glm::vec4(m[0][3], m[1][3], m[2][3], m[3][3])};
    for (int i = 0; i < 3; ++i)
        for (float sign : {1.0f, -1.0f}) {
            // Inside means -w <= x <= w, and likewise for y and z, so w + x >= 0 and w - x >= 0
            // are the planes of one axis. The z pair fits a depth range of -1 to 1, the one
            // projectionMatrix makes.
            const glm::vec4 plane = rows[3] + sign * rows[i];
            const float len = glm::length(glm::vec3(plane));
            // The planes are not normalised, so the radius is scaled instead. With a length of 2
            // and a sum of -3 the centre lies 1.5 outside: a radius of 2 is kept (-3 is not below
            // -4), a radius of 1 is dropped.
            if (glm::dot(glm::vec3(plane), c) + plane.w < -r * len) return false;
        }
    return true;
}

glm::mat4 viewMatrix(const engine::Transform& t) {
    const glm::vec3 eye = t.position();
    return glm::lookAtLH(eye, eye + t.forward(), t.up());
}

// Both branches are left-handed with depth from -1 to 1, which sphereInFrustum and skyBottom count
// on. Changing the depth convention here means changing them too.
glm::mat4 projectionMatrix(const Camera& camera, float aspect) {
    if (camera.orthographic) {
        // orthographicSize is half the visible height: a size of 50 shows 100 units from bottom to
        // top, and at an aspect of 2 it shows 200 across.
        const float h = camera.orthographicSize, w = h * aspect;
        return glm::orthoLH_NO(-w, w, -h, h, camera.nearClip, camera.farClip);
    }
    return glm::perspectiveLH_NO(glm::radians(camera.fieldOfView), aspect, camera.nearClip, camera.farClip);
}

GlRenderer::GlRenderer(std::string contentRoot) : contentRoot_(std::move(contentRoot)) {
    // Has to come first: the sample count, shadow size, shader defines and anisotropy below all
    // depend on it.
    software_ = softwareRasteriser();
    samples_ = software_ ? 0 : 4;
    shadowSize_ = software_ ? kSoftwareShadowSize : kShadowSize;
    // The define goes in front of the sources, so the number of shadow taps is fixed when the
    // shader is compiled and costs nothing per pixel.
    const std::string meshFragment = std::string(software_ ? "#define SHADOW_TAPS 1\n" : "#define SHADOW_TAPS 4\n") +
                                     shaders::kOutput + shaders::kMeshFragment;
    const std::string skyFragment = std::string(shaders::kOutput) + shaders::kSkyFragment;
    meshShader_ = std::make_unique<GlShader>("mesh", shaders::kMeshVertex, meshFragment.c_str());
    skyShader_ = std::make_unique<GlShader>("sky", shaders::kSkyVertex, skyFragment.c_str());
    shadowShader_ = std::make_unique<GlShader>("shadow", shaders::kShadowVertex, shaders::kShadowFragment);
    lineShader_ = std::make_unique<GlShader>("line", shaders::kLineVertex, shaders::kLineFragment);
    stretchShader_ = std::make_unique<GlShader>("stretch", shaders::kStretchVertex, shaders::kStretchFragment);
    // A core profile refuses to draw without a vertex array bound. The sky and the stretch pass
    // have no vertex data, so they bind this empty one.
    glGenVertexArrays(1, &emptyVao_);
    anisotropy_ = textureAnisotropy(software_);
    // Bound for draws without a texture, so that the shader's sampler has a complete texture
    // behind it whichever way the draw is coloured.
    const unsigned char white[4] = {255, 255, 255, 255};
    whiteTexture_ = makeTexture(1, 1, white);

    glGenTextures(1, &shadowDepth_);
    glBindTexture(GL_TEXTURE_2D, shadowDepth_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadowSize_, shadowSize_, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    // Compared in the sampler with bilinear weights: each tap is already a soft 2x2 test.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    // Clamped, so that a lookup just past the edge reads the border texels and not the opposite
    // side of the map.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Bound where a camera takes no sun shadows, so it never waits for the shadow map being drawn.
    const std::uint32_t farthest = 0xffffffffu;
    glGenTextures(1, &noShadow_);
    glBindTexture(GL_TEXTURE_2D, noShadow_);
    // One texel at the greatest depth, 1.0. With the less-or-equal comparison set below, any
    // reference up to 1 passes, so the lookup answers "lit" everywhere.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, 1, 1, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, &farthest);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowDepth_, 0);
    // The framebuffer has depth alone. Without switching off its colour outputs, older desktop GL
    // would call it incomplete.
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    glGenBuffers(1, &instanceVbo_);
    glGenVertexArrays(1, &lineVao_);
    glGenBuffers(1, &lineVbo_);
    glBindVertexArray(lineVao_);
    glBindBuffer(GL_ARRAY_BUFFER, lineVbo_);
    glEnableVertexAttribArray(0);
    // Six floats to a vertex, position and then colour, in the order drawDebug writes them. The
    // vertex array remembers this layout and the buffer, so drawing only has to bind it.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(float) * 6, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(float) * 6, reinterpret_cast<void*>(sizeof(float) * 3));
    glBindVertexArray(0);
}

// The GL context must still be current here. Names of 0, from refused textures or view buffers
// that were never made, are ignored by the glDelete calls.
GlRenderer::~GlRenderer() {
    for (auto& [name, t] : textures_) glDeleteTextures(1, &t);
    for (auto& [name, t] : targets_) {
        glDeleteFramebuffers(1, &t.fbo);
        glDeleteTextures(1, &t.colour);
        glDeleteRenderbuffers(1, &t.depth);
    }
    glDeleteFramebuffers(1, &shadowFbo_);
    for (ViewBuffer* b : {&multisampled_, &scaled_}) {
        glDeleteFramebuffers(1, &b->fbo);
        glDeleteRenderbuffers(1, &b->depth);
    }
    glDeleteRenderbuffers(1, &multisampled_.colour);
    glDeleteTextures(1, &scaled_.colour);
    glDeleteTextures(1, &noShadow_);
    glDeleteTextures(1, &shadowDepth_);
    glDeleteTextures(1, &whiteTexture_);
    glDeleteBuffers(1, &lineVbo_);
    glDeleteBuffers(1, &instanceVbo_);
    glDeleteVertexArrays(1, &lineVao_);
    glDeleteVertexArrays(1, &emptyVao_);
}

// Returns the cached mesh or makes it: built-in primitives win over a catalogue file of the same
// name. Null means there is nothing to draw, and gather skips the item.
const GlRenderer::Drawable* GlRenderer::drawableFor(engine::World& world, std::string_view name) {
    auto it = meshes_.find(name);
    if (it != meshes_.end()) return it->second.get();
    std::unique_ptr<Drawable> d;
    const auto* assets = world.findService<engine::AssetCatalogue>();
    if (auto data = primitiveMesh(name)) {
        d = std::make_unique<Drawable>();
        d->radius = data->radius();
        d->height = heightOf(*data);
        // Primitives carry no colour of their own, so without a material they get the default one;
        // the parts of a model bring their base colour along.
        d->parts.push_back({std::make_unique<GlMesh>(*data), 0, std::nullopt});
    } else if (assets) {
        if (const auto* file = assets->find(engine::AssetKind::Mesh, name); file && !file->empty()) {
            try {
                d = std::make_unique<Drawable>();
                // Radius and height are the largest of any part, so culling and the shadow choice
                // treat the model as one body.
                for (ModelPart& p : loadModel(file->string(), contentRoot_)) {
                    d->radius = std::max(d->radius, p.mesh.radius());
                    d->height = std::max(d->height, heightOf(p.mesh));
                    d->parts.push_back({std::make_unique<GlMesh>(p.mesh), p.slot, p.baseColour});
                }
            } catch (const std::exception& e) {
                world.log().warning(e.what());
                // A failure part way through drops the parts already made, so a model is drawn
                // whole or not at all.
                d.reset();
            }
        }
    }
    // The plain pointer stays good after the move: the Drawable itself stays where it is on the
    // heap, and only its owner changes.
    Drawable* out = d.get();
    meshes_.emplace(std::string(name), std::move(d)); // a miss is remembered too, and said once
    // A model "house" is paired with "house_far" when the catalogue has a file for it. Names that
    // already end in "_far" look for no twin, which ends the recursion after one step.
    const std::string farName = std::string(name) + "_far";
    if (out && assets && !name.ends_with("_far"))
        if (const auto* file = assets->find(engine::AssetKind::Mesh, farName); file && !file->empty())
            out->far = drawableFor(world, farName);
    return out;
}

// Returns 0 with `problem` filled in when the picture is refused, otherwise a texture that the
// caller owns.
unsigned GlRenderer::textureFromFile(const std::string& bytes, std::string& problem) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const int size = static_cast<int>(bytes.size());
    int w = 0, h = 0, n = 0;
    // Only the header is read here, so an oversized picture is turned away before memory for its
    // pixels is taken. If even the header makes no sense, the decoder below reports why.
    if (stbi_info_from_memory(data, size, &w, &h, &n) && (w > engine::kMaxTextureSide || h > engine::kMaxTextureSide)) {
        problem = fmt::format("{}x{} pixels, over the budget of {} a side", w, h, engine::kMaxTextureSide);
        return 0;
    }
    // The 4 asks for RGBA whatever the file holds, as makeTexture expects. Rows are then a
    // multiple of four bytes, which fits GL's default row alignment.
    unsigned char* px = stbi_load_from_memory(data, size, &w, &h, &n, 4);
    if (!px) {
        problem = fmt::format("cannot be decoded as a picture (the decoder says \"{}\")", stbi_failure_reason());
        return 0;
    }
    const unsigned t = makeTexture(w, h, px);
    glGenerateMipmap(GL_TEXTURE_2D);
    // Trilinear where it is free; a software rasteriser reads half the texels from the nearest level.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    software_ ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR);
    if (anisotropy_ > 1.0f) glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, anisotropy_);
    // glTexImage2D has copied the pixels by now, so they can go.
    stbi_image_free(px);
    return t;
}

// Gives the texture for a material's name, loading it the first time. 0 means untextured, and
// drawBatches then binds the white texel in its place.
unsigned GlRenderer::fileTexture(std::string_view name) {
    if (name.empty()) return 0;
    auto it = textures_.find(name);
    if (it != textures_.end()) return it->second;
    std::string path = contentRoot_ + "/textures/" + std::string(name);
    // Adds ".png" unless the path ends in it: "road" becomes "road.png", and "road.jpg" becomes
    // "road.jpg.png". The fixed "/textures/" part makes the path at least ten characters long, so
    // size() - 4 cannot wrap below zero.
    if (path.find('.') == std::string::npos || path.rfind(".png") != path.size() - 4) path += ".png";
    unsigned t = 0;
    // Asked before the file is opened, so a name that leads out of the content root is refused
    // without being read.
    std::string problem = engine::outsideRootProblem(contentRoot_, path);
    if (problem.empty()) {
        if (const engine::FileBytes file = engine::readPlainFile(path, engine::kMaxTextureFileBytes);
            !file.problem.empty())
            problem = file.problem;
        else t = textureFromFile(file.bytes, problem);
    }
    // There is no world to log to here, so the message waits for the next drawOffScreen.
    if (!problem.empty()) refusedTextures_.push_back(fmt::format("texture {}: {}; drawn without it", path, problem));
    // A 0 is stored as well; otherwise a bad file would be read and reported again for each draw
    // that names it.
    textures_.emplace(std::string(name), t);
    return t;
}

// Only looks up: 0 until a camera with this target name has been drawn for the first time.
unsigned GlRenderer::renderTexture(std::string_view name) const {
    auto it = targets_.find(name);
    return it == targets_.end() ? 0 : it->second.colour;
}

// Makes the target on first use, a fixed square of kTargetSize whatever the window's size. Making
// one leaves its framebuffer bound, and drawTarget binds it again in either case.
GlRenderer::Target& GlRenderer::target(const std::string& name) {
    auto it = targets_.find(name);
    if (it != targets_.end()) return it->second;
    Target t;
    glGenTextures(1, &t.colour);
    glBindTexture(GL_TEXTURE_2D, t.colour);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kTargetSize, kTargetSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenRenderbuffers(1, &t.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, kTargetSize, kTargetSize);
    glGenFramebuffers(1, &t.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.colour, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    return targets_.emplace(name, t).first->second;
}

// Builds the list that all cameras and the shadow map of this frame share. Items keep plain
// pointers to their renderers, so the world must not free those before drawScreen is done.
void GlRenderer::gather(engine::World& world) {
    items_.clear();
    for (const auto& o : world.objects()) {
        if (!o->activeInHierarchy() || o->destroyed()) continue;
        auto r = o->getComponent<MeshRenderer>();
        if (!r || !r->enabled() || r->mesh.empty()) continue;
        // A mesh seen for the first time is loaded right here, within the frame.
        if (const Drawable* d = drawableFor(world, r->mesh.name)) {
            const glm::mat4 model = o->transform().localToWorld();
            // Roads, kerbs and the ground cast no shadow worth a pass over the whole map.
            const bool casts = d->height * glm::length(glm::vec3(model[1])) > kFlatHeight ||
                               d->radius * largestScale(model) < kUnderlayRadius;
            // The radius is in world units from here on, so the culling tests use it as it is.
            // They take the model's origin as the sphere's centre.
            items_.push_back({r.get(), d, d->radius * largestScale(model), casts, o->layer(), model});
        }
    }
}

// The pictures for the UI and the shadow map, nothing on the screen: the window sends them before
// it presents the last frame, so a software rasteriser fills them while that frame is still being
// finished, and the screen's passes never wait for them.
void GlRenderer::drawOffScreen(engine::World& world) {
    for (const std::string& refusal : refusedTextures_) world.log().warning(refusal);
    refusedTextures_.clear();
    // Reset here and not in drawScreen, so the figures cover the off-screen and the screen half of
    // one frame together.
    stats_ = {};
    ++frame_;
    gather(world);
    std::vector<Camera*>& cameras = cameras_;
    cameras.clear();
    for (const auto& o : world.objects())
        if (o->activeInHierarchy() && !o->destroyed())
            if (auto c = o->getComponent<Camera>(); c && c->enabled()) cameras.push_back(c.get());
    // Stable (cameras of equal depth keep their scene order), without the buffer std::stable_sort allocates.
    auto before = [](const Camera* a, const Camera* b) {
        // Texture targets come before all screen cameras, whatever their depth. drawScreen relies
        // on this: if the last camera has a target, there is no screen camera at all.
        if (a->targetTexture.empty() != b->targetTexture.empty()) return !a->targetTexture.empty();
        return a->depth < b->depth;
    };
    // An insertion sort: a camera moves forward only while it is strictly before its neighbour, so
    // equal ones keep their order. It is quick for the handful of cameras a scene has.
    for (std::size_t i = 1; i < cameras.size(); ++i)
        for (std::size_t j = i; j > 0 && before(cameras[j], cameras[j - 1]); --j) std::swap(cameras[j], cameras[j - 1]);

    for (const Camera* c : cameras)
        if (!c->targetTexture.empty()) drawTarget(world, *c);
    // The shadow map follows the first screen camera, so the sun's shadows stay sharp near it.
    for (const Camera* c : cameras)
        if (c->targetTexture.empty()) {
            const auto& t = c->object().transform();
            markPass(PassTimes::Shadow);
            // The centre lies half the range ahead of the camera, so most of the map is spent on
            // what is in view. With a range of 60 it sits 30 in front, reaching about 90 ahead and
            // 30 behind.
            drawShadowMap(t.position() + t.forward() * lighting.shadowRange * 0.5f, c);
            markPass(-1);
            break;
        }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Hands the commands to the GL now, so that it can work on them before the next call comes.
    glFlush();
    offScreenDrawn_ = true;
}

void GlRenderer::drawTarget(engine::World& world, const Camera& c) {
    Target& t = target(c.targetTexture);
    // A software rasteriser redraws a picture every second frame: the minimap's marks move less
    // than a pixel a frame, so the skipped frames do not show.
    if (software_ && t.drawnAt == frame_ - 1) return;
    // Set only when the target is really drawn, so on a software rasteriser drawn and skipped
    // frames take turns: drawn in 10, skipped in 11, drawn in 12.
    t.drawnAt = frame_;
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glViewport(0, 0, kTargetSize, kTargetSize);
    glClearColor(c.clearColour.r, c.clearColour.g, c.clearColour.b, c.clearColour.a);
    // glClear obeys the depth mask, so writing must be on or the old depth would stay.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    markPass(PassTimes::Targets);
    drawCamera(world, c, {kTargetSize, kTargetSize}, false);
    markPass(-1);
    ++stats_.cameras;
}

// Draws the second half of the frame, doing the first half itself when drawOffScreen was not
// called. The flag is cleared right away, so each frame gathers the world afresh.
void GlRenderer::drawScreen(engine::World& world, glm::ivec2 drawable) {
    if (!offScreenDrawn_) drawOffScreen(world);
    offScreenDrawn_ = false;
    const std::vector<Camera*>& cameras = cameras_;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, drawable.x, drawable.y);
    // With no screen camera nothing else would paint the window, so it is cleared to black.
    if (cameras.empty() || !cameras.back()->targetTexture.empty()) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    const glm::ivec2 view = viewSize(drawable);
    // 0 stands for the window itself, here and in `multisampled`, as framebuffer 0 does in GL.
    const unsigned scaled = view == drawable ? 0 : scaledFramebuffer(view);
    const unsigned multisampled = screenFramebuffer(view);
    // Cameras draw into the samples when there are any. Those are then resolved into the scaled
    // buffer, or straight into the window when there is none.
    const unsigned into = multisampled ? multisampled : scaled;
    bool firstScreen = true;
    for (const Camera* c : cameras) {
        if (!c->targetTexture.empty()) continue;
        glBindFramebuffer(GL_FRAMEBUFFER, into);
        glViewport(0, 0, view.x, view.y);
        // Later screen cameras draw over the earlier ones, clearing only depth; the sky covers
        // every pixel a perspective camera leaves empty, so its colour needs no clearing.
        glClearColor(c->clearColour.r, c->clearColour.g, c->clearColour.b, 1);
        glDepthMask(GL_TRUE);
        glClear(firstScreen && c->orthographic ? GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT : GL_DEPTH_BUFFER_BIT);
        firstScreen = false;
        drawCamera(world, *c, view, true);
        markPass(-1);
        ++stats_.cameras;
    }
    if (!firstScreen) {
        // GL resolves samples only between areas of equal size, so the change of size is left to
        // the stretch that follows.
        if (multisampled) blit(multisampled, scaled, view, view, GL_NEAREST); // the samples resolved
        if (scaled) stretchOverWindow(drawable);
    }
    // The steps above leave other framebuffers and sizes set; whoever draws next finds the whole
    // window bound.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, drawable.x, drawable.y);
}

glm::ivec2 GlRenderer::viewSize(glm::ivec2 drawable) const {
    if (renderScale_ >= 1.0f) return drawable;
    // At a scale of 0.7 a 1280x720 window gives a view of 896x504. The lower bound of 1 keeps a
    // tiny or empty window from asking for a buffer without pixels.
    return glm::max(glm::ivec2(1), glm::ivec2(glm::round(glm::vec2(drawable) * renderScale_)));
}

void GlRenderer::setRenderScale(float scale) { renderScale_ = std::clamp(scale, 0.1f, 1.0f); }

// The framebuffer the screen's cameras draw into: the window's own, or a multisampled one of the
// view's size (made again when the size or the sample count changes).
unsigned GlRenderer::screenFramebuffer(glm::ivec2 size) {
    ViewBuffer& m = multisampled_;
    if (samples_ == 0 || size.x <= 0 || size.y <= 0) return 0;
    if (m.fbo && m.size == size && m.samples == samples_) return m.fbo;
    GLint most = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &most);
    // The GL may offer fewer samples than wanted. One sample or none brings nothing over drawing
    // straight into the view, so 0 is returned.
    const int samples = std::min(samples_, int(most));
    if (samples <= 1) return 0;
    if (!m.fbo) {
        glGenFramebuffers(1, &m.fbo);
        glGenRenderbuffers(1, &m.colour);
        glGenRenderbuffers(1, &m.depth);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, m.colour);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, windowColourFormat(), size.x, size.y);
    glBindRenderbuffer(GL_RENDERBUFFER, m.depth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, size.x, size.y);
    const bool complete = attach(m.fbo, m.colour, m.depth);
    m.size = size;
    // Keeps the wanted count, not the one granted. With 4 wanted and 2 granted, storing 2 would
    // fail the comparison above on each call and make the buffers again every frame.
    m.samples = samples_;
    if (!complete) {
        // Switches multisampling off for good, so the failed set-up is not tried again each frame.
        samples_ = 0; // the GL cannot: draw without, as before
        return 0;
    }
    return m.fbo;
}

// The view drawn coarser than the window: one buffer of its size, its colour a texture that is
// stretched over the window after. Its format is the window's, so multisampled views resolve into it.
unsigned GlRenderer::scaledFramebuffer(glm::ivec2 size) {
    ViewBuffer& s = scaled_;
    if (s.fbo && s.size == size) return s.fbo;
    if (!s.fbo) {
        glGenFramebuffers(1, &s.fbo);
        glGenTextures(1, &s.colour);
        glGenRenderbuffers(1, &s.depth);
    }
    const GLenum format = windowColourFormat();
    // OpenGL ES wants the pixel format to match the internal one even when no pixels are given,
    // hence RGB for RGB8 and RGBA for RGBA8.
    glBindTexture(GL_TEXTURE_2D, s.colour);
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), size.x, size.y, 0, format == GL_RGBA8 ? GL_RGBA : GL_RGB,
                 GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindRenderbuffer(GL_RENDERBUFFER, s.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.x, size.y);
    s.size = size;
    if (!attach(s.fbo, s.colour, s.depth, true)) {
        renderScale_ = 1.0f; // the GL cannot: the whole window, as before
        return 0;
    }
    return s.fbo;
}

// Joins colour and depth to the framebuffer and reports whether the GL can draw into it.
// Framebuffer 0 is bound afterwards, so callers must bind the one they want.
bool GlRenderer::attach(unsigned fbo, unsigned colour, unsigned depth, bool colourIsTexture) {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    if (colourIsTexture) glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
    else glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return complete;
}

void GlRenderer::stretchOverWindow(glm::ivec2 drawable) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, drawable.x, drawable.y);
    // The copy must reach every pixel unblended, whatever state the last camera left. drawItems
    // sets the depth test, culling and blending it needs itself.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    stretchShader_->use();
    stretchShader_->set("uView", 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, scaled_.colour);
    glBindVertexArray(emptyVao_);
    // One triangle without vertex data: the shader has to place its corners by vertex number.
    glDrawArrays(GL_TRIANGLES, 0, 3);
}

void GlRenderer::blit(unsigned from, unsigned to, glm::ivec2 fromSize, glm::ivec2 toSize, unsigned filter) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
    glBlitFramebuffer(0, 0, fromSize.x, fromSize.y, 0, 0, toSize.x, toSize.y, GL_COLOR_BUFFER_BIT, filter);
}

void GlRenderer::countDraw(const GlMesh& mesh, int instances) {
    ++stats_.drawCalls;
    stats_.triangles += long(mesh.triangles()) * instances;
}

void GlRenderer::drawShadowMap(const glm::vec3& centre, const Camera* viewer) {
    const float r = lighting.shadowRange;
    // lookAt needs an up direction that is not parallel to the view. With the sun almost overhead,
    // world up would be, so z takes its place.
    const glm::vec3 up = std::abs(lighting.toSun.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    // The map moves in whole texels, so shadow edges stay put while the camera moves.
    const glm::mat4 lightView = glm::lookAtLH(lighting.toSun * 200.0f, glm::vec3(0.0f), up);
    // The map spans twice the range: a range of 64 on 2048 texels makes a texel 0.0625 wide, and a
    // centre at 10.03 moves back to 10.0.
    const float texel = 2.0f * r / float(shadowSize_);
    glm::vec3 c = glm::vec3(lightView * glm::vec4(centre, 1.0f));
    c.x = std::floor(c.x / texel) * texel;
    c.y = std::floor(c.y / texel) * texel;
    // The centre is in light space, where z is the distance along the light, so casters up to 200
    // units before or behind it are caught. Each camera's mesh pass reuses this matrix.
    lightViewProj_ = glm::orthoLH_NO(c.x - r, c.x + r, c.y - r, c.y + r, c.z - 200.0f, c.z + 200.0f) * lightView;
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glViewport(0, 0, shadowSize_, shadowSize_);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depths back a little, more so on steep slopes, so that lit surfaces do not
    // shade themselves in stripes.
    glPolygonOffset(2.0f, 4.0f);
    shadowShader_->use();
    shadowShader_->set("uLightViewProj", lightViewProj_);
    // Casters by part, one instanced draw per part; a model's far twin casts the same shadow. What
    // the screen's camera does not see (the map's markers) casts nothing.
    draws_.clear();
    for (const Item& it : items_) {
        if (!it.castsShadow || (viewer && !viewer->seesLayer(it.layer)) ||
            !sphereInFrustum(lightViewProj_, glm::vec3(it.model[3]), it.radius))
            continue;
        const Drawable* d = it.drawable->far ? it.drawable->far : it.drawable;
        // Depth drawing needs only the part and the matrix, so the fields for the look stay empty.
        for (const Part& p : d->parts) draws_.push_back({&p, 0, {}, {}, {}, {}, it.model, 0.0f, false});
    }
    // drawDepth joins neighbours alone, so equal parts have to stand side by side. The order
    // between different parts does not matter here.
    std::sort(draws_.begin(), draws_.end(), [](const Draw& a, const Draw& b) { return a.part < b.part; });
    drawDepth(0, draws_.size());
    glDisable(GL_POLYGON_OFFSET_FILL);
}

// Draws a range of draws_ with whatever depth shader is in use, one instanced draw for each run of
// the same part. It replaces the contents of the instance buffer, so drawItems uploads again after
// it.
void GlRenderer::drawDepth(std::size_t from, std::size_t to) {
    matrices_.clear();
    for (std::size_t i = from; i < to; ++i) matrices_.push_back(draws_[i].model);
    uploadInstances(matrices_);
    for (std::size_t i = from; i < to;) {
        std::size_t j = i;
        while (j < to && draws_[j].part == draws_[i].part) ++j;
        // Offsets count from the start of the range, since only the range was uploaded. For parts
        // A, A, B the second draw starts at 128 bytes, two matrices of 64.
        draws_[i].part->mesh->drawInstanced(instanceVbo_, (i - from) * sizeof(glm::mat4), int(j - i));
        countDraw(*draws_[i].part->mesh, int(j - i));
        i = j;
    }
}

void GlRenderer::drawCamera(engine::World& world, const Camera& camera, glm::ivec2 size, bool toScreen) {
    const auto& t = camera.object().transform();
    // A view without height would divide by zero, so it counts as square.
    const float aspect = size.y > 0 ? float(size.x) / float(size.y) : 1.0f;
    const glm::mat4 viewProj = projectionMatrix(camera, aspect) * viewMatrix(t);
    drawItems(world, camera, viewProj, t.position());
    // Debug lines go on the screen only, after everything else of this camera, and stay out of the
    // texture targets.
    if (showDebug_ && toScreen) drawDebug(world, viewProj);
}

// After the opaque meshes, at the far plane: only the pixels nothing covers are shaded.
void GlRenderer::drawSky(const glm::mat4& viewProj) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    const glm::mat4 inverse = glm::inverse(viewProj);
    const float bottom = skyBottom(viewProj, inverse);
    // The horizon lies above the top edge, so no sky can show.
    if (bottom >= 1.0f) return;
    skyShader_->use();
    skyShader_->set("uBottom", bottom);
    skyShader_->set("uInverseViewProj", inverse);
    skyShader_->set("uZenith", toLinear(lighting.zenith));
    skyShader_->set("uHorizon", toLinear(lighting.horizon));
    skyShader_->set("uGround", toLinear(lighting.ground));
    glBindVertexArray(emptyVao_);
    // Two triangles without vertex data. They are counted by hand below, as there is no GlMesh for
    // countDraw to ask.
    glDrawArrays(GL_TRIANGLES, 0, 6);
    ++stats_.drawCalls;
    stats_.triangles += 2;
    glDepthMask(GL_TRUE);
}

// Turns the items this camera can see into one Draw per part, with colours, texture and offset
// already settled, so sorting and batching compare plain values.
void GlRenderer::collectDraws(engine::World& world, const Camera& camera, const glm::mat4& viewProj,
                              const glm::vec3& eye) {
    const auto* library = world.findService<MaterialLibrary>();
    const bool perspective = !camera.orthographic;
    draws_.clear();
    for (const Item& it : items_) {
        if (!camera.seesLayer(it.layer)) continue;
        const glm::vec3 centre(it.model[3]);
        const float distance = glm::distance(centre, eye);
        // Past the haze's end a mesh is the haze's colour: it is left out.
        if ((perspective && distance - it.radius > lighting.fogEnd) || !sphereInFrustum(viewProj, centre, it.radius)) {
            ++stats_.culled;
            continue;
        }
        // The distance is per camera, so one model can be drawn near in one view and far in
        // another.
        const Drawable* d = it.drawable->far && distance > kFarModelDistance ? it.drawable->far : it.drawable;
        for (const Part& part : d->parts) {
            const std::size_t slot = std::size_t(part.slot);
            // Holds the material while its values are copied into the Draw; nothing in draws_
            // points back to it.
            std::shared_ptr<const Material> shared;
            if (library && slot < it.renderer->materials.size())
                shared = library->find(it.renderer->materials[slot].name);
            const Material& m = shared ? *shared : defaultMaterial();
            // A material from the library wins over the model's own base colour, and the default's
            // grey serves parts that have neither. A colour override on the renderer then beats
            // them all.
            const glm::vec4 own = shared || !part.baseColour ? m.colour : *part.baseColour;
            const glm::vec4 colour = toLinear(it.renderer->colourOverride(slot).value_or(own));
            glm::vec2 offset = it.renderer->textureOffset(slot, "_MainTex");
            // An offset of zero on the renderer counts as unset, and the material's own offset is
            // used.
            if (auto o = m.textureOffsets.find("_MainTex"); o != m.textureOffsets.end() && offset == glm::vec2(0))
                offset = o->second;
            // The scale is applied after the conversion, so doubling it doubles the light given
            // off.
            const glm::vec3 emission = toLinear(glm::vec3(m.emission)) * it.renderer->emissionScale(slot);
            draws_.push_back({&part, fileTexture(m.texture), colour, emission, offset, m.tile, it.model, distance,
                              it.radius > kUnderlayRadius});
        }
    }
}

void GlRenderer::drawItems(engine::World& world, const Camera& camera, const glm::mat4& viewProj,
                           const glm::vec3& eye) {
    const bool perspective = !camera.orthographic;
    collectDraws(world, camera, viewProj, eye);
    // Opaque first, grouped so that everything that looks the same is one instanced draw; then
    // the see-through ones, furthest first.
    auto translucent = [](const Draw& d) { return d.colour.a < 0.999f; };
    // Compares every field that sameLook does before the distance, so draws that look alike end up
    // side by side, nearest first. A field added to one must be added to the other, or batches
    // break up or mix looks.
    auto less = [&](const Draw& a, const Draw& b) {
        if (translucent(a) != translucent(b)) return translucent(b);
        if (translucent(a)) return a.distance > b.distance;
        if (a.part != b.part) return a.part < b.part;
        if (a.texture != b.texture) return a.texture < b.texture;
        for (int i = 0; i < 4; ++i)
            if (a.colour[i] != b.colour[i]) return a.colour[i] < b.colour[i];
        for (int i = 0; i < 3; ++i)
            if (a.emission[i] != b.emission[i]) return a.emission[i] < b.emission[i];
        if (a.offset.x != b.offset.x) return a.offset.x < b.offset.x;
        if (a.offset.y != b.offset.y) return a.offset.y < b.offset.y;
        if (a.tile.x != b.tile.x) return a.tile.x < b.tile.x;
        if (a.tile.y != b.tile.y) return a.tile.y < b.tile.y;
        return a.distance < b.distance;
    };
    std::sort(draws_.begin(), draws_.end(), less);
    // The sort has put all opaque draws in front, so the first see-through one marks the split.
    const std::size_t opaque = std::size_t(std::find_if(draws_.begin(), draws_.end(), translucent) - draws_.begin());
    orderFrontToBack(opaque);

    glEnable(GL_DEPTH_TEST);
    // Less-or-equal, not less: the lit pass draws the same surfaces again, and their depth equals
    // what the depth pass left.
    glDepthFunc(GL_LEQUAL);
    // Opaque meshes are closed or seen from one side, so their far sides are never shaded; the
    // see-through ones (a zone's column, seen from inside too) keep both.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glDisable(GL_BLEND);
    if (perspective) {
        // Depth first, so the lit pass shades each pixel once however the batches overlap.
        shadowShader_->use();
        // The depth-only shader serves here too, with the camera's matrix in the place of the
        // light's.
        shadowShader_->set("uLightViewProj", viewProj);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        markPass(PassTimes::Depth);
        drawDepth(0, opaque);
        // Sent on its own, so the rasteriser fills depth while the lit batches are still being sent.
        glFlush();
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    }
    meshShader_->use();
    meshShader_->set("uViewProj", viewProj);
    meshShader_->set("uLightViewProj", lightViewProj_);
    meshShader_->set("uToSun", lighting.toSun);
    meshShader_->set("uSunColour", lighting.sunColour);
    meshShader_->set("uAmbient", lighting.ambient);
    meshShader_->set("uCameraPos", eye);
    meshShader_->set("uFogColour", toLinear(lighting.horizon));
    // For an orthographic camera the haze starts so far out that no mesh reaches it.
    meshShader_->set("uFogRange", perspective ? glm::vec2(lighting.fogStart, lighting.fogEnd) : glm::vec2(1e8f, 2e8f));
    meshShader_->set("uTexture", 0);
    meshShader_->set("uShadow", 1);
    // A top-down map needs no sun shadows.
    meshShader_->set("uShadowed", perspective ? 1.0f : 0.0f);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, perspective ? shadowDepth_ : noShadow_);
    // Unit 0 has to be active again, because drawBatches binds its textures to whichever unit is
    // active and would otherwise replace the shadow map.
    glActiveTexture(GL_TEXTURE0);

    matrices_.clear();
    for (const Draw& d : draws_) matrices_.push_back(d.model);
    // Uploads all draws, opaque and see-through, in their final order, so in drawBatches a draw's
    // index is also its matrix's place in the buffer.
    uploadInstances(matrices_);
    markPass(PassTimes::Opaque);
    drawBatches(0, opaque);
    glDisable(GL_CULL_FACE);
    markPass(PassTimes::Sky);
    if (perspective) drawSky(viewProj);
    markPass(PassTimes::Translucent);
    if (opaque < draws_.size()) {
        // The sky has put its own shader in use. The uniforms set above belong to the mesh shader
        // and are still in place.
        meshShader_->use();
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // See-through surfaces are tested against the opaque depth but do not write their own, so
        // one does not cut out another behind it.
        glDepthMask(GL_FALSE);
        drawBatches(opaque, draws_.size());
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
}

// Batches nearest first, and the copies within a batch nearest first, so the depth test turns
// away most hidden pixels before they are shaded; the wide underlays come last.
void GlRenderer::orderFrontToBack(std::size_t count) {
    groups_.clear();
    for (std::size_t i = 0; i < count;) {
        std::size_t j = i + 1;
        while (j < count && sameLook(draws_[j], draws_[i])) ++j;
        // The first draw of a batch is its nearest, as the sort ended on distance. Batches at 30,
        // at 10 and an underlay at 5 come out as 10, 30, underlay.
        const float distance = draws_[i].underlay ? std::numeric_limits<float>::max() : draws_[i].distance;
        groups_.push_back({i, j - i, distance});
        i = j;
    }
    std::sort(groups_.begin(), groups_.end(), [](const Group& a, const Group& b) {
        // Equal distances fall back on the earlier position, which keeps the order settled between
        // underlays, all of which share the largest distance.
        return a.distance != b.distance ? a.distance < b.distance : a.first < b.first;
    });
    sorted_.clear();
    for (const Group& g : groups_)
        sorted_.insert(sorted_.end(), draws_.begin() + long(g.first), draws_.begin() + long(g.first + g.count));
    // Copied back over the same range, so the see-through draws after it keep their places. The
    // scratch lists are members, which lets them reuse their memory from frame to frame.
    std::copy(sorted_.begin(), sorted_.end(), draws_.begin());
}

// Decides what may share one instanced draw: all that drawBatches sets per batch has to be equal,
// and only the matrix may differ.
bool GlRenderer::sameLook(const Draw& a, const Draw& b) {
    return a.part == b.part && a.texture == b.texture && a.colour == b.colour && a.emission == b.emission &&
           a.offset == b.offset && a.tile == b.tile;
}

// Needs the matrices of the whole draws_ list in the instance buffer and the mesh shader in use.
// See-through draws are joined only where equal looks happen to be neighbours, so their
// far-to-near order holds.
void GlRenderer::drawBatches(std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to;) {
        std::size_t j = i;
        while (j < to && sameLook(draws_[j], draws_[i])) ++j;
        const Draw& d = draws_[i];
        glBindTexture(GL_TEXTURE_2D, d.texture ? d.texture : whiteTexture_);
        meshShader_->set("uTextured", d.texture ? 1.0f : 0.0f);
        meshShader_->set("uColour", d.colour);
        meshShader_->set("uEmission", d.emission);
        meshShader_->set("uOffset", d.offset);
        meshShader_->set("uTile", d.tile);
        d.part->mesh->drawInstanced(instanceVbo_, i * sizeof(glm::mat4), int(j - i));
        countDraw(*d.part->mesh, int(j - i));
        stats_.drawn += int(j - i);
        ++stats_.batches;
        i = j;
    }
}

// glBufferData gives the buffer new storage each time, so draws already sent keep the matrices
// they were sent with.
void GlRenderer::uploadInstances(const std::vector<glm::mat4>& matrices) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(matrices.size() * sizeof(glm::mat4)), matrices.data(),
                 GL_STREAM_DRAW);
}

void GlRenderer::drawDebug(engine::World& world, const glm::mat4& viewProj) {
    std::vector<float>& data = debugLines_;
    data.clear();
    auto push = [&](const glm::vec3& p, const glm::vec4& c) {
        data.insert(data.end(), {p.x, p.y, p.z, c.r, c.g, c.b});
    };
    for (const auto& l : world.debugDraw().lines()) {
        push(l.from, l.colour);
        push(l.to, l.colour);
    }
    // A sphere is shown as three circles, one in each plane of two axes, with 24 segments each:
    // 144 vertices in all.
    for (const auto& s : world.debugDraw().spheres())
        for (int axis = 0; axis < 3; ++axis)
            for (int i = 0; i < 24; ++i) {
                auto at = [&](int k) {
                    // Step 24 is a full turn, so the last segment closes the circle.
                    const float a = glm::two_pi<float>() * k / 24;
                    glm::vec3 p{0};
                    p[axis] = std::cos(a) * s.radius;
                    p[(axis + 1) % 3] = std::sin(a) * s.radius;
                    return s.centre + p;
                };
                push(at(i), s.colour);
                push(at(i + 1), s.colour);
            }
    if (data.empty()) return;
    // Without the depth test the lines show through the meshes in front of them.
    glDisable(GL_DEPTH_TEST);
    lineShader_->use();
    lineShader_->set("uViewProj", viewProj);
    glBindVertexArray(lineVao_);
    glBindBuffer(GL_ARRAY_BUFFER, lineVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_LINES, 0, static_cast<int>(data.size() / 6));
}

} // namespace render
