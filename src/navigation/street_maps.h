// The streets of each scene, read from the `*_roads.json` files of the scenes folder the first
// time a scene asks for them. A file that cannot be read is reported once; that scene then has
// no streets, and the game goes on without routes there.
#pragma once
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "navigation/road_graph.h"

namespace navigation {

class StreetMaps {
public:
    explicit StreetMaps(std::filesystem::path scenesFolder) : folder_(std::move(scenesFolder)) {}

    // The scene's streets, or nullptr when it has none. The first ask for a scene whose file is bad
    // sets *problem to the file, the place in it and what is wrong; later asks leave it alone.
    const RoadGraph* forScene(const std::string& scene, std::string* problem = nullptr);

private:
    std::filesystem::path folder_;
    std::map<std::string, std::optional<RoadGraph>, std::less<>> graphs_;
};

} // namespace navigation
