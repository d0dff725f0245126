/*
 * Turns scene files on disk into steps that fill a world. The build list is read first, opening
 * every listed scene for its name; a scene's plans are then read in prepare(), and the function it
 * returns builds them later. install() hands both to the world's scene manager. The size of the
 * build list goes along to the builder, so the list has to be read before a scene is prepared.
 */
#include "engine/scene_loader.h"

#include <fmt/format.h>

#include "engine/content_file.h"
#include "engine/detail/scene_builder.h"
#include "engine/detail/scene_json.h"
#include "engine/detail/scene_plans.h"
#include "engine/world.h"

namespace engine {

using namespace scene_file;

namespace {

// The tests run in this order because a const Json may not be indexed with a key it lacks.
std::string sceneName(const Json& scene, const Place& at) {
    if (!scene.is_object() || !scene.contains("name") || !scene["name"].is_string() ||
        scene["name"].get<std::string>().empty())
        refuse(at / "name", "a scene needs \"name\": a non-empty string");
    return scene["name"].get<std::string>();
}

} // namespace

SceneLoader::SceneLoader(std::filesystem::path contentDir, const AssetCatalogue& assets)
    : contentDir_(std::move(contentDir)), assets_(assets) {}

// Fills a local list and stores it only at the end, so a refusal part way leaves the build list
// empty, not half read.
const std::vector<SceneEntry>& SceneLoader::readBuildList() {
    buildList_.clear();
    const std::filesystem::path scenes = contentDir_ / "scenes";
    const std::filesystem::path path = scenes / "build.json";
    std::error_code ec;
    // With an error code, exists() returns false instead of throwing, so a path that cannot be
    // queried also counts as no build list.
    if (!std::filesystem::exists(path, ec)) return buildList_;
    const Place at{std::make_shared<const std::string>(displayPath(path)), ""};
    if (const std::string outside = outsideRootProblem(contentDir_, path); !outside.empty()) refuse(at, outside);
    const Json j = readJsonFile(path);
    if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array())
        refuse(at / "scenes", "a build list needs \"scenes\": a list of scene files, index 0 first");
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "scenes")
            refuse(at / it.key(), fmt::format("unknown key '{}' in the build list (expected scenes)", it.key()));
    std::vector<SceneEntry> list;
    for (std::size_t i = 0; i < j["scenes"].size(); ++i) {
        const Json& f = j["scenes"][i];
        const Place here = at / "scenes" / i;
        if (!f.is_string()) refuse(here, typeMismatch("a scene file name", f));
        // Checked before the join below, since joining an absolute path would replace the scenes
        // folder altogether.
        if (!staysInside(f.get<std::string>()))
            refuse(here, fmt::format("'{}' must be a file name inside {}", f.get<std::string>(), displayPath(scenes)));
        const std::filesystem::path file = scenes / f.get<std::string>();
        // Anything there but a plain file is refused by the reader, by its kind.
        if (!std::filesystem::exists(file, ec)) refuse(here, fmt::format("no scene file {}", displayPath(file)));
        if (const std::string outside = outsideRootProblem(contentDir_, file); !outside.empty())
            refuse(here, fmt::format("scene file {} {}", displayPath(file), outside));
        SceneEntry entry = entryForFile(file);
        // Names must be unique: for files named A, B, A the third is refused at /scenes/2,
        // pointing to scene 0.
        for (std::size_t k = 0; k < list.size(); ++k)
            if (list[k].name == entry.name)
                refuse(here, fmt::format("a second scene named '{}' (scene {} has that name)", entry.name, k));
        list.push_back(std::move(entry));
    }
    buildList_ = std::move(list);
    return buildList_;
}

// The display path stored here is what prepare() later opens, so it must stay a usable path.
SceneEntry SceneLoader::entryForFile(const std::filesystem::path& file) const {
    const Json j = readJsonFile(file);
    return {sceneName(j, Place{std::make_shared<const std::string>(displayPath(file)), ""}), displayPath(file)};
}

SceneManager::Instantiate SceneLoader::prepare(const SceneEntry& entry, const ComponentRegistry& registry) const {
    if (entry.file.empty()) throw SceneError(fmt::format("scene '{}' has no file", entry.name));
    const Json j = readJsonFile(entry.file);
    auto roots = std::make_shared<std::vector<ObjectPlan>>(
        PlanReader(contentDir_, registry).readScene(j, Place{std::make_shared<const std::string>(entry.file), ""}));
    // Copied now, so reading the build list again does not change a step already prepared.
    const std::size_t buildListSize = buildList_.size();
    const AssetCatalogue& assets = assets_;
    // The step shares ownership of the plans but only refers to the registry and the assets, which
    // must outlive it.
    return [roots, &registry, &assets, buildListSize](World& world) {
        SceneBuilder(world, registry, assets, buildListSize).build(*roots);
    };
}

void SceneLoader::install(World& world) {
    world.scenes().setBuildList(readBuildList());
    world.scenes().setPrepare(
        [this, &world](const SceneEntry& entry) { return prepare(entry, world.service<ComponentRegistry>()); });
}

} // namespace engine
