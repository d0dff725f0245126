// The on-screen pads: where a finger lands decides what it holds; several fingers at once; they
// leave the HUD's buttons and readouts free at any window shape.
#include <gtest/gtest.h>

#include <functional>

#include "app/session.h"
#include "backends/window/touch_pads.h"
#include "platform/memory_store.h"
#include "ui/canvas_layout.h"
#include "ui/pointer.h"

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

// The city's HUD with every button, switch and slider shown (the mission buttons, the panels), the
// speed readout and the zones' summaries: no pad may lie over any of them, in a wide window or a 4:3 one.
TEST(TouchPads, NoPadCoversAButtonOrTheSpeedReadoutOfTheCity) {
    app::Session session(CITYDRIVE_SOURCE_DIR "/content");
    session.world().log().setEcho(false);
    session.setStore(std::make_unique<platform::MemoryStore>());
    session.readContent();
    session.loadNow(session.sceneEntry("Ciudad"));
    engine::SceneObject* canvas = session.world().findIncludingInactive("Canvas");
    ASSERT_NE(canvas, nullptr);
    std::function<void(engine::SceneObject&)> showAll = [&](engine::SceneObject& o) {
        o.setActive(true);
        for (engine::SceneObject* c : o.children()) showAll(*c);
    };
    showAll(*canvas);
    auto overlap = [](glm::vec4 a, glm::vec4 b) {
        return a.x < b.x + b.z && b.x < a.x + a.z && a.y < b.y + b.w && b.y < a.y + a.w;
    };
    for (glm::ivec2 window : {glm::ivec2(1280, 720), glm::ivec2(1920, 1080), glm::ivec2(1024, 768), glm::ivec2(800, 600)}) {
        std::vector<ui::LaidOut> layout;
        ui::layoutCanvases(session.world(), window, layout);
        platform::TouchPads pads;
        pads.setWindow(window);
        int checked = 0;
        for (const ui::LaidOut& l : layout) {
            const bool readout = l.object->name() == "Velocidad" || l.object->name() == "Resumen";
            if (!ui::isControl(*l.object) && !readout) continue;
            ++checked;
            for (auto [pad, box] : {std::pair{"steering pad", pads.steeringPad()}, std::pair{"throttle", pads.throttle()},
                                    std::pair{"brake", pads.brake()}})
                EXPECT_FALSE(overlap(box, l.box)) << pad << " over " << l.object->path() << " in " << window.x << "x" << window.y;
        }
        EXPECT_GT(checked, 25) << "the HUD's controls were all laid out";
    }
}
