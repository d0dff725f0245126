/*
 * Loads a street network from JSON and plans driving routes over it. fromFile checks each edge's
 * node numbers, so the planner can index nodes by them without testing. plan snaps the car and the
 * target to their nearest streets, searches the shortest chain of directed edges between them, and
 * turns it into points with one speed per leg, moved to the right-hand lane by keepRight.
 * placeOnRoute and routeLength then measure a finished route. Problems in a file are thrown as
 * RoadGraphError.
 */
#include "navigation/road_graph.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <queue>

#include "engine/content_file.h"
#include "engine/plain_file.h"

namespace navigation {

namespace {

using Json = nlohmann::json;

[[noreturn]] void refuse(const std::filesystem::path& file, const std::string& where, const std::string& what) {
    throw RoadGraphError(fmt::format("{}: {}: {}", file.generic_string(), where, what));
}

float number(const std::filesystem::path& file, const Json& j, const std::string& where) {
    if (!j.is_number()) refuse(file, where, "expected a number, got " + j.dump());
    const double v = j.get<double>();
    if (!std::isfinite(v)) refuse(file, where, "expected a finite number");
    return static_cast<float>(v);
}

glm::vec2 rightOf(glm::vec2 dir) { return {dir.y, -dir.x}; } // +z ahead has +x on its right

} // namespace

// Nodes are read before edges because each edge end is checked against their number. laneOffset
// may be absent and then keeps its default; any other missing or malformed part refuses the whole
// file.
RoadGraph RoadGraph::fromFile(const std::filesystem::path& file) {
    const engine::FileBytes read = engine::readPlainFile(file, engine::kMaxSceneFileBytes);
    if (!read.problem.empty()) throw RoadGraphError(fmt::format("{}: {}", file.generic_string(), read.problem));
    Json j = Json::parse(read.bytes, nullptr, false);
    if (j.is_discarded() || !j.is_object()) refuse(file, "/", "not a JSON object");
    RoadGraph g;
    if (!j.contains("scene") || !j["scene"].is_string()) refuse(file, "/scene", "expected the scene's name");
    g.scene = j["scene"].get<std::string>();
    if (j.contains("laneOffset")) g.laneOffset = number(file, j["laneOffset"], "/laneOffset");
    if (!j.contains("nodes") || !j["nodes"].is_array()) refuse(file, "/nodes", "expected a list of [x, z]");
    for (std::size_t i = 0; i < j["nodes"].size(); ++i) {
        const Json& n = j["nodes"][i];
        const std::string where = fmt::format("/nodes/{}", i);
        if (!n.is_array() || n.size() != 2) refuse(file, where, "expected [x, z]");
        g.nodes.emplace_back(number(file, n[0], where + "/0"), number(file, n[1], where + "/1"));
    }
    if (!j.contains("edges") || !j["edges"].is_array()) refuse(file, "/edges", "expected a list of [from, to, speed]");
    for (std::size_t i = 0; i < j["edges"].size(); ++i) {
        const Json& e = j["edges"][i];
        const std::string where = fmt::format("/edges/{}", i);
        if (!e.is_array() || e.size() != 3) refuse(file, where, "expected [from, to, speed]");
        RoadEdge edge;
        for (int k = 0; k < 2; ++k) {
            if (!e[k].is_number_integer()) refuse(file, fmt::format("{}/{}", where, k), "expected a node number");
            const auto n = e[k].get<long long>();
            // Compared as long long, so a number too large for int is refused before the cast
            // could change it.
            if (n < 0 || n >= static_cast<long long>(g.nodes.size()))
                refuse(file, fmt::format("{}/{}", where, k),
                       fmt::format("no node {} (there are {})", n, g.nodes.size()));
            (k == 0 ? edge.from : edge.to) = static_cast<int>(n);
        }
        if (edge.from == edge.to) refuse(file, where, "an edge joins two different nodes");
        edge.speed = number(file, e[2], where + "/2");
        if (edge.speed <= 0) refuse(file, where + "/2", "a speed limit is above 0");
        g.edges.push_back(edge);
    }
    return g;
}

// Returns the first match in path order, so the result does not depend on how the folder is
// listed. A folder that cannot be opened counts as empty, and a malformed file met before the
// match throws.
std::optional<RoadGraph> RoadGraph::forScene(const std::filesystem::path& folder, const std::string& sceneName) {
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.size() > 11 && name.ends_with("_roads.json")) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        RoadGraph g = fromFile(file);
        if (g.scene == sceneName) return g;
    }
    return std::nullopt;
}

float RoadGraph::length(int edge) const {
    const RoadEdge& e = edges[static_cast<std::size_t>(edge)];
    return glm::distance(nodes[static_cast<std::size_t>(e.from)], nodes[static_cast<std::size_t>(e.to)]);
}

// heading must be a unit vector or zero; zero leaves distance alone to decide. Ties keep the
// earlier edge, and without edges the default Spot comes back.
RoadGraph::Spot RoadGraph::nearest(glm::vec2 p, glm::vec2 heading) const {
    Spot best;
    float bestScore = std::numeric_limits<float>::max();
    for (std::size_t i = 0; i < edges.size(); ++i) {
        const glm::vec2 a = nodes[static_cast<std::size_t>(edges[i].from)];
        const glm::vec2 b = nodes[static_cast<std::size_t>(edges[i].to)];
        const float len = glm::distance(a, b);
        const glm::vec2 dir = (b - a) / len;
        const float along = std::clamp(glm::dot(p - a, dir), 0.0f, len);
        const glm::vec2 q = a + dir * along;
        // Near a junction two streets are equally near: take the one the car points along.
        const float misaligned = glm::length(heading) > 0 ? 1.0f - std::abs(glm::dot(dir, heading)) : 0.0f;
        // Pointing across a street costs as much as 10 m: a crossing street 3 m away scores 13 and
        // loses to one 8 m away that the car points along, in either direction.
        const float score = glm::distance(p, q) + 10.0f * misaligned;
        if (score < bestScore) {
            bestScore = score;
            best = {static_cast<int>(i), along, q};
        }
    }
    return best;
}

float routeLength(const Route& route) {
    float length = 0;
    for (std::size_t k = 1; k < route.points.size(); ++k) length += glm::distance(route.points[k - 1], route.points[k]);
    return length;
}

RoutePlace placeOnRoute(const Route& route, glm::vec2 p) {
    RoutePlace best;
    best.distance = std::numeric_limits<float>::max();
    for (std::size_t k = 0; k + 1 < route.points.size(); ++k) {
        const glm::vec2 a = route.points[k], ab = route.points[k + 1] - a;
        // The lower bound keeps a segment of no length from dividing by zero; t is then 0, its
        // first point.
        const float t = std::clamp(glm::dot(p - a, ab) / std::max(glm::dot(ab, ab), 1e-6f), 0.0f, 1.0f);
        const glm::vec2 q = a + ab * t;
        if (const float d = glm::distance(p, q); d < best.distance) best = {k, q, d};
    }
    return best;
}

// Neighbouring points must differ, or normalize has no direction to give; plan drops
// near-duplicates first.
std::vector<glm::vec2> keepRight(const std::vector<glm::vec2>& c, float offset) {
    if (c.size() < 2 || offset == 0) return c;
    std::vector<glm::vec2> out(c.size());
    auto dirOf = [&](std::size_t k) { return glm::normalize(c[k + 1] - c[k]); };
    out.front() = c.front() + rightOf(dirOf(0)) * offset;
    out.back() = c.back() + rightOf(dirOf(c.size() - 2)) * offset;
    for (std::size_t k = 1; k + 1 < c.size(); ++k) {
        const glm::vec2 n1 = rightOf(dirOf(k - 1)), n2 = rightOf(dirOf(k));
        // Dividing by d keeps the corner at the offset from both legs. Going +z and then +x with
        // offset 2, n1 is (1, 0), n2 is (0, -1) and d is 1, so the corner moves by (2, -2). On a
        // near reversal d approaches 0 and would throw the point far out, so the next leg's side
        // alone is used.
        const float d = 1.0f + glm::dot(n1, n2);
        out[k] = d < 0.1f ? c[k] + n2 * offset : c[k] + (n1 + n2) * (offset / d);
    }
    return out;
}

// Gives an empty route when there are no streets or the goal cannot be reached; otherwise at least
// two points, with one speed fewer than points.
Route RoadGraph::plan(glm::vec2 from, glm::vec2 heading, glm::vec2 target) const {
    Route route;
    if (edges.empty()) return route;
    if (glm::length(heading) > 0) heading = glm::normalize(heading);
    const Spot start = nearest(from, heading);
    const Spot goal = nearest(target);

    // Directed edges: 2e runs from -> to, 2e+1 to -> from. Costs are metres to the head node.
    const std::size_t n = edges.size() * 2;
    auto tail = [&](std::size_t d) { return d % 2 ? edges[d / 2].to : edges[d / 2].from; };
    auto head = [&](std::size_t d) { return d % 2 ? edges[d / 2].from : edges[d / 2].to; };
    std::vector<std::vector<std::size_t>> out(nodes.size());
    for (std::size_t d = 0; d < n; ++d) out[static_cast<std::size_t>(tail(d))].push_back(d);

    const RoadEdge& se = edges[static_cast<std::size_t>(start.edge)];
    const float startLen = length(start.edge);
    const glm::vec2 seDir =
        (nodes[static_cast<std::size_t>(se.to)] - nodes[static_cast<std::size_t>(se.from)]) / startLen;
    // The car sets off the way it faces, never by turning round; a zero heading counts as forward.
    const bool forward = glm::dot(seDir, heading) >= 0;
    const std::size_t first = static_cast<std::size_t>(start.edge) * 2 + (forward ? 0 : 1);
    // On a 100 m edge with the car 30 m along, 70 m remain going forward and 30 m going backward.
    const float firstCost = forward ? startLen - start.along : start.along;

    std::vector<float> cost(n, std::numeric_limits<float>::infinity());
    // n is no directed edge's number, so it marks where a chain begins.
    std::vector<std::size_t> prev(n, n);
    using Item = std::pair<float, std::size_t>;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
    cost[first] = firstCost;
    open.push({firstCost, first});
    while (!open.empty()) {
        auto [c, d] = open.top();
        open.pop();
        // An edge is pushed again when a cheaper way to it is found, so outdated entries stay
        // queued and are skipped here.
        if (c > cost[d]) continue;
        for (std::size_t next : out[static_cast<std::size_t>(head(d))]) {
            if (head(next) == tail(d)) continue; // no U-turns at junctions
            const float nc = c + length(static_cast<int>(next / 2));
            if (nc < cost[next]) {
                cost[next] = nc;
                prev[next] = d;
                open.push({nc, next});
            }
        }
    }

    // Arrive on the goal's street from either end, or straight along the start street.
    const RoadEdge& ge = edges[static_cast<std::size_t>(goal.edge)];
    const float goalLen = length(goal.edge);
    float best = std::numeric_limits<float>::infinity();
    std::size_t bestLast = n;
    bool direct = false;
    if (start.edge == goal.edge) {
        // Negative when the goal lies behind: at 50 m facing forward with the goal at 20 m, ahead
        // is -30 and the route has to go round.
        const float ahead = forward ? goal.along - start.along : start.along - goal.along;
        if (ahead >= 0) {
            best = ahead;
            direct = true;
        }
    }
    // A chain may not end with the goal's own street, since the last leg would have to turn back
    // along it. On a 100 m street with the goal at 30, arriving at its from node adds 30 and at
    // its to node 70.
    for (std::size_t d = 0; d < n; ++d) {
        if (!std::isfinite(cost[d])) continue;
        float extra = -1;
        if (head(d) == ge.from && tail(d) != ge.to) extra = goal.along;
        if (head(d) == ge.to && tail(d) != ge.from) extra = goalLen - goal.along;
        if (extra >= 0 && cost[d] + extra < best) {
            best = cost[d] + extra;
            bestLast = d;
            direct = false;
        }
    }
    if (!std::isfinite(best)) return route;

    std::vector<glm::vec2> centre{start.point};
    std::vector<float> speeds;
    if (!direct) {
        std::vector<std::size_t> chain;
        for (std::size_t d = bestLast; d != n; d = prev[d]) chain.push_back(d);
        std::reverse(chain.begin(), chain.end());
        for (std::size_t d : chain) {
            centre.push_back(nodes[static_cast<std::size_t>(head(d))]);
            speeds.push_back(edges[d / 2].speed);
        }
    }
    centre.push_back(goal.point);
    speeds.push_back(ge.speed);
    // Drop stretches of no length (a car or a goal right on a junction).
    Route r;
    for (std::size_t k = 0; k < centre.size(); ++k) {
        if (!r.points.empty() && glm::distance(r.points.back(), centre[k]) < 0.5f) continue;
        // speeds[k - 1] belongs to the leg ending at centre[k], so a dropped point takes its leg's
        // speed with it.
        if (!r.points.empty()) r.speeds.push_back(speeds[k - 1]);
        r.points.push_back(centre[k]);
    }
    // Car and goal at nearly the same spot leave one point; a straight line between the real
    // positions replaces it, without lane offset.
    if (r.points.size() < 2) {
        r.points = {from, target};
        r.speeds = {ge.speed};
        return r;
    }
    r.points = keepRight(r.points, laneOffset);
    return r;
}

} // namespace navigation
