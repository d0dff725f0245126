// Flat 2D drawing in window pixels (origin top-left): coloured and textured rectangles and
// glyph quads. A frame's quads go into one vertex buffer, uploaded once at end(), and are drawn
// in runs that share a texture. Used by the canvas drawer, the immediate-mode GUI and the test ad
// creatives. Needs a current GL context.
#pragma once
#include <memory>
#include <vector>

#include <glm/glm.hpp>

namespace render {
class GlShader;
}

namespace ui {

class Painter {
public:
    Painter();
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    void begin(glm::ivec2 viewport);
    // texture 0: plain colour. uv are the corners' texture coordinates (top-left, bottom-right).
    void rect(glm::vec4 box, glm::vec4 colour, unsigned texture = 0, glm::vec4 uv = {0, 0, 1, 1});
    // A texture holding glyph coverage in its red channel.
    void glyph(glm::vec4 box, glm::vec4 colour, unsigned texture, glm::vec4 uv);
    void outline(glm::vec4 box, glm::vec4 colour, float width);
    void end();

private:
    struct V {
        float x, y, u, v, r, g, b, a, mode;
    };
    struct Run {
        unsigned texture;
        int first, count;
    };
    void quad(glm::vec4 box, glm::vec4 colour, unsigned texture, glm::vec4 uv, float mode);

    std::unique_ptr<render::GlShader> shader_;
    std::vector<V> vertices_;
    std::vector<Run> runs_;
    unsigned white_ = 0, vao_ = 0, vbo_ = 0;
    glm::ivec2 viewport_{1, 1};
};

} // namespace ui
