/*
 * Hands a world references to the shared services and brackets its GUI calls with the begin and
 * end of the immediate-mode pass.
 */
#include "app/game_services.h"

namespace app {

void GameServices::provideTo(engine::World& world) {
    world.provide(registry);
    world.provide(clips);
    world.provide(gui);
    world.setGuiHooks([this] { gui.beginPass(); }, [this] { gui.endPass(); });
}

void GameServices::provideAds(engine::World& world, platform::AdsSdk& ads, platform::AdIdentifiers& ids) {
    world.provide<platform::AdsSdk>(ads);
    world.provide(ids);
}

} // namespace app
