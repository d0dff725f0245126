// A world set up the way the game runs it, for component tests: an in-memory store, the test ad
// network, the component registry, the immediate-mode GUI and clip lengths. frames() steps at
// 1/60 s and lets the ad network deliver what became due, as the app's loop does.
#pragma once
#include <functional>
#include <string>

#include "app/game_services.h"
#include "platform/memory_store.h"
#include "support/ads_fixture.h"
#include "ui/register.h"
#include "render/register.h"
#include "physics/register.h"

namespace testing_support {

struct GameWorld {
    app::GameServices services;
    engine::ComponentRegistry& registry = services.registry;
    ui::ImmediateGui& gui = services.gui;
    engine::AudioClips& clips = services.clips;
    platform::MemoryStore store;
    platform::AdsConfig adsConfig = testing_ads::testAdsConfig();
    platform::TestAdNetwork ads{adsConfig};
    platform::AdIdentifiers ids = adsConfig.ids;
    engine::World world; // after the services, so it goes before them

    GameWorld() {
        world.log().setEcho(false);
        world.setPrefs(&store);
        services.provideTo(world);
        app::GameServices::provideAds(world, ads, ids);
        ui::registerUiKinds(registry);
        render::registerRenderKinds(registry);
        physics::registerPhysicsKinds(registry);
    }

    void frames(int n = 1) {
        for (int i = 0; i < n; ++i) {
            world.frame(1.0f / 60.0f);
            testing_ads::stepTo(ads, world.time().unscaledTime());
        }
    }
    void seconds(double s) { frames(static_cast<int>(s * 60.0 + 0.5)); }

    // Loads a scene built in code, the way a scene file would be loaded.
    void load(const std::string& name, std::function<void(engine::World&)> build) {
        world.scenes().setPrepare([build](const engine::SceneEntry&) { return build; });
        world.switchScene({name, ""});
    }
};

} // namespace testing_support
