// A coloured, optionally textured rectangle. `renderTexture` names a camera's target texture
// instead of a texture file (the minimap shows its camera's picture this way). A shown image
// catches presses, so nothing under it is pressed; one that only tints the screen (a fade) lets
// them through with `catchesPresses` off.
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
    bool catchesPresses = true;

    static void describe(engine::ComponentType<Image>& t) {
        t.field("colour", &Image::colour)
            .field("texture", &Image::texture)
            .field("renderTexture", &Image::renderTexture)
            .field("catchesPresses", &Image::catchesPresses);
    }
};

} // namespace ui
