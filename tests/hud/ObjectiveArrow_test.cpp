// The driver's arrow over the car: hidden without an objective and close to one, otherwise over
// the car and turned toward the objective, whatever the car's own heading.
#include <gtest/gtest.h>

#include "hud/ObjectiveArrow.h"
#include "support/frontend_world.h"

namespace {

struct Arrow : ::testing::Test {
    testing_frontend::FrontendWorld g;
    engine::SceneObject* car = nullptr;
    engine::SceneObject* arrow = nullptr;
    engine::SceneObject* objective = nullptr;

    void SetUp() override {
        g.load("Ciudad", [this](engine::World& w) {
            car = &w.createObject("Coche1");
            car->setTag("Player");
            car->transform().setPosition({100, 2, -40});
            car->transform().setEulerAngles({0, 200, 0});
            arrow = &w.createObject("Flecha");
            car->addComponent<ObjectiveArrow>().arrow = arrow->handle();
            objective = &w.createObject("Objetivo");
            objective->setTag("ObjetivoMision");
            objective->setActive(false);
        });
    }
};

} // namespace

TEST_F(Arrow, HiddenWithoutAnObjectiveAndOnceTheCarIsAlmostThere) {
    g.frames(1);
    EXPECT_FALSE(arrow->activeSelf());
    objective->transform().setPosition({106, 0, -34}); // 8.5 m off: inside the objective's own ring
    objective->setActive(true);
    g.frames(1);
    EXPECT_FALSE(arrow->activeSelf());
    objective->transform().setPosition({100, 0, 60});
    g.frames(1);
    EXPECT_TRUE(arrow->activeSelf());
    objective->setActive(false); // the mission ends
    g.frames(1);
    EXPECT_FALSE(arrow->activeSelf());
}

TEST_F(Arrow, HoversOverTheCarPointingAtTheObjective) {
    struct Case {
        glm::vec2 offset; // objective x, z from the car
        float yaw;        // the arrow's turn about the up axis
    };
    objective->setActive(true);
    for (const Case c : {Case{{0, 300}, 0}, Case{{300, 0}, 90}, Case{{0, -300}, 180}, Case{{-40, -40}, 225}}) {
        objective->transform().setPosition({100 + c.offset.x, 0, -40 + c.offset.y});
        g.frames(1);
        const glm::vec3 at = arrow->transform().position();
        EXPECT_NEAR(at.x, 100, 1e-3);
        EXPECT_NEAR(at.y, 2 + 3.2f, 1e-3) << "over the car, whatever the objective's height";
        EXPECT_NEAR(at.z, -40, 1e-3);
        const glm::vec3 forward = arrow->transform().forward();
        EXPECT_NEAR(forward.x, std::sin(glm::radians(c.yaw)), 1e-3) << c.yaw;
        EXPECT_NEAR(forward.z, std::cos(glm::radians(c.yaw)), 1e-3) << c.yaw;
    }
}

// Tipped toward the camera behind the car: an objective dead ahead lifts the arrow's tip, one to
// the side keeps it level, and its face turns toward the car's back.
TEST_F(Arrow, TheTippedPlateFacesTheCarsBack) {
    car->getComponent<ObjectiveArrow>()->tilt = 40;
    objective->setActive(true);
    const glm::vec3 carForward = car->transform().forward();
    const glm::vec3 carRight = car->transform().right();
    const glm::vec3 ahead = car->transform().position() + carForward * 200.0f;
    objective->transform().setPosition(ahead);
    g.frames(1);
    EXPECT_NEAR(arrow->transform().forward().y, std::sin(glm::radians(40.0f)), 1e-3);
    EXPECT_LT(glm::dot(arrow->transform().up(), carForward), -0.5f) << "faces back toward the chase camera";
    objective->transform().setPosition(car->transform().position() + carRight * 200.0f);
    g.frames(1);
    EXPECT_NEAR(arrow->transform().forward().y, 0, 1e-3);
    EXPECT_GT(glm::dot(arrow->transform().forward(), carRight), 0.99f);
}
