// The game as it ships, for tests: a session over the project's content with its saved game in
// memory, and run() to play it on for a while at the session's frame time.
#pragma once
#include <memory>

#include <gtest/gtest.h>

#include "app/session.h"
#include "platform/memory_store.h"

namespace testing_support {

struct ShippedSession : ::testing::Test {
    app::Session session{CITYDRIVE_SOURCE_DIR "/content"};
    engine::World& world = session.world();

    void SetUp() override {
        world.log().setEcho(false);
        session.setStore(std::make_unique<platform::MemoryStore>());
        session.readContent();
    }
    void run(float seconds) {
        for (int i = 0; i < int(seconds / app::Session::kFrameTime + 0.5f); ++i) session.frame();
    }
};

} // namespace testing_support
