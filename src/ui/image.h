// A coloured, optionally textured rectangle. `renderTexture` names a camera's target texture
// instead of a texture file (the minimap shows its camera's picture this way).
#pragma once
#include <string>

#include "engine/engine.h"

namespace ui {

class Image : public engine::Component {
    CITYDRIVE_COMPONENT(Image)
public:
    glm::vec4 colour{1, 1, 1, 1};
    engine::TextureAsset texture;
    std::string renderTexture;

    static void describe(engine::ComponentType<Image>& t) {
        t.field("colour", &Image::colour).field("texture", &Image::texture).field("renderTexture", &Image::renderTexture);
    }
};

} // namespace ui
