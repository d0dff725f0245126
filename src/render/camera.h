// A camera: perspective or orthographic, drawing to the screen or into a named texture.
#pragma once
#include <string>

#include "engine/engine.h"

namespace render {

class Camera : public engine::Component {
    CITYDRIVE_COMPONENT(Camera)
public:
    bool orthographic = false;
    float orthographicSize = 5.0f; // half the view's height, in world units
    float fieldOfView = 60.0f;     // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    int depth = 0; // cameras draw in increasing depth
    glm::vec4 clearColour{0.45f, 0.65f, 0.9f, 1.0f};
    std::string targetTexture; // empty: the screen
    int cullingMask = -1;      // bit n set: the camera sees objects on layer n

    bool seesLayer(int layer) const {
        return layer >= 0 && layer < 32 && (unsigned(cullingMask) >> unsigned(layer)) & 1u;
    }

    static void describe(engine::ComponentType<Camera>& t) {
        t.field("orthographic", &Camera::orthographic)
            .field("orthographicSize", &Camera::orthographicSize)
            .field("fieldOfView", &Camera::fieldOfView)
            .field("nearClip", &Camera::nearClip)
            .field("farClip", &Camera::farClip)
            .field("depth", &Camera::depth)
            .field("clearColour", &Camera::clearColour)
            .field("targetTexture", &Camera::targetTexture)
            .field("cullingMask", &Camera::cullingMask);
    }
};

} // namespace render
