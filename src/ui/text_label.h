// A line or block of text on the canvas.
#pragma once
#include <string>

#include "engine/engine.h"

namespace ui {

class TextLabel : public engine::Component {
    CITYDRIVE_COMPONENT(TextLabel)
public:
    std::string text;
    int fontSize = 14;
    glm::vec4 colour{1, 1, 1, 1};
    // "UpperLeft", "MiddleCenter", "LowerRight" and the like.
    std::string alignment = "MiddleCenter";
    // Drawn smaller than fontSize where the text would not fit its rectangle (fontSize is kept).
    bool bestFit = false;
    // A dark copy under the text, for labels over the moving picture.
    bool shadow = false;

    static void describe(engine::ComponentType<TextLabel>& t) {
        t.field("text", &TextLabel::text)
            .field("fontSize", &TextLabel::fontSize)
            .field("colour", &TextLabel::colour)
            .field("alignment", &TextLabel::alignment)
            .field("bestFit", &TextLabel::bestFit)
            .field("shadow", &TextLabel::shadow);
    }
};

} // namespace ui
