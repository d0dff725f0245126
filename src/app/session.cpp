/*
 * Builds the world and its services in the constructor; readContent then adds what the content
 * directory holds: clip lengths, the optional ad and link settings, and last the scene loader.
 * From then on frame() steps the world and runs the after-frame steps. Saves go through one store,
 * which setStore swaps and the destructor flushes. sceneEntry turns a typed target into the entry
 * that loadNow switches to.
 */
#include "app/session.h"

#include <charconv>
#include <fmt/format.h>

#include "app/registration.h"
#include "engine/clip_length.h"
#include "engine/content_file.h"
#include "platform/ads/ads_config.h"
#include "platform/links_config.h"

namespace app {

namespace {

void refuseOutsideContentOf(const std::filesystem::path& root, const std::filesystem::path& file) {
    if (const std::string outside = engine::outsideRootProblem(root, file); !outside.empty())
        throw engine::EngineError(fmt::format("{}: {}", file.generic_string(), outside));
}

} // namespace

Session::Session(std::filesystem::path contentDir)
    : assets_(engine::AssetCatalogue::scan(contentDir)), contentDir_(contentDir), loader_(contentDir, assets_) {
    registerComponentKinds(services_.registry);
    services_.provideTo(world_);
    world_.provide(assets_);
    world_.provide<platform::LinkOpener>(links_);
    world_.provide(app_);
    world_.provide(streets_);
    physics_ = physics::PhysicsSystem::install(world_);
}

void Session::readContent() {
    for (const std::string& clip : assets_.names(engine::AssetKind::AudioClip)) {
        const std::filesystem::path& file = *assets_.find(engine::AssetKind::AudioClip, clip);
        if (assets_.outsideProblem(engine::AssetKind::AudioClip, clip)) continue; // a scene naming it is refused
        std::string why;
        const std::optional<float> seconds = engine::clipSeconds(file, &why);
        if (!seconds)
            world_.log().warning(fmt::format("audio clip '{}': its length cannot be read from {}: {}; it counts as "
                                             "playing for no time",
                                             clip, file.generic_string(), why));
        services_.clips.add(clip, seconds.value_or(0.0f));
    }

    const std::filesystem::path adsFile = contentDir_ / "config" / "ads.json";
    std::error_code ec;
    // Given an error code, exists() does not throw: a path that cannot be checked counts as
    // absent, and the session goes on without ads.
    if (std::filesystem::exists(adsFile, ec)) {
        refuseOutsideContentOf(contentDir_, adsFile);
        platform::AdsConfig config = platform::loadAdsConfig(adsFile.generic_string());
        adIds_ = config.ids;
        ads_ = std::make_unique<platform::TestAdNetwork>(config);
        GameServices::provideAds(world_, *ads_, adIds_);
        // afterFrame moves adClock_ before it runs the steps, so the network is advanced to the
        // end of the frame just run.
        addAfterFrame([this] {
            ads_->advanceTo(adClock_);
            ads_->waitIdle();
        });
    }
    const std::filesystem::path linksFile = contentDir_ / "config" / "links.json";
    if (std::filesystem::exists(linksFile, ec)) {
        refuseOutsideContentOf(contentDir_, linksFile);
        linksConfig_ = platform::loadLinksConfig(linksFile.generic_string());
        world_.provide(linksConfig_);
    }
    loader_.install(world_);
}

Session::~Session() { flushStore(); }

void Session::setStore(std::unique_ptr<engine::PreferenceStore> store) {
    flushStore();
    // The world and the app get the new pointer before the move below destroys the old store, so
    // neither is left holding a dead one.
    world_.setPrefs(store.get());
    app_.setStore(store.get());
    store_ = std::move(store);
}

void Session::flushStore() {
    if (!store_) return;
    // The destructor calls this too, and an exception leaving a destructor would end the program,
    // so a failed write is only logged.
    try {
        store_->flush();
    } catch (const std::exception& e) {
        world_.log().error(fmt::format("the saved game could not be written: {}", e.what()));
    }
}

bool Session::adShowing() const { return ads_ && ads_->shown(); }

void Session::frame() {
    if (!adShowing()) world_.frame(kFrameTime);
    afterFrame(kFrameTime);
}

void Session::afterFrame(float dt) {
    adClock_ += dt;
    // Steps run in the order they were added. A step must not add another, since push_back may
    // move the vector being walked.
    for (auto& step : afterFrame_) step();
}

engine::SceneEntry Session::sceneEntry(std::string_view target) const {
    const std::vector<engine::SceneEntry>& list = loader_.buildList();
    int index = 0;
    const char* end = target.data() + target.size();
    // A target counts as an index only if all of it is a number: "3" is one, "3a" is tried as a
    // name. A scene named "3" therefore cannot be reached by that name. "-1" parses and is refused
    // below, while a number too large for int falls through to the names.
    if (auto [p, ec] = std::from_chars(target.data(), end, index); ec == std::errc() && p == end) {
        if (index >= 0 && static_cast<std::size_t>(index) < list.size()) return list[static_cast<std::size_t>(index)];
        throw engine::SceneError(fmt::format("no scene number {}: the build list has {} scenes", index, list.size()));
    }
    for (const engine::SceneEntry& e : list)
        if (e.name == target) return e;
    const bool looksLikeFile =
        target.find('/') != std::string_view::npos || std::filesystem::path(target).extension() == ".json";
    if (looksLikeFile) return loader_.entryForFile(std::filesystem::path(target));
    throw engine::SceneError(
        fmt::format("no scene named '{}' in the build list (a scene file needs a '/' or .json)", target));
}

void Session::loadNow(const engine::SceneEntry& entry) {
    std::string error;
    if (!world_.switchScene(entry, &error)) throw engine::SceneError(error);
}

} // namespace app
