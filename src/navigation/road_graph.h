// The streets of a scene as the route guide and the autopilot see them: junctions (x, z), the
// street segments between them with a speed limit each, and how far right of the centre line to
// keep. Read from the `*_roads.json` file beside the scene that names the scene; planned on with
// no U-turns.
#pragma once
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace navigation {

class RoadGraphError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct RoadEdge {
    int from = 0, to = 0;
    float speed = 10.0f; // m/s
};

// A route: points on the ground plane (x, z), the limit of each stretch (speeds[k] holds from
// points[k] to points[k+1]).
struct Route {
    std::vector<glm::vec2> points;
    std::vector<float> speeds;
};

class RoadGraph {
public:
    std::string scene;
    float laneOffset = 0.0f;
    std::vector<glm::vec2> nodes;
    std::vector<RoadEdge> edges;

    // Throws RoadGraphError naming the file and the bad value.
    static RoadGraph fromFile(const std::filesystem::path& file);
    // The graph of the `*_roads.json` file in `folder` whose "scene" is `sceneName`.
    static std::optional<RoadGraph> forScene(const std::filesystem::path& folder, const std::string& sceneName);

    // Shortest way along the streets from a car at `from` heading `heading` (it does not turn on
    // the spot) to the street point nearest `target`, kept right by laneOffset. Empty when no
    // street leads there.
    Route plan(glm::vec2 from, glm::vec2 heading, glm::vec2 target) const;

    struct Spot {
        int edge = -1;
        float along = 0; // metres from the edge's `from` node
        glm::vec2 point{0};
    };
    Spot nearest(glm::vec2 p, glm::vec2 heading = glm::vec2(0)) const;
    float length(int edge) const;
};

float routeLength(const Route& route);

// Where a point lies nearest a route: the stretch (points[stretch] to points[stretch + 1]), the
// nearest point on it, and how far away that is.
struct RoutePlace {
    std::size_t stretch = 0;
    glm::vec2 point{0};
    float distance = 0;
};
// The route must have at least two points.
RoutePlace placeOnRoute(const Route& route, glm::vec2 p);

// Offsets a centre-line polyline to the right by `offset` (mitred corners).
std::vector<glm::vec2> keepRight(const std::vector<glm::vec2>& centre, float offset);

} // namespace navigation
