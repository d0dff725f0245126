/*
 * Paints a laid-out UI and then the immediate-mode widgets as tinted rectangles, outlines and
 * glyph quads, all between one painter_.begin and painter_.end. Each active element is drawn in
 * layout order, so later ones cover earlier ones. Strings go through a cache of layouts and a
 * cache of one glyph texture per pixel size before they reach the painter. A frame counter that
 * advances once per draw decides which cached layouts are dropped.
 */
#include "backends/gl/ui_draw.h"

#include <cmath>

#include <epoxy/gl.h>

#include "backends/gl/gl_renderer.h"
#include "ui/button.h"
#include "ui/image.h"
#include "ui/immediate_gui.h"
#include "ui/pointer.h"
#include "ui/slider.h"
#include "ui/text_label.h"
#include "ui/toggle.h"

namespace ui {

// The order of the tests is the priority: a disabled control looks disabled even while pressed,
// and pressed wins over hovered. The result multiplies the control's own colour, so a hovered
// plain button of 0.93 grey shows 0.93 * 0.9 = 0.837.
glm::vec4 buttonTint(bool interactable, bool hovered, bool pressed) {
    if (!interactable) return {0.78f, 0.78f, 0.78f, 0.5f};
    if (pressed) return {0.7f, 0.7f, 0.7f, 1.0f};
    if (hovered) return {0.9f, 0.9f, 0.9f, 1.0f};
    return {1, 1, 1, 1};
}

UiDrawer::UiDrawer(render::GlRenderer& renderer, const std::string& fontFile) : renderer_(renderer), font_(fontFile) {}

// The atlas textures belong to this object, so the GL context must still be current here.
UiDrawer::~UiDrawer() {
    for (auto& [px, t] : atlasTextures_) glDeleteTextures(1, &t);
}

// The coverage is uploaded on a size's first use only; the texture then stays until the
// destructor.
unsigned UiDrawer::atlasTexture(int px) {
    auto it = atlasTextures_.find(px);
    if (it != atlasTextures_.end()) return it->second;
    const Font::Atlas& a = font_.atlas(px);
    unsigned t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    // Rows are tightly packed single bytes, while GL by default expects each row to start on a
    // multiple of four.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, Font::kAtlasSize, Font::kAtlasSize, 0, GL_RED, GL_UNSIGNED_BYTE,
                 a.coverage.data());
    // Only level 0 is uploaded, and GL's default minifying filter wants mipmaps, without which the
    // texture would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    atlasTextures_.emplace(px, t);
    return t;
}

// The returned reference points into the cache and holds until forgetUnusedTexts erases the entry.
// The box's position is part of the match, so a moving label is laid out anew at each new place.
const UiDrawer::CachedText& UiDrawer::laidOut(std::string_view utf8, int px, glm::vec4 box, std::string_view alignment,
                                              bool fit) {
    std::size_t key = std::hash<std::string_view>{}(utf8) ^ (std::size_t(px) * 0x9E3779B97F4A7C15ull);
    for (int i = 0; i < 4; ++i) key = key * 31 + std::hash<float>{}(box[i]);
    auto [first, last] = texts_.equal_range(key);
    for (auto it = first; it != last; ++it) {
        CachedText& c = it->second;
        // The hash leaves out alignment and fit and may collide, so every field is compared before
        // an entry is reused.
        if (c.pixelSize == px && c.box == box && c.fit == fit && c.text == utf8 && c.alignment == alignment) {
            c.lastUsed = frame_;
            return c;
        }
    }
    CachedText c;
    c.text = utf8;
    c.alignment = alignment;
    c.pixelSize = px;
    c.box = box;
    c.fit = fit;
    // The last argument never exceeds the requested size: 10 for a 24 px text, 8 for an 8 px one.
    c.fittedSize = fit ? font_.fittingSize(utf8, px, box, std::min(px, 10)) : px;
    c.layout = font_.layout(utf8, c.fittedSize, box, alignment);
    c.lastUsed = frame_;
    return texts_.emplace(key, std::move(c))->second;
}

void UiDrawer::forgetUnusedTexts() {
    ++frame_;
    // Sweeps every 60th draw only. A text last used at frame 59 goes at frame 120 (61 > 60); one
    // last used at 60 stays until 180.
    if (frame_ % 60 != 0) return;
    for (auto it = texts_.begin(); it != texts_.end();)
        it = frame_ - it->second.lastUsed > 60 ? texts_.erase(it) : std::next(it);
}

void UiDrawer::text(std::string_view utf8, int px, glm::vec4 box, std::string_view alignment, glm::vec4 colour,
                    bool fit, bool shadow) {
    if (utf8.empty() || colour.a <= 0.0f) return;
    const CachedText& cached = laidOut(utf8, std::max(4, px), box, alignment, fit);
    // With fit on, the size may differ from the one asked for, and the atlas must match the size
    // the glyphs were laid out at.
    px = cached.fittedSize;
    const TextLayout& layout = cached.layout;
    const unsigned tex = atlasTexture(std::clamp(px, 4, 200));
    if (shadow) {
        // One pixel up to size 18, then growing with the text: 2 at size 36. All shadows are
        // painted before any glyph, so none darkens a neighbouring letter.
        const float off = std::max(1.0f, px / 18.0f);
        const glm::vec4 dark{0, 0, 0, 0.8f * colour.a};
        for (const GlyphQuad& g : layout.glyphs) painter_.glyph(g.box + glm::vec4(off, off, 0, 0), dark, tex, g.uv);
    }
    for (const GlyphQuad& g : layout.glyphs) painter_.glyph(g.box, colour, tex, g.uv);
}

void UiDrawer::drawElement(const LaidOut& l, const Pointer* pointer) {
    engine::SceneObject& o = *l.object;
    const bool hovered = pointer && pointer->hovered() == &o;
    // Dragging off a held control shows it released.
    const bool pressed = pointer && pointer->pressed() == &o && hovered;
    auto button = o.getComponent<Button>();
    auto toggle = o.getComponent<Toggle>();
    auto slider = o.getComponent<Slider>();
    glm::vec4 tint{1};
    if (button) tint = buttonTint(button->interactable && button->enabled(), hovered, pressed);
    // On an object with both components the toggle's tint replaces the button's.
    if (toggle) tint = buttonTint(toggle->interactable && toggle->enabled(), hovered, pressed);

    if (auto img = o.getComponent<Image>(); img && img->enabled()) {
        unsigned tex = 0;
        glm::vec4 uv{0, 0, 1, 1};
        if (!img->renderTexture.empty()) {
            tex = renderer_.renderTexture(img->renderTexture);
            uv = {0, 1, 1, 0}; // a GL target's rows start at the bottom
        } else {
            tex = renderer_.fileTexture(img->texture.name);
        }
        painter_.rect(l.box, img->colour * tint, tex, uv);
    } else if (button) {
        painter_.rect(l.box, glm::vec4(0.93f, 0.93f, 0.93f, 1.0f) * tint);
        painter_.outline(l.box, {0.4f, 0.4f, 0.4f, 1.0f}, std::max(1.0f, l.scale));
    }

    if (toggle) {
        // Boxes are x, y, width, height. In a 120 by 20 box the square is 20 a side at the left
        // edge, and its mark is inset 4.4, leaving 11.2.
        const float side = std::min(l.box.w, l.box.z);
        const glm::vec4 check{l.box.x, l.box.y + (l.box.w - side) * 0.5f, side, side};
        painter_.rect(check, glm::vec4(1, 1, 1, 1) * tint);
        painter_.outline(check, {0.3f, 0.3f, 0.3f, 1.0f}, std::max(1.0f, l.scale * 2));
        if (toggle->isOn) {
            const float inset = side * 0.22f;
            painter_.rect({check.x + inset, check.y + inset, side - 2 * inset, side - 2 * inset},
                          {0.15f, 0.55f, 0.2f, 1.0f});
        }
    }
    if (slider) {
        const float range = slider->maxValue - slider->minValue;
        // An empty range puts the handle at the start instead of dividing by zero; value 5 in 0 to
        // 20 gives 0.25.
        const float t = range != 0.0f ? std::clamp((slider->value - slider->minValue) / range, 0.0f, 1.0f) : 0.0f;
        const float trackH = std::max(4.0f, l.box.w * 0.25f);
        const glm::vec4 track{l.box.x, l.box.y + (l.box.w - trackH) * 0.5f, l.box.z, trackH};
        painter_.rect(track, {0.3f, 0.3f, 0.3f, 0.9f});
        painter_.rect({track.x, track.y, track.z * t, track.w}, {0.25f, 0.6f, 0.95f, 1.0f});
        const float handle = l.box.w;
        // The square handle is centred on the end of the filled part, so at either extreme half of
        // it reaches past the box.
        painter_.rect({l.box.x + l.box.z * t - handle * 0.5f, l.box.y, handle, l.box.w},
                      glm::vec4(0.97f, 0.97f, 0.97f, 1.0f) * buttonTint(slider->interactable, hovered, pressed));
    }
    if (auto label = o.getComponent<TextLabel>(); label && label->enabled())
        text(label->text, static_cast<int>(std::lround(label->fontSize * l.scale)), l.box, label->alignment,
             label->colour, label->bestFit, label->shadow);
}

void UiDrawer::draw(engine::World& world, const std::vector<LaidOut>& layout, const Pointer* pointer,
                    glm::ivec2 window) {
    painter_.begin(window);
    for (const LaidOut& l : layout)
        if (l.object->activeInHierarchy()) drawElement(l, pointer);
    if (auto* gui = world.findService<ImmediateGui>())
        for (const auto& w : gui->widgets()) {
            const glm::vec4 box{w.x, w.y, w.w, w.h};
            painter_.rect(box, {0.2f, 0.2f, 0.2f, 0.85f});
            painter_.outline(box, {0.8f, 0.8f, 0.8f, 1.0f}, 1.0f);
            // The caption takes 45% of the widget's height, at least 10 px: 18 for a height of 40.
            text(w.caption, std::max(10, static_cast<int>(w.h * 0.45f)), box, "MiddleCenter", {1, 1, 1, 1});
        }
    painter_.end();
    forgetUnusedTexts();
}

} // namespace ui
