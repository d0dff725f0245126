// Paints the canvases over the 3D picture: images (texture files or a camera's target texture),
// buttons with normal/hover/pressed/disabled looks, toggles, sliders and text labels, then the
// immediate-mode buttons of this frame's gui pass. Needs a current GL context.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/engine.h"
#include "ui/canvas_layout.h"
#include "backends/gl/ui_draw_font.h"
#include "backends/gl/ui_draw_painter.h"

namespace render {
class GlRenderer;
}

namespace ui {

class ImmediateGui;
class Pointer;

class UiDrawer {
public:
    UiDrawer(render::GlRenderer& renderer, const std::string& fontFile);
    ~UiDrawer();

    void draw(engine::World& world, const std::vector<LaidOut>& layout, const Pointer* pointer, glm::ivec2 window);
    // Text at window pixels, for overlays (ad creatives, touch pads).
    // With `fit`, a size that does not fit the rectangle is brought down until it does; with
    // `shadow`, a dark copy goes under the text so it reads over any background.
    void text(std::string_view utf8, int pixelSize, glm::vec4 box, std::string_view alignment, glm::vec4 colour,
              bool fit = false, bool shadow = false);
    Painter& painter() { return painter_; }
    Font& font() { return font_; }

private:
    // A text's layout is kept while the same text is drawn the same way, so a frame whose texts
    // have not changed lays out nothing and allocates nothing.
    struct CachedText {
        std::string text, alignment;
        int pixelSize = 0;
        glm::vec4 box{0};
        bool fit = false;
        int fittedSize = 0;
        TextLayout layout;
        unsigned long lastUsed = 0;
    };
    const CachedText& laidOut(std::string_view utf8, int pixelSize, glm::vec4 box, std::string_view alignment,
                              bool fit);
    void forgetUnusedTexts();
    unsigned atlasTexture(int pixelSize);
    void drawElement(const LaidOut& l, const Pointer* pointer);

    render::GlRenderer& renderer_;
    Painter painter_;
    Font font_;
    std::map<int, unsigned> atlasTextures_;
    std::unordered_multimap<std::size_t, CachedText> texts_;
    unsigned long frame_ = 0;
};

// How a button's image is tinted in each state.
glm::vec4 buttonTint(bool interactable, bool hovered, bool pressed);

} // namespace ui
