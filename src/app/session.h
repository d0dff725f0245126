// A world set up the way the game runs it: the component registry, the content's assets and
// scenes, the preference store, the immediate-mode GUI, clip lengths and the test ad network.
// The headless loop and the scenario runner both drive one of these.
#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "app/game_services.h"
#include "engine/asset_catalogue.h"
#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/scene_loader.h"
#include "navigation/street_maps.h"
#include "physics/physics_system.h"
#include "platform/ads/test_ad_network.h"
#include "platform/app_control.h"
#include "platform/links_config.h"
#include "platform/recording_link_opener.h"
#include "ui/immediate_gui.h"

namespace app {

class Session {
public:
    static constexpr float kFrameTime = 1.0f / 60.0f; // headless runs repeat exactly

    // Registers the component kinds and provides the services; reads no content yet.
    explicit Session(std::filesystem::path contentDir);
    // Reads the build list and the ads configuration. Throws engine::SceneError for a bad build
    // list, engine::EngineError for a bad ads configuration.
    void readContent();
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    engine::World& world() { return world_; }
    engine::ComponentRegistry& registry() { return services_.registry; }
    engine::SceneLoader& loader() { return loader_; }
    platform::TestAdNetwork* ads() { return ads_.get(); }
    const std::filesystem::path& contentDir() const { return contentDir_; }
    // Headless, links are recorded rather than opened.
    const platform::RecordingLinkOpener& links() const { return links_; }
    platform::RecordingLinkOpener& linkRecorder() { return links_; }
    const platform::AppControl& app() const { return app_; }
    platform::AppControl& app() { return app_; }
    ui::ImmediateGui& gui() { return services_.gui; }

    // Flushes the store in use and puts this one in its place.
    void setStore(std::unique_ptr<engine::PreferenceStore> store);
    engine::PreferenceStore* store() { return store_.get(); }
    void flushStore();

    // One frame at the fixed frame time, then what must follow every frame (the ad network's clock).
    // While a full-screen ad shows, the world stands still, as a phone game does under an ad: only
    // the ad's clock runs.
    void frame();
    bool adShowing() const;
    // What must follow every frame of dt seconds, for loops that run the world's frame themselves
    // (the window's); the ad network's clock moves on by dt.
    void afterFrame(float dt);
    const engine::AssetCatalogue& assets() const { return assets_; }
    void addAfterFrame(std::function<void()> step) { afterFrame_.push_back(std::move(step)); }

    // A scene by name, by build index, or by the path of its file; throws engine::SceneError.
    engine::SceneEntry sceneEntry(std::string_view nameIndexOrPath) const;
    // Switches now (wake-up and start have run when it returns); throws engine::SceneError.
    void loadNow(const engine::SceneEntry& entry);

private:
    GameServices services_;
    engine::AssetCatalogue assets_;
    std::unique_ptr<platform::TestAdNetwork> ads_;
    platform::AdIdentifiers adIds_;
    platform::LinksConfig linksConfig_;
    std::unique_ptr<engine::PreferenceStore> store_;
    std::filesystem::path contentDir_;
    engine::SceneLoader loader_;
    navigation::StreetMaps streets_{contentDir_ / "scenes"};
    std::vector<std::function<void()>> afterFrame_;
    double adClock_ = 0.0; // the ad network's clock: seconds of frames run, the ad's own included
    engine::World world_;  // after the services, so it goes before them
    platform::RecordingLinkOpener links_{world_.log()};
    platform::AppControl app_{nullptr, world_.log()};
    std::unique_ptr<physics::PhysicsSystem> physics_; // holds on to the world, so goes first
};

} // namespace app
