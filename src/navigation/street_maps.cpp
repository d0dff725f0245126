/*
 * Loads a scene's streets on the first ask and stores the outcome, an empty optional included, so
 * a missing or bad file is not read again.
 */
#include "navigation/street_maps.h"

namespace navigation {

const RoadGraph* StreetMaps::forScene(const std::string& scene, std::string* problem) {
    auto known = graphs_.find(scene);
    if (known == graphs_.end()) {
        std::optional<RoadGraph> graph;
        try {
            graph = RoadGraph::forScene(folder_, scene);
        } catch (const RoadGraphError& e) {
            if (problem) *problem = e.what();
        }
        known = graphs_.emplace(scene, std::move(graph)).first;
    }
    return known->second ? &*known->second : nullptr;
}

} // namespace navigation
