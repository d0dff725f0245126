// Player input as the game sees it: the touch axes "Horizontal" and "Vertical" (−1..1) and
// key-down-this-frame tests for letters and the back key. Window, gamepad, touch and scripted
// sources all feed it through setAxis and pressKey. An axis remembers whether held keys (ramped,
// so digital) or an analogue source set it: a car lets keys reach less lock at speed.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The two axes every source of player input writes and the car reads.
inline constexpr std::string_view kHorizontalAxis = "Horizontal";
inline constexpr std::string_view kVerticalAxis = "Vertical";

class Input {
public:
    enum class AxisSource { Analogue, Keys };

    float axis(std::string_view name) const;
    bool axisFromKeys(std::string_view name) const;
    bool keyDown(std::string_view key) const;

    void setAxis(std::string_view name, float value, AxisSource source = AxisSource::Analogue);
    // The key counts as gone down in the next frame the world runs.
    void pressKey(std::string_view key);

    void beginFrame();

private:
    struct Axis {
        std::string name;
        float value;
        AxisSource source;
    };
    const Axis* find(std::string_view name) const;
    std::vector<Axis> axes_;
    std::vector<std::string> pressed_;
    std::vector<std::string> down_;
};

} // namespace engine
