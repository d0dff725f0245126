/*
 * Looks scenes up in the build list and records which one to switch to. Loads by name or index
 * resolve to an entry and end in the overload that stores it in pending_, which World::frame picks
 * up later.
 */
#include "engine/scenes.h"

#include <fmt/format.h>

#include "engine/log.h"
#include "engine/world.h"

namespace engine {

std::optional<SceneEntry> SceneManager::entry(std::string_view name) const {
    for (const SceneEntry& e : buildList_)
        if (e.name == name) return e;
    return std::nullopt;
}

std::optional<SceneEntry> SceneManager::entry(int index) const {
    if (index < 0 || index >= static_cast<int>(buildList_.size())) return std::nullopt;
    return buildList_[static_cast<std::size_t>(index)];
}

void SceneManager::load(std::string_view name) {
    if (auto e = entry(name)) return load(*e);
    world_.log().error(fmt::format("cannot load scene '{}': it is not in the build list", name));
}

void SceneManager::load(int buildIndex) {
    if (auto e = entry(buildIndex)) return load(*e);
    world_.log().error(
        fmt::format("cannot load scene number {}: the build list has {} scenes", buildIndex, buildList_.size()));
}

// A second request before the switch replaces the first. The entry need not be in the build list,
// in which case activeIndex() can later give -1.
void SceneManager::load(const SceneEntry& e) { pending_ = e; }

int SceneManager::activeIndex() const {
    for (std::size_t i = 0; i < buildList_.size(); ++i)
        if (buildList_[i].name == activeName_) return static_cast<int>(i);
    return -1;
}

} // namespace engine
