// Poses: the left-handed, y-up convention, parents, look-at, point conversion, own-axis rotation.
#include <gtest/gtest.h>

#include "engine/engine.h"

using namespace engine;

namespace {
// Compares each axis with a tolerance, because rotations computed in floats give tiny remainders
// where the exact answer is 0.
void expectNear(const glm::vec3& a, const glm::vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
} // namespace

TEST(Transform, PositiveYawTurnsForwardToTheRight) {
    World world;
    auto& o = world.createObject("O");
    o.transform().setEulerAngles({0, 90, 0});
    // A yaw of 90 degrees carries +z to +x, and so carries +x to -z.
    expectNear(o.transform().forward(), {1, 0, 0});
    expectNear(o.transform().right(), {0, 0, -1});
    o.transform().setEulerAngles({90, 0, 0});
    expectNear(o.transform().forward(), {0, -1, 0}); // positive pitch looks down
}

TEST(Transform, EulerAnglesRoundTrip) {
    // The angles lie from 0 up to 360, so 350 must come back as 350 and not as -10. No pitch is
    // near straight up or down, where yaw and roll can't be told apart.
    const glm::vec3 cases[] = {{0, 0, 0}, {10, 20, 30}, {350, 45, 0}, {0, 270, 15}, {30, 181, 359}};
    for (const glm::vec3& e : cases) {
        SCOPED_TRACE(testing::Message() << e.x << "," << e.y << "," << e.z);
        expectNear(eulerFromQuat(quatFromEuler(e)), e, 1e-2f);
    }
}

TEST(Transform, ChildPoseFollowsItsParent) {
    World world;
    auto& parent = world.createObject("P");
    auto& child = world.createObject("C", &parent);
    parent.transform().setPosition({10, 0, 0});
    parent.transform().setEulerAngles({0, 90, 0});
    parent.transform().setLocalScale({2, 2, 2});
    child.transform().setLocalPosition({0, 0, 1});
    // The local (0, 0, 1) is scaled to (0, 0, 2), turned by the yaw to (2, 0, 0) and moved by (10,
    // 0, 0), which gives (12, 0, 0).
    expectNear(child.transform().position(), {12, 0, 0});
    expectNear(parent.transform().inverseTransformPoint({12, 0, 0}), {0, 0, 1});
    child.transform().setPosition({10, 0, 4});
    // The same steps backwards: the offset from the parent is (0, 0, 4), undoing the yaw gives
    // (-4, 0, 0), and halving it for the scale gives (-2, 0, 0).
    expectNear(child.transform().localPosition(), {-2, 0, 0});
}

TEST(Transform, ReparentingKeepsTheWorldPose) {
    World world;
    auto& a = world.createObject("A");
    auto& b = world.createObject("B");
    a.transform().setPosition({5, 0, 0});
    b.transform().setPosition({1, 2, 3});
    b.setParent(&a);
    expectNear(b.transform().position(), {1, 2, 3});
    // The local position is rewritten to hold the world pose: (1, 2, 3) minus (5, 0, 0).
    expectNear(b.transform().localPosition(), {-4, 2, 3});
    // B is already a child of A, so this would close a loop in the hierarchy.
    EXPECT_THROW(a.setParent(&b), EngineError);
}

TEST(Transform, LookAtPointsForwardAtTheTarget) {
    World world;
    auto& o = world.createObject("O");
    o.transform().setPosition({1, 1, 1});
    o.transform().lookAt({1, 1, 11});
    expectNear(o.transform().forward(), {0, 0, 1});
    o.transform().lookAt({-9, 1, 1});
    expectNear(o.transform().forward(), {-1, 0, 0});
    expectNear(o.transform().up(), {0, 1, 0});
    o.transform().lookAt({1, 11, 1}); // straight up: still a valid rotation
    expectNear(o.transform().forward(), {0, 1, 0});
}

TEST(Transform, RotateTurnsAboutTheObjectsOwnAxes) {
    World world;
    auto& o = world.createObject("O");
    o.transform().setEulerAngles({0, 0, 90});
    o.transform().rotate({0, 90, 0}); // own up now points along world -x
    const glm::vec3 f = o.transform().forward();
    // The roll has turned the object's own right to world +y, and the yaw swings forward to that
    // side. A yaw about the world's up axis would have given (1, 0, 0) instead.
    expectNear(f, {0, 1, 0});
}
