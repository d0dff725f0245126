/*
 * Computes the offset from total game time: at speed 2, MainoffsetX 0.5 and 3 seconds, x is 3.
 */
#include "ai/UVScroller_C.h"

#include "render/render.h"

void UVScroller_C::tick() {
    auto renderer = object().getComponent<render::MeshRenderer>();
    if (!renderer) return;
    const float t = static_cast<float>(time().time()) * scrollSpeed;
    const std::string property = UseCustomTex ? CustomTexName : std::string(kMainTexture);
    renderer->setTextureOffset(0, property, {t * MainoffsetX, t * MainoffsetY});
}
