// Handles after destruction, delayed destruction, and children going with their parent.
#include <gtest/gtest.h>

#include "support/recorder.h"

using namespace engine;

namespace {
// Has one plain field and one operation, because a handle to a destroyed component still allows
// the first and refuses the second.
class Data : public Component {
public:
    bool completado = false;
    void poke() {}
};
} // namespace

TEST(Destruction, TakesEffectAtTheEndOfTheFrameAndHandlesTestFalseAfterwards) {
    World world;
    auto& o = world.createObject("Goal");
    Data& d = o.addComponent<Data>();
    Handle<SceneObject> ho(&o);
    Handle<Data> hd(&d);
    d.completado = true;

    world.destroy(o);
    // destroy() only asks for the removal; code later in the same frame can still use the object.
    EXPECT_TRUE(ho) << "still there until the end of the frame";
    world.frame(1.0f / 60.0f);
    EXPECT_FALSE(ho);
    EXPECT_FALSE(hd);
    EXPECT_FALSE(world.find("Goal"));
    // data() reads without asking whether the target is alive, whereas the arrow checks and
    // throws.
    EXPECT_TRUE(hd.data().completado) << "plain data stays readable through a held handle";
    EXPECT_THROW(hd->poke(), EngineError) << "operations through a dead handle are refused";
}

TEST(Destruction, DelayCountsGameTimeAndTheEarlierRequestWins) {
    World world;
    auto& o = world.createObject("Zone");
    Handle<SceneObject> h(&o);
    world.destroy(o, 0.2f);
    // 11 frames of 1/60 s stay under the 0.2 s delay and 13 frames, 0.217 s, pass it. Had the 5 s
    // request replaced the first, the handle would still test true at the end.
    world.runFrames(11); // 0.183 s
    EXPECT_TRUE(h);
    world.destroy(o, 5.0f); // twice does nothing but keep the first
    world.runFrames(2);
    EXPECT_FALSE(h);

    auto& later = world.createObject("Later");
    Handle<SceneObject> hl(&later);
    world.destroy(later, 0.1f);
    world.time().setTimeScale(0.0f);
    world.runFrames(60);
    EXPECT_TRUE(hl) << "a delay stands still at time scale 0";
    world.time().setTimeScale(1.0f);
    // Seven frames make 0.117 s, just over the delay of 0.1 s; the 60 frames at scale 0 counted
    // for nothing.
    world.runFrames(7);
    EXPECT_FALSE(hl);
}

TEST(Destruction, ChildrenGoWithTheirParentAndGetTheirDestroyCall) {
    World world;
    testing_support::Journal j;
    auto& p = world.createObject("P");
    auto& c = world.createObject("C", &p);
    c.addComponent<testing_support::Recorder>(j, "C");
    Handle<SceneObject> hc(&c);
    world.destroy(p);
    // A second request in the same frame must not bring the child a second destroy call, which the
    // count of one below checks.
    world.destroy(p);
    world.frame(1.0f / 60.0f);
    EXPECT_FALSE(hc);
    EXPECT_EQ(testing_support::entries(j, "C:destroy").size(), 1u);
    EXPECT_TRUE(world.objects().empty());
}

TEST(Destruction, DestroyingOneComponentLeavesTheObject) {
    World world;
    auto& o = world.createObject("O");
    Data& d = o.addComponent<Data>();
    Handle<Data> h(&d);
    world.destroy(d);
    world.frame(1.0f / 60.0f);
    EXPECT_FALSE(h);
    EXPECT_FALSE(o.getComponent<Data>());
    EXPECT_TRUE(world.find("O"));
}

TEST(Destruction, ADestroyedTargetIsFreedOnlyOnceNoHandleIsLeft) {
    World world;
    auto& a = world.createObject("A");
    Handle<Data> held(&a.addComponent<Data>());
    // A weak pointer to the life token tells whether the memory is still held without holding it,
    // which a Handle could not do.
    std::weak_ptr<Life> aLife = a.lifeToken();
    std::weak_ptr<Life> bLife = world.createObject("B").lifeToken();
    world.destroy(a);
    world.destroy(*world.find("B"));
    world.frame(1.0f / 60.0f);
    EXPECT_TRUE(bLife.expired()) << "nothing held B";
    // The handle points at a component, yet it keeps the life of the whole object A.
    EXPECT_FALSE(aLife.expired()) << "a handle still reads A's data";
    EXPECT_NO_THROW((void)held.data().completado);
    held.reset();
    // Another frame runs between the reset and the check, so the test does not promise that the
    // memory goes at the reset itself.
    world.frame(1.0f / 60.0f);
    EXPECT_TRUE(aLife.expired());
}
