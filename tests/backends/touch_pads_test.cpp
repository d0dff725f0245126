// The on-screen pads: where a finger lands decides what it holds; several fingers at once.
#include <gtest/gtest.h>

#include "backends/window/touch_pads.h"

namespace {
glm::vec2 centre(glm::vec4 b) { return {b.x + b.z / 2, b.y + b.w / 2}; }
} // namespace

TEST(TouchPads, FingersSteerAndPressPedalsTogether) {
    platform::TouchPads pads;
    pads.setWindow({1280, 720});
    const glm::vec4 steer = pads.steeringPad();
    EXPECT_FALSE(pads.press(9, {640, 360})) << "the middle of the screen is the UI's";
    ASSERT_TRUE(pads.press(1, {steer.x, centre(steer).y}));
    ASSERT_TRUE(pads.press(2, centre(pads.throttle())));
    EXPECT_EQ(pads.value(), glm::vec2(-1, 1)) << "full left lock and throttle at once";
    pads.move(1, centre(steer) + glm::vec2(steer.z / 4, 0));
    EXPECT_FLOAT_EQ(pads.value().x, 0.5f);
    pads.move(1, {5000, 0}); // slid off the pad: still held, at full lock
    EXPECT_FLOAT_EQ(pads.value().x, 1.0f);
    ASSERT_TRUE(pads.press(3, centre(pads.brake())));
    EXPECT_FLOAT_EQ(pads.value().y, 0.0f) << "throttle and brake together cancel";
    pads.release(2);
    EXPECT_FLOAT_EQ(pads.value().y, -1.0f);
    pads.release(1);
    pads.release(3);
    EXPECT_EQ(pads.value(), glm::vec2(0));
}
