// The two touch axes "Horizontal" and "Vertical" as the keyboard, a gamepad and the on-screen
// pads drive them. Keys ramp the axis toward its target the way a game engine's keyboard axis
// does, quicker back to rest than out (and snap through zero when the direction flips), and
// mark it as set by keys; a stick past its dead zone sets the axis outright.
#pragma once
#include <glm/glm.hpp>

namespace engine {
class Input;
}

namespace platform {

struct AxisRamp {
    float rise = 2.5f; // per second toward a held direction
    float fall = 6.0f; // per second back to rest
};

class TouchAxes {
public:
    // Held digital directions, −1, 0 or +1 per axis (left/right, back/forward).
    void setKeys(glm::vec2 keys) { keys_ = glm::clamp(keys, glm::vec2(-1), glm::vec2(1)); }
    // An analogue source (stick or on-screen pad), −1..1; zero while it is at rest.
    void setAnalogue(glm::vec2 value) { analogue_ = value; }
    void setDeadZone(float d) { deadZone_ = d; }
    void setRamp(AxisRamp r) { ramp_ = r; }

    // Advances the ramp and writes both axes.
    void update(float dt, engine::Input& input);
    glm::vec2 value() const { return value_; }

private:
    float rampOne(float current, float target, float dt) const;
    glm::vec2 keys_{0}, analogue_{0}, value_{0};
    bool fromKeys_[2] = {false, false};
    float deadZone_ = 0.15f;
    AxisRamp ramp_;
};

} // namespace platform
