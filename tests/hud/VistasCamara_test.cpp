// The camera views: the press cycle FueraL, Dentro, FueraC and what each copies of its anchor.
#include <gtest/gtest.h>

#include "hud/VistasCamara.h"
#include "support/frontend_world.h"

namespace {

// Presses the view button and compares the camera with three anchors placed at different positions
// and angles. The counter contador selects the view for a press and then moves on, so the order of
// views follows from its value alone. SetUp runs one frame before any press.
struct Views : ::testing::Test {
    testing_frontend::FrontendWorld g;
    engine::SceneObject* camera = nullptr;
    engine::SceneObject *dentro = nullptr, *fueraL = nullptr, *fueraC = nullptr;
    VistasCamara* views = nullptr;
    // A pitch of 10 matches none of the anchors, so a kept rotation cannot be mistaken for a
    // copied one.
    glm::quat sceneRot = engine::quatFromEuler({10, 0, 0});

    void SetUp() override {
        g.load("Ciudad", [this](engine::World& w) {
            auto anchor = [&](const char* name, glm::vec3 p, glm::vec3 euler) {
                auto& o = w.createObject(name);
                o.transform().setPosition(p);
                o.transform().setEulerAngles(euler);
                return &o;
            };
            dentro = anchor("Dentro", {0, 1, 0.5f}, {0, 0, 0});
            fueraL = anchor("FueraL", {-4, 3, -6}, {0, 45, 0});
            fueraC = anchor("FueraC", {0, 4, -9}, {20, 0, 0});
            camera = &w.createObject("Camara");
            camera->transform().setRotation(sceneRot);
            views = &camera->addComponent<VistasCamara>();
            views->Dentro = dentro->handle();
            views->FueraL = fueraL->handle();
            views->FueraC = fueraC->handle();
        });
        g.frames(1);
    }
    // A quaternion and its negation describe the same rotation, hence the absolute value of the
    // dot product.
    static bool same(const glm::quat& a, const glm::quat& b) { return std::abs(glm::dot(a, b)) > 1 - 1e-6f; }
};

} // namespace

TEST_F(Views, PressesCycleOutsideInsideOutsideAndFueraLKeepsTheRotation) {
    const glm::vec3 pos[] = {fueraL->transform().position(), dentro->transform().position(),
                             fueraC->transform().position(), fueraL->transform().position()};
    // FueraL gives only its position. Press 1 therefore keeps the scene's rotation and press 4
    // keeps the one copied from FueraC, and FueraL's own yaw of 45 never shows.
    const glm::quat rot[] = {sceneRot, dentro->transform().rotation(), fueraC->transform().rotation(),
                             fueraC->transform().rotation()};
    const int next[] = {2, 0, 1, 2};
    for (int i = 0; i < 4; ++i) {
        views->CambioDeCamara();
        EXPECT_LT(glm::length(camera->transform().position() - pos[i]), 1e-5f) << "press " << i + 1;
        EXPECT_TRUE(same(camera->transform().rotation(), rot[i])) << "press " << i + 1;
        EXPECT_EQ(views->contador, next[i]);
    }
}

TEST_F(Views, AnUnknownCounterMovesNothing) {
    views->contador = 7;
    const glm::vec3 before = camera->transform().position();
    views->CambioDeCamara();
    EXPECT_EQ(camera->transform().position(), before);
    // The counter still advances from 7 to 8 without wrapping, even though no view was chosen.
    EXPECT_EQ(views->contador, 8);
}
