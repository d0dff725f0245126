// Scene files: reads content/scenes/*.json, the build list content/scenes/build.json and the
// prefabs under content/prefabs/, and builds their objects in a world. A bad file is refused with
// one message naming the file, the JSON path of the bad value and what was expected.
//
// A scene is read in two passes: the first reads the files (prefabs merged with their overrides)
// and checks everything that needs no objects; the second, inside the world's batch, creates every
// object and component and only then sets the fields, so references to later objects resolve. A
// failure in either pass leaves the running scene as it was.
#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/asset_catalogue.h"
#include "engine/reflect.h"
#include "engine/scenes.h"

namespace engine {

class World;
struct PreparedScene;

class SceneLoader {
public:
    // contentDir holds scenes/ (scene files and build.json) and prefabs/.
    SceneLoader(std::filesystem::path contentDir, const AssetCatalogue& assets);

    const std::filesystem::path& contentDir() const { return contentDir_; }

    // Reads scenes/build.json ({"scenes": ["menu.json", ...]}, index → file), taking each scene's
    // name from its file. No build.json means an empty list. Throws SceneError.
    const std::vector<SceneEntry>& readBuildList();
    const std::vector<SceneEntry>& buildList() const { return buildList_; }

    // The entry for a scene file outside (or inside) the build list; throws SceneError.
    SceneEntry entryForFile(const std::filesystem::path& file) const;

    // The first pass; the returned step is the second. Both throw SceneError on bad input.
    SceneManager::Instantiate prepare(const SceneEntry& entry, const ComponentRegistry& registry) const;

    // Reads the build list and makes this loader the world's: component kinds come from the
    // world's ComponentRegistry service. The loader must outlive the world's use of it.
    void install(World& world);

private:
    std::filesystem::path contentDir_;
    const AssetCatalogue& assets_;
    std::vector<SceneEntry> buildList_;
};

} // namespace engine
