// A game world for the HUD and front-end tests: the game-world set-up plus the links, a recording
// link opener and app control, every kind registered, and a build list of scenes built in code.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "frontend/register.h"
#include "hud/register.h"
#include "platform/app_control.h"
#include "platform/links_config.h"
#include "platform/recording_link_opener.h"
#include "state/register.h"
#include "support/game_world.h"

namespace testing_frontend {

inline platform::LinksConfig testLinks() {
    return {"https://citydrive.example/store/", "https://citydrive.example/vehicle-controller/"};
}

struct FrontendWorld : testing_support::GameWorld {
    using Builder = std::function<void(engine::World&)>;

    platform::LinksConfig links = testLinks();
    platform::RecordingLinkOpener opener{world.log()};
    platform::AppControl app{&store, world.log()};
    std::map<std::string, Builder> builders;
    std::map<std::string, int> builds; // how many times each scene was built

    FrontendWorld() {
        world.provide(links);
        world.provide<platform::LinkOpener>(opener);
        world.provide(app);
        registerStateKinds(registry);
        registerHudKinds(registry);
        registerFrontendKinds(registry);
    }

    // Scenes in build-list order; loads by name and by index then go through the builders.
    void chain(std::vector<std::pair<std::string, Builder>> scenes) {
        std::vector<engine::SceneEntry> list;
        for (auto& [name, build] : scenes) {
            list.push_back({name, ""});
            builders[name] = std::move(build);
        }
        world.scenes().setBuildList(list);
        world.scenes().setPrepare([this](const engine::SceneEntry& e) -> engine::SceneManager::Instantiate {
            return [this, name = e.name](engine::World& w) {
                ++builds[name];
                if (auto it = builders.find(name); it != builders.end() && it->second) it->second(w);
            };
        });
    }
    void enter(const std::string& name) { world.switchScene(*world.scenes().entry(name)); }

    engine::Binding bind(engine::SceneObject& target, const char* call, std::optional<int> arg = {}) {
        return {target.handle(), call, arg};
    }
    // Frames of an exact length, for bounds that must land on the tick.
    void framesOf(float dt, int n) {
        for (int i = 0; i < n; ++i) {
            world.frame(dt);
            testing_ads::stepTo(ads, world.time().unscaledTime());
        }
    }
};

} // namespace testing_frontend
