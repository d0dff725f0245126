// The services every world of the game is given, whoever drives it (the app's session, the
// component tests): the component registry, clip lengths, the immediate-mode GUI whose pass wraps
// the world's GUI calls, and the ad network with its identifiers.
#pragma once
#include "engine/audio.h"
#include "engine/engine.h"
#include "platform/ads/ads_config.h"
#include "platform/ads/ads_sdk.h"
#include "ui/immediate_gui.h"

namespace app {

struct GameServices {
    engine::ComponentRegistry registry;
    engine::AudioClips clips;
    ui::ImmediateGui gui;

    // The world must not outlive these services.
    void provideTo(engine::World& world);
    static void provideAds(engine::World& world, platform::AdsSdk& ads, platform::AdIdentifiers& ids);
};

} // namespace app
