// The on-screen touch controls: a steering pad at the lower left and two pedals (throttle
// above brake) at the lower right, clear of the HUD. Each finger (or the mouse) that lands on one holds it until
// it lifts; together they give the two touch axes, several fingers at once.
#pragma once
#include <map>

#include <glm/glm.hpp>

namespace ui {
class UiDrawer;
}

namespace platform {

class TouchPads {
public:
    void setWindow(glm::ivec2 size) { window_ = size; }

    // True when the press landed on a pad (it is then the pads', not the UI's).
    bool press(long finger, glm::vec2 p);
    void move(long finger, glm::vec2 p);
    void release(long finger);
    void releaseAll() { holds_.clear(); }

    // Horizontal from the steering pad, vertical +1 throttle / −1 brake; zero at rest.
    glm::vec2 value() const;
    void draw(ui::UiDrawer& drawer) const;

    glm::vec4 steeringPad() const;
    glm::vec4 throttle() const;
    glm::vec4 brake() const;

private:
    enum class Pad { Steering, Throttle, Brake };
    struct Hold {
        Pad pad;
        glm::vec2 at;
    };
    float unit() const;
    glm::vec4 place(glm::vec4 reference) const;
    std::map<long, Hold> holds_;
    glm::ivec2 window_{1280, 720};
};

} // namespace platform
