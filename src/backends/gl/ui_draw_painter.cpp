/*
 * Collects coloured, textured and glyph quads on the CPU and draws them together, in the order
 * they were added. Between begin() and end(), each shape lands in quad(), which appends six
 * vertices and either extends the last run or opens a new one when the texture changes. end()
 * uploads the whole vertex list, issues one draw per run and empties both lists. One shader serves
 * both kinds of quad, with a per-vertex mode telling glyph coverage from colour.
 */
#include "backends/gl/ui_draw_painter.h"

#include <epoxy/gl.h>

#include "backends/gl/gl_shader.h"

namespace ui {
namespace {

// Maps window pixels to clip space with y turned over, since pixels count down from the top: in an
// 800 by 600 viewport, (400, 150) becomes (0, 0.5).
const char* kVertex = R"(
in vec2 aPosition; in vec2 aUv; in vec4 aColour; in float aMode;
uniform vec2 uViewport;
out vec2 vUv; out vec4 vColour; out float vMode;
void main() {
    vUv = aUv; vColour = aColour; vMode = aMode;
    gl_Position = vec4(aPosition.x / uViewport.x * 2.0 - 1.0, 1.0 - aPosition.y / uViewport.y * 2.0, 0.0, 1.0);
})";

// Mode 0: the texture's colour; mode 1: its red channel as coverage (glyphs).
const char* kFragment = R"(
in vec2 vUv; in vec4 vColour; in float vMode;
uniform sampler2D uTexture;
out vec4 fragColour;
void main() {
    vec4 t = texture(uTexture, vUv);
    fragColour = vMode > 0.5 ? vec4(vColour.rgb, vColour.a * t.r) : vColour * t;
})";

} // namespace

Painter::Painter() {
    // Attribute slots follow the GL shader's fixed names: position 0, normal 1 (here the uv), uv 2.
    shader_ = std::make_unique<render::GlShader>("ui", kVertex, kFragment);
    // One white pixel stands in for texture 0, so a plain rectangle goes through the same shader
    // and has its colour multiplied by 1.
    const unsigned char white[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const int stride = sizeof(V);
    // The shader must be in use here: its program is read back through GL_CURRENT_PROGRAM to look
    // up the attribute slots.
    shader_->use();
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    auto attrib = [&](const char* name, int n, std::size_t offset) {
        const GLint loc = glGetAttribLocation(static_cast<GLuint>(program), name);
        if (loc < 0) return;
        glEnableVertexAttribArray(static_cast<GLuint>(loc));
        glVertexAttribPointer(static_cast<GLuint>(loc), n, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset));
    };
    attrib("aPosition", 2, offsetof(V, x));
    attrib("aUv", 2, offsetof(V, u));
    attrib("aColour", 4, offsetof(V, r));
    attrib("aMode", 1, offsetof(V, mode));
    glBindVertexArray(0);
}

Painter::~Painter() {
    glDeleteBuffers(1, &vbo_);
    glDeleteVertexArrays(1, &vao_);
    glDeleteTextures(1, &white_);
}

void Painter::begin(glm::ivec2 viewport) {
    viewport_ = viewport;
    vertices_.clear();
    runs_.clear();
}

void Painter::quad(glm::vec4 b, glm::vec4 c, unsigned texture, glm::vec4 uv, float mode) {
    const unsigned t = texture ? texture : white_;
    // Only neighbours are joined, which keeps later quads over earlier ones: textures A, A, B, A
    // give three runs of 12, 6 and 6 vertices.
    if (runs_.empty() || runs_.back().texture != t) runs_.push_back({t, int(vertices_.size()), 0});
    runs_.back().count += 6;
    const V tl{b.x, b.y, uv.x, uv.y, c.r, c.g, c.b, c.a, mode};
    const V tr{b.x + b.z, b.y, uv.z, uv.y, c.r, c.g, c.b, c.a, mode};
    const V br{b.x + b.z, b.y + b.w, uv.z, uv.w, c.r, c.g, c.b, c.a, mode};
    const V bl{b.x, b.y + b.w, uv.x, uv.w, c.r, c.g, c.b, c.a, mode};
    vertices_.insert(vertices_.end(), {tl, tr, br, tl, br, bl});
}

void Painter::rect(glm::vec4 box, glm::vec4 colour, unsigned texture, glm::vec4 uv) {
    quad(box, colour, texture, uv, 0.0f);
}

void Painter::glyph(glm::vec4 box, glm::vec4 colour, unsigned texture, glm::vec4 uv) {
    quad(box, colour, texture, uv, 1.0f);
}

// The strips lie inside the box: at width 100 and w 2, the right one starts at b.x + 98.
void Painter::outline(glm::vec4 b, glm::vec4 c, float w) {
    rect({b.x, b.y, b.z, w}, c);
    rect({b.x, b.y + b.w - w, b.z, w}, c);
    rect({b.x, b.y, w, b.w}, c);
    rect({b.x + b.z - w, b.y, w, b.w}, c);
}

void Painter::end() {
    // An empty frame leaves the GL state alone; otherwise depth test and culling stay off and
    // blending stays on after the call.
    if (vertices_.empty()) return;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    shader_->use();
    shader_->set("uViewport", glm::vec2(viewport_));
    shader_->set("uTexture", 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(V)), vertices_.data(),
                 GL_STREAM_DRAW);
    for (const Run& r : runs_) {
        glBindTexture(GL_TEXTURE_2D, r.texture);
        glDrawArrays(GL_TRIANGLES, r.first, r.count);
    }
    vertices_.clear();
    runs_.clear();
}

} // namespace ui
