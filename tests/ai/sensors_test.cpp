// The seven sensor rays against real obstacles in the simulation: which ray decides each side,
// the swerve it asks for, the last straight ray's word from the surface normal, "Circuit" and
// "Terrain" hits, the brake test and the ignored layers.
#include <gtest/gtest.h>

#include "ai_test_world.h"

using ai_test::Access;
using ai_test::AiWorld;

namespace {

// A bare driver standing at the origin facing +z with the default sensor layout: the right
// origin is (0.2, 0.8, 0.5), the left one (-0.2, 0.8, 0.5); rays are 3 long, the wide ones 0.75.
struct SensorWorld {
    AiWorld ai;
    CarPropEngine* car = nullptr;

    // Everything but the position has a default, so a row can name just the point and add size,
    // tag or yaw when they matter.
    struct Post {
        glm::vec3 at;
        float size = 0.12f;
        std::string tag = "Untagged";
        float yaw = 0.0f;
        float width = 0.0f; // a wall of this width instead of a post
        int layer = 0;
    };

    explicit SensorWorld(const std::vector<Post>& posts) {
        ai.load("TestTrack", [&](engine::World& w) {
            for (const Post& p : posts) {
                // A positive width makes a wall 0.2 thick and the size is ignored, which is why
                // wall rows pass 0 for it. Both shapes are 1 high, so centred at 0.8 they reach
                // from 0.3 to 1.3 and cross the height of the rays.
                const glm::vec3 size = p.width > 0 ? glm::vec3(p.width, 1.0f, 0.2f) : glm::vec3(p.size, 1.0f, p.size);
                auto& o = ai_support::addBox(w, "Post", p.at, size, p.yaw, false, p.tag);
                o.setLayer(p.layer);
            }
            auto& o = w.createObject("IA1");
            o.transform().setPosition({0, 0.6f, 0});
            car = &o.addComponent<CarPropEngine>();
            // The mask holds the layers to ignore: a post on layer 9 is passed over, while the
            // default layer 0 is seen.
            car->layerMask.bits = 1u << 9;
        });
        ai.step();
    }
    // Runs one sensor pass. The default speed of 20 is high enough for the brake test, and a
    // target of 7 matches none of the swerves, so finding 7 afterwards means the steering was left
    // alone.
    void sense(float speed = 20.0f, float target = 7.0f) {
        car->currentSpeed = speed;
        car->targetSteerAngle = target;
        Access::Sensors(*car);
    }
};

// Points on each ray at a distance from its origin.
glm::vec3 onRay(bool right, float degrees, float distance) {
    const glm::vec3 origin{right ? 0.2f : -0.2f, 0.8f, 0.5f};
    const float a = glm::radians(degrees);
    return origin + glm::vec3(std::sin(a), 0, std::cos(a)) * distance;
}

} // namespace

TEST(AiSensors, EachRayAloneAndTheTieBreaksBetweenThem) {
    using Post = SensorWorld::Post;
    struct Row {
        const char* what;
        std::vector<Post> posts;
        bool avoiding;
        float target; // 7 = left as it was
    };
    // Swerves are fractions of a 45 degree lock, and the two sides add up: ray 2 with -0.2 and ray
    // 6 with +0.25 leave 0.05, a target of 2.25. Rays 1 and 5 sum to 0, which still counts as
    // avoiding and sets the target to 0, unlike the untouched 7 of the rows that avoid nothing.
    const std::vector<Row> rows = {
        {"nothing in reach", {}, false, 7},
        {"ray 1", {{onRay(true, 0, 2.5f)}}, true, -0.2f * 45},
        {"ray 2", {{onRay(true, 30, 2.5f)}}, true, -0.2f * 45},
        {"ray 3 (wide, rearward right)", {{onRay(true, 150, 0.6f), 0.08f}}, true, -0.2f * 45},
        {"ray 5", {{onRay(false, -30, 2.5f)}}, true, 0.2f * 45},
        {"ray 6 (wide, rearward left)", {{onRay(false, -150, 0.6f), 0.08f}}, true, 0.25f * 45},
        {"rays 1 and 5 cancel", {{onRay(true, 0, 2.5f)}, {onRay(false, -30, 2.5f)}}, true, 0},
        {"rays 2 and 6", {{onRay(true, 30, 2.5f)}, {onRay(false, -150, 0.6f), 0.08f}}, true, 0.05f * 45},
        {"wall ahead, normal x = 0 steers right", {{{0, 0.8f, 2.5f}, 0, "Untagged", 0, 3.0f}}, true, 0.5f * 45},
        {"wall ahead turned right, normal x < 0", {{{0, 0.8f, 2.5f}, 0, "Untagged", 30, 3.0f}}, true, -0.5f * 45},
        {"wall ahead turned left, normal x > 0", {{{0, 0.8f, 2.5f}, 0, "Untagged", -30, 3.0f}}, true, 0.5f * 45},
        {"ray 4 ahead of the left origin: ray 7 replaces the +0.2",
         {{onRay(true, 30, 2.5f)}, {onRay(false, 0, 2.5f), 0.12f, "Untagged", -20}}, true, 0.5f * 45},
        {"terrain on the left cancels the right's swerve", {{onRay(true, 0, 2.5f)}, {onRay(false, -30, 2.5f), 0.12f, "Terrain"}},
         false, 7},
        {"terrain ahead of the left origin ends it", {{onRay(true, 0, 2.5f)}, {onRay(false, 0, 2.0f), 0.12f, "Terrain"}}, false, 7},
        {"terrain on the right is no swerve", {{onRay(true, 0, 2.5f), 0.12f, "Terrain"}}, false, 7},
        {"circuit on ray 1 hides what ray 2 would see", {{onRay(true, 0, 2.5f), 0.12f, "Circuit"}, {onRay(true, 30, 2.0f)}},
         false, 7},
        {"an ignored layer is not seen", {{onRay(true, 0, 2.5f), 0.12f, "Untagged", 0, 0, 9}}, false, 7},
    };
    for (const Row& r : rows) {
        SensorWorld s(r.posts);
        s.sense();
        EXPECT_EQ(s.car->avoiding, r.avoiding) << r.what;
        EXPECT_NEAR(s.car->targetSteerAngle, r.target, 1e-4f) << r.what;
        EXPECT_FALSE(s.car->isBraking) << r.what << ": nothing is within a third of the ray";
    }
}

TEST(AiSensors, ObstaclesDrawALineFromTheirOriginToTheHit) {
    SensorWorld s({{onRay(true, 30, 2.5f)}});
    // The world has already been stepped once while it was built, so older lines are wiped and the
    // count covers this pass alone.
    s.ai.world.debugDraw().clear();
    s.sense();
    ASSERT_EQ(s.ai.world.debugDraw().lines().size(), 1u);
    const auto& line = s.ai.world.debugDraw().lines()[0];
    EXPECT_NEAR(glm::distance(line.from, glm::vec3(0.2f, 0.8f, 0.5f)), 0.0f, 1e-4f);
    // The post is 0.12 wide, so its face lies 0.06 before the centre, or about 0.07 along a ray at
    // 30 degrees; the tolerance takes up that difference.
    EXPECT_NEAR(glm::distance(line.to, onRay(true, 30, 2.5f)), 0.06f, 0.03f) << "on the post's near face";
}

TEST(AiSensors, BrakeWithinAThirdOfTheRayAboveSpeedTenWhenNotReversing) {
    struct Row {
        const char* what;
        glm::vec3 post;
        float speed;
        bool reversing;
        bool brakes;
    };
    // Distances to the centre of a post 0.08 wide, so the near faces are at about 0.81 and 1.11,
    // one on each side of the limit.
    const float near = 0.85f, far = 1.15f; // the third of 3 is 1
    for (const Row& r : {Row{"ray 1 near", onRay(true, 0, near), 20, false, true},
                         Row{"ray 1 beyond a third", onRay(true, 0, far), 20, false, false},
                         Row{"ray 1 at speed 10", onRay(true, 0, near), 10, false, false},
                         Row{"ray 1 reversing", onRay(true, 0, near), 20, true, false},
                         Row{"ray 2 near", onRay(true, 30, near), 20, false, true},
                         Row{"ray 5 near", onRay(false, -30, near), 20, false, true},
                         Row{"ray 4 and 7 near", onRay(false, 0, near), 10.5f, false, true},
                         Row{"ray 3 has no brake test", onRay(true, 150, 0.6f), 20, false, false},
                         Row{"ray 6 has no brake test", onRay(false, -150, 0.6f), 20, false, false}}) {
        SensorWorld s({{r.post, 0.08f}});
        s.car->isDrivingBackwards = r.reversing;
        s.sense(r.speed);
        // Expected in every row, since avoiding does not depend on the brake test: a slow or
        // reversing car still steers away. Speed must be above 10 to brake, so 10 does not and
        // 10.5 does.
        EXPECT_TRUE(s.car->avoiding) << r.what;
        EXPECT_EQ(s.car->isBraking, r.brakes) << r.what;
    }
}

TEST(AiSensors, AWallAheadIsSeenByBothStraightRaysAndTheLastOne) {
    // Each obstacle hit is drawn once: rays 1, 4 and 7, the angled and wide rays not cast.
    SensorWorld s({{{0, 0.8f, 2.5f}, 0, "Untagged", 0, 3.0f}});
    s.ai.world.debugDraw().clear();
    s.sense();
    // The wall's near face is at z = 2.4 and it reaches 1.5 to either side. A ray at 30 degrees
    // would meet it after about 2.2, near x = 1.3, well within its length of 3, so casting the
    // angled rays as well would have added lines.
    EXPECT_EQ(s.ai.world.debugDraw().lines().size(), 3u);
}
