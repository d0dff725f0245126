#include "backends/gl/gl_renderer.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include <epoxy/gl.h>
#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>
#include <glm/gtc/constants.hpp>
#include <stb_image.h>

#include "engine/asset_catalogue.h"
#include "engine/content_file.h"
#include <fmt/format.h>
#include "render/camera.h"
#include "backends/gl/gl_model.h"
#include "backends/gl/gl_shaders.h"
#include "render/material.h"
#include "render/mesh_renderer.h"

namespace render {
namespace {

const Material& defaultMaterial() {
    static const Material m{"", {0.8f, 0.8f, 0.8f, 1.0f}, "", {0, 0, 0, 0}, {}};
    return m;
}

unsigned makeTexture(int w, int h, const unsigned char* rgba) {
    unsigned t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    return t;
}

} // namespace

bool sphereInFrustum(const glm::mat4& m, const glm::vec3& c, float r) {
    const glm::vec4 rows[4] = {glm::vec4(m[0][0], m[1][0], m[2][0], m[3][0]), glm::vec4(m[0][1], m[1][1], m[2][1], m[3][1]),
                               glm::vec4(m[0][2], m[1][2], m[2][2], m[3][2]), glm::vec4(m[0][3], m[1][3], m[2][3], m[3][3])};
    for (int i = 0; i < 3; ++i)
        for (float sign : {1.0f, -1.0f}) {
            const glm::vec4 plane = rows[3] + sign * rows[i];
            const float len = glm::length(glm::vec3(plane));
            if (glm::dot(glm::vec3(plane), c) + plane.w < -r * len) return false;
        }
    return true;
}

glm::mat4 viewMatrix(const engine::Transform& t) {
    const glm::vec3 eye = t.position();
    return glm::lookAtLH(eye, eye + t.forward(), t.up());
}

glm::mat4 projectionMatrix(const Camera& camera, float aspect) {
    if (camera.orthographic) {
        const float h = camera.orthographicSize, w = h * aspect;
        return glm::orthoLH_NO(-w, w, -h, h, camera.nearClip, camera.farClip);
    }
    return glm::perspectiveLH_NO(glm::radians(camera.fieldOfView), aspect, camera.nearClip, camera.farClip);
}

GlRenderer::GlRenderer(std::string contentRoot) : contentRoot_(std::move(contentRoot)) {
    meshShader_ = std::make_unique<GlShader>("mesh", shaders::kMeshVertex, shaders::kMeshFragment);
    skyShader_ = std::make_unique<GlShader>("sky", shaders::kSkyVertex, shaders::kSkyFragment);
    shadowShader_ = std::make_unique<GlShader>("shadow", shaders::kShadowVertex, shaders::kShadowFragment);
    lineShader_ = std::make_unique<GlShader>("line", shaders::kLineVertex, shaders::kLineFragment);
    glGenVertexArrays(1, &emptyVao_);
    const unsigned char white[4] = {255, 255, 255, 255};
    whiteTexture_ = makeTexture(1, 1, white);

    glGenTextures(1, &shadowDepth_);
    glBindTexture(GL_TEXTURE_2D, shadowDepth_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowSize, kShadowSize, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &shadowFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowDepth_, 0);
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
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(float) * 6, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(float) * 6, reinterpret_cast<void*>(sizeof(float) * 3));
    glBindVertexArray(0);
}

GlRenderer::~GlRenderer() {
    for (auto& [name, t] : textures_) glDeleteTextures(1, &t);
    for (auto& [name, t] : targets_) {
        glDeleteFramebuffers(1, &t.fbo);
        glDeleteTextures(1, &t.colour);
        glDeleteRenderbuffers(1, &t.depth);
    }
    glDeleteFramebuffers(1, &shadowFbo_);
    glDeleteTextures(1, &shadowDepth_);
    glDeleteTextures(1, &whiteTexture_);
    glDeleteBuffers(1, &lineVbo_);
    glDeleteBuffers(1, &instanceVbo_);
    glDeleteVertexArrays(1, &lineVao_);
    glDeleteVertexArrays(1, &emptyVao_);
}

const GlRenderer::Drawable* GlRenderer::drawableFor(engine::World& world, std::string_view name) {
    auto it = meshes_.find(std::string(name));
    if (it != meshes_.end()) return it->second.get();
    std::unique_ptr<Drawable> d;
    if (auto data = primitiveMesh(name)) {
        d = std::make_unique<Drawable>();
        d->radius = data->radius();
        d->parts.push_back({std::make_unique<GlMesh>(*data), 0, std::nullopt});
    } else if (const auto* assets = world.findService<engine::AssetCatalogue>()) {
        if (const auto* file = assets->find(engine::AssetKind::Mesh, name); file && !file->empty()) {
            try {
                d = std::make_unique<Drawable>();
                for (ModelPart& p : loadModel(file->string())) {
                    d->radius = std::max(d->radius, p.mesh.radius());
                    d->parts.push_back({std::make_unique<GlMesh>(p.mesh), p.slot, p.baseColour});
                }
            } catch (const std::exception& e) {
                world.log().warning(e.what());
                d.reset();
            }
        }
    }
    const Drawable* out = d.get();
    meshes_.emplace(std::string(name), std::move(d)); // a miss is remembered too, and said once
    return out;
}

unsigned GlRenderer::fileTexture(std::string_view name) {
    if (name.empty()) return 0;
    auto it = textures_.find(std::string(name));
    if (it != textures_.end()) return it->second;
    std::string path = contentRoot_ + "/textures/" + std::string(name);
    if (path.find('.') == std::string::npos || path.rfind(".png") != path.size() - 4) path += ".png";
    int w = 0, h = 0, n = 0;
    unsigned t = 0;
    if (stbi_info(path.c_str(), &w, &h, &n) && (w > engine::kMaxTextureSide || h > engine::kMaxTextureSide)) {
        tooLarge_.push_back(fmt::format("texture {}: {}x{} pixels, over the budget of {} a side; drawn without it", path, w, h,
                                        engine::kMaxTextureSide));
    } else if (unsigned char* px = stbi_load(path.c_str(), &w, &h, &n, 4)) {
        t = makeTexture(w, h, px);
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        stbi_image_free(px);
    }
    textures_.emplace(std::string(name), t);
    return t;
}

unsigned GlRenderer::renderTexture(std::string_view name) const {
    auto it = targets_.find(std::string(name));
    return it == targets_.end() ? 0 : it->second.colour;
}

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

void GlRenderer::gather(engine::World& world) {
    items_.clear();
    for (const auto& o : world.objects()) {
        if (!o->activeInHierarchy() || o->destroyed()) continue;
        auto r = o->getComponent<MeshRenderer>();
        if (!r || !r->enabled() || r->mesh.empty()) continue;
        if (const Drawable* d = drawableFor(world, r->mesh.name)) {
            const glm::mat4 model = o->transform().localToWorld();
            for (const Part& p : d->parts) items_.push_back({r.get(), &p, d->radius, model});
        }
    }
}

void GlRenderer::draw(engine::World& world, glm::ivec2 drawable) {
    for (const std::string& refusal : tooLarge_) world.log().warning(refusal);
    tooLarge_.clear();
    stats_ = {};
    gather(world);
    std::vector<Camera*> cameras;
    for (const auto& o : world.objects())
        if (o->activeInHierarchy() && !o->destroyed())
            if (auto c = o->getComponent<Camera>(); c && c->enabled()) cameras.push_back(c.get());
    std::stable_sort(cameras.begin(), cameras.end(), [](const Camera* a, const Camera* b) {
        if (a->targetTexture.empty() != b->targetTexture.empty()) return !a->targetTexture.empty();
        return a->depth < b->depth;
    });

    // The shadow map follows the first screen camera, so the sun's shadows stay sharp near it.
    glm::vec3 focus{0.0f};
    for (const Camera* c : cameras)
        if (c->targetTexture.empty()) {
            const auto& t = c->object().transform();
            focus = t.position() + t.forward() * lighting.shadowRange * 0.5f;
            break;
        }
    drawShadowMap(focus);

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, drawable.x, drawable.y);
    if (cameras.empty() || !cameras.back()->targetTexture.empty()) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    bool firstScreen = true;
    for (const Camera* c : cameras) {
        const bool toScreen = c->targetTexture.empty();
        if (toScreen) {
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glViewport(0, 0, drawable.x, drawable.y);
            // Later screen cameras draw over the earlier ones, clearing only depth.
            glClearColor(c->clearColour.r, c->clearColour.g, c->clearColour.b, 1);
            glClear(firstScreen ? GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT : GL_DEPTH_BUFFER_BIT);
            firstScreen = false;
            drawCamera(world, *c, drawable, true);
        } else {
            Target& t = target(c->targetTexture);
            glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
            glViewport(0, 0, kTargetSize, kTargetSize);
            glClearColor(c->clearColour.r, c->clearColour.g, c->clearColour.b, c->clearColour.a);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            drawCamera(world, *c, {kTargetSize, kTargetSize}, false);
        }
        ++stats_.cameras;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, drawable.x, drawable.y);
}

void GlRenderer::drawShadowMap(const glm::vec3& centre) {
    const float r = lighting.shadowRange;
    const glm::vec3 eye = centre + lighting.toSun * 200.0f;
    const glm::vec3 up = std::abs(lighting.toSun.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    lightViewProj_ = glm::orthoLH_NO(-r, r, -r, r, 1.0f, 400.0f) * glm::lookAtLH(eye, centre, up);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glViewport(0, 0, kShadowSize, kShadowSize);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(2.0f, 4.0f);
    shadowShader_->use();
    shadowShader_->set("uLightViewProj", lightViewProj_);
    // Items come grouped by renderer; gather each part's casters, then one instanced draw per part.
    draws_.clear();
    for (const Item& it : items_) {
        const float scale = std::max({glm::length(glm::vec3(it.model[0])), glm::length(glm::vec3(it.model[1])),
                                      glm::length(glm::vec3(it.model[2]))});
        if (!sphereInFrustum(lightViewProj_, glm::vec3(it.model[3]), it.radius * scale)) continue;
        draws_.push_back({it.part, 0, {}, {}, {}, it.model});
    }
    std::stable_sort(draws_.begin(), draws_.end(), [](const Draw& a, const Draw& b) { return a.part < b.part; });
    matrices_.clear();
    for (const Draw& d : draws_) matrices_.push_back(d.model);
    uploadInstances(matrices_);
    for (std::size_t i = 0; i < draws_.size();) {
        std::size_t j = i;
        while (j < draws_.size() && draws_[j].part == draws_[i].part) ++j;
        draws_[i].part->mesh->drawInstanced(instanceVbo_, i * sizeof(glm::mat4), int(j - i));
        i = j;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
}

void GlRenderer::drawCamera(engine::World& world, const Camera& camera, glm::ivec2 size, bool toScreen) {
    const auto& t = camera.object().transform();
    const float aspect = size.y > 0 ? float(size.x) / float(size.y) : 1.0f;
    const glm::mat4 viewProj = projectionMatrix(camera, aspect) * viewMatrix(t);
    if (!camera.orthographic) drawSky(viewProj);
    drawItems(world, viewProj, t.position(), !camera.orthographic);
    if (showDebug_ && toScreen) drawDebug(world, viewProj);
}

void GlRenderer::drawSky(const glm::mat4& viewProj) {
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    skyShader_->use();
    skyShader_->set("uInverseViewProj", glm::inverse(viewProj));
    skyShader_->set("uZenith", lighting.zenith);
    skyShader_->set("uHorizon", lighting.horizon);
    skyShader_->set("uGround", lighting.ground);
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDepthMask(GL_TRUE);
}

void GlRenderer::drawItems(engine::World& world, const glm::mat4& viewProj, const glm::vec3& eye, bool fog) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    meshShader_->use();
    meshShader_->set("uViewProj", viewProj);
    meshShader_->set("uLightViewProj", lightViewProj_);
    meshShader_->set("uToSun", lighting.toSun);
    meshShader_->set("uSunColour", lighting.sunColour);
    meshShader_->set("uAmbient", lighting.ambient);
    meshShader_->set("uCameraPos", eye);
    meshShader_->set("uFogColour", lighting.horizon);
    meshShader_->set("uFogRange", fog ? glm::vec2(lighting.fogStart, lighting.fogEnd) : glm::vec2(1e8f, 2e8f));
    meshShader_->set("uTexture", 0);
    meshShader_->set("uShadow", 1);
    meshShader_->set("uShadowed", 1.0f);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowDepth_);
    glActiveTexture(GL_TEXTURE0);

    const auto* library = world.findService<MaterialLibrary>();
    draws_.clear();
    for (const Item& it : items_) {
        const float scale = std::max({glm::length(glm::vec3(it.model[0])), glm::length(glm::vec3(it.model[1])),
                                      glm::length(glm::vec3(it.model[2]))});
        if (!sphereInFrustum(viewProj, glm::vec3(it.model[3]), it.radius * scale)) {
            ++stats_.culled;
            continue;
        }
        const std::size_t slot = std::size_t(it.part->slot);
        std::shared_ptr<const Material> shared;
        if (library && slot < it.renderer->materials.size()) shared = library->find(it.renderer->materials[slot].name);
        const Material& m = shared ? *shared : defaultMaterial();
        const glm::vec4 own = shared || !it.part->baseColour ? m.colour : *it.part->baseColour;
        const glm::vec4 colour = it.renderer->colourOverride(slot).value_or(own);
        glm::vec2 offset = it.renderer->textureOffset(slot, "_MainTex");
        if (auto o = m.textureOffsets.find("_MainTex"); o != m.textureOffsets.end() && offset == glm::vec2(0)) offset = o->second;
        draws_.push_back({it.part, fileTexture(m.texture), colour, glm::vec3(m.emission), offset, it.model});
    }
    // Everything that looks the same is one instanced draw: a city of boxes is a few calls.
    auto key = [](const Draw& d) { return std::tie(d.part, d.texture); };
    auto less = [&](const Draw& a, const Draw& b) {
        if (key(a) != key(b)) return key(a) < key(b);
        for (int i = 0; i < 4; ++i)
            if (a.colour[i] != b.colour[i]) return a.colour[i] < b.colour[i];
        for (int i = 0; i < 3; ++i)
            if (a.emission[i] != b.emission[i]) return a.emission[i] < b.emission[i];
        if (a.offset.x != b.offset.x) return a.offset.x < b.offset.x;
        return a.offset.y < b.offset.y;
    };
    auto same = [&](const Draw& a, const Draw& b) {
        return a.part == b.part && a.texture == b.texture && a.colour == b.colour && a.emission == b.emission && a.offset == b.offset;
    };
    std::stable_sort(draws_.begin(), draws_.end(), less);
    matrices_.clear();
    for (const Draw& d : draws_) matrices_.push_back(d.model);
    uploadInstances(matrices_);

    // Depth first, so the lit pass shades each pixel once however the batches overlap.
    shadowShader_->use();
    shadowShader_->set("uLightViewProj", viewProj);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    for (std::size_t i = 0; i < draws_.size();) {
        std::size_t j = i;
        while (j < draws_.size() && draws_[j].part == draws_[i].part) ++j;
        draws_[i].part->mesh->drawInstanced(instanceVbo_, i * sizeof(glm::mat4), int(j - i));
        i = j;
    }
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    meshShader_->use();

    for (std::size_t i = 0; i < draws_.size();) {
        std::size_t j = i;
        while (j < draws_.size() && same(draws_[j], draws_[i])) ++j;
        const Draw& d = draws_[i];
        glBindTexture(GL_TEXTURE_2D, d.texture ? d.texture : whiteTexture_);
        meshShader_->set("uTextured", d.texture ? 1.0f : 0.0f);
        meshShader_->set("uColour", d.colour);
        meshShader_->set("uEmission", d.emission);
        meshShader_->set("uOffset", d.offset);
        d.part->mesh->drawInstanced(instanceVbo_, i * sizeof(glm::mat4), int(j - i));
        stats_.drawn += int(j - i);
        ++stats_.batches;
        i = j;
    }
}

void GlRenderer::uploadInstances(const std::vector<glm::mat4>& matrices) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(matrices.size() * sizeof(glm::mat4)), matrices.data(), GL_STREAM_DRAW);
}

void GlRenderer::drawDebug(engine::World& world, const glm::mat4& viewProj) {
    std::vector<float> data;
    auto push = [&](const glm::vec3& p, const glm::vec4& c) { data.insert(data.end(), {p.x, p.y, p.z, c.r, c.g, c.b}); };
    for (const auto& l : world.debugDraw().lines()) {
        push(l.from, l.colour);
        push(l.to, l.colour);
    }
    for (const auto& s : world.debugDraw().spheres())
        for (int axis = 0; axis < 3; ++axis)
            for (int i = 0; i < 24; ++i) {
                auto at = [&](int k) {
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
    glDisable(GL_DEPTH_TEST);
    lineShader_->use();
    lineShader_->set("uViewProj", viewProj);
    glBindVertexArray(lineVao_);
    glBindBuffer(GL_ARRAY_BUFFER, lineVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_LINES, 0, static_cast<int>(data.size() / 6));
}

} // namespace render
