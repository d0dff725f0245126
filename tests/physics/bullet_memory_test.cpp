// Bullet's memory: a block handed back is handed out again for the next request of its size, so
// colliders that come and go (touching cars, respawns) stop allocating once the game has run.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <set>
#include <vector>

#include "harness/heap_count.h"
#include "physics/detail/bullet_memory.h"
#include "physics/detail/simulation.h"

namespace {

bool keeping() { return physics::bullet_memory::installed() && app::heapCountAvailable(); }

TEST(BulletMemory, BlocksGivenBackServeTheNextRequestsOfTheirSizeWithoutTheHeap) {
    if (!keeping()) GTEST_SKIP() << "sanitizer build: Bullet keeps its own allocator";
    // A first round fills the lists of each size.
    const std::vector<std::size_t> sizes = {1, 16, 17, 100, 4096, 70000};
    for (std::size_t size : sizes) {
        void* block = physics::bullet_memory::take(size);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 16, 0u) << size;
        physics::bullet_memory::give(block);
    }
    const std::uint64_t before = app::heapAllocations();
    for (int round = 0; round < 100; ++round)
        for (std::size_t size : sizes) {
            void* block = physics::bullet_memory::take(size);
            static_cast<char*>(block)[size - 1] = 1; // the whole size is usable
            physics::bullet_memory::give(block);
        }
    EXPECT_EQ(app::heapAllocations() - before, 0u);
}

TEST(BulletMemory, BlocksHeldAtOnceAreDistinctAndLargeOnesGoBackToTheHeap) {
    if (!keeping()) GTEST_SKIP() << "sanitizer build: Bullet keeps its own allocator";
    std::set<char*> held; // more than one slab of the size
    for (int i = 0; i < 2000; ++i) held.insert(static_cast<char*>(physics::bullet_memory::take(48)));
    ASSERT_EQ(held.size(), 2000u);
    for (auto it = held.begin(); std::next(it) != held.end(); ++it) ASSERT_LE(*it + 48, *std::next(it)) << "overlapping blocks";
    for (char* block : held) physics::bullet_memory::give(block);
    const std::uint64_t before = app::heapAllocations();
    void* large = physics::bullet_memory::take(std::size_t{4} << 20);
    physics::bullet_memory::give(large);
    EXPECT_EQ(app::heapAllocations() - before, 1u) << "a block beyond the largest size is its own allocation";
}

// A car switching its colliders off and on again (the respawn blink) makes the simulation drop
// and make its shapes; after the first time, that allocates nothing.
TEST(BulletMemory, ACollidersShapeMadeAgainAllocatesNothingOnceWarm) {
    if (!keeping()) GTEST_SKIP() << "sanitizer build: Bullet keeps its own allocator";
    physics::Simulation sim;
    physics::BodyDef bodyDef;
    bodyDef.mass = 1000.0f;
    physics::Body& body = sim.createBody(bodyDef);
    physics::ShapeDef box = physics::ShapeDef::boxOfSize({2.0f, 1.0f, 4.0f});
    physics::ShapeDef trigger = physics::ShapeDef::boxOfSize({3.0f, 2.0f, 5.0f});
    trigger.trigger = true;
    physics::Shape* solid = &sim.createShape(box, &body);
    physics::Shape* sensor = &sim.createShape(trigger, &body);
    physics::ShapeDef ground = physics::ShapeDef::boxOfSize({50.0f, 1.0f, 50.0f});
    ground.localPose.position = {0.0f, -1.0f, 0.0f};
    sim.createShape(ground);
    auto remake = [&] {
        sim.destroyShape(*solid);
        sim.destroyShape(*sensor);
        solid = &sim.createShape(box, &body);
        sensor = &sim.createShape(trigger, &body);
        sim.step();
    };
    for (int i = 0; i < 3; ++i) remake();
    const std::uint64_t before = app::heapAllocations();
    for (int i = 0; i < 20; ++i) remake();
    EXPECT_EQ(app::heapAllocations() - before, 0u);
}

} // namespace
