// Scrolls a texture of the renderer on the same object: the offset is set from the game clock
// every tick (not accumulated), so a paused clock holds the texture still.
#pragma once
#include <string>

#include "engine/engine.h"

class UVScroller_C : public engine::Component {
    CITYDRIVE_COMPONENT(UVScroller_C)
public:
    float scrollSpeed = 1.0f;
    float MainoffsetX = 0.0f;
    float MainoffsetY = 0.0f;
    bool UseCustomTex = false;
    std::string CustomTexName;

    static constexpr const char* kMainTexture = "_MainTex";

    void tick() override;

    static void describe(engine::ComponentType<UVScroller_C>& t) {
        t.field("scrollSpeed", &UVScroller_C::scrollSpeed)
            .field("MainoffsetX", &UVScroller_C::MainoffsetX)
            .field("MainoffsetY", &UVScroller_C::MainoffsetY)
            .field("UseCustomTex", &UVScroller_C::UseCustomTex)
            .field("CustomTexName", &UVScroller_C::CustomTexName);
    }
};
