// A small street grid for the route tests: streets 100 m apart.
#pragma once
#include "navigation/road_graph.h"

namespace test_support {

using navigation::RoadGraph;
using navigation::Route;

// A 3 × 3 grid of junctions 100 m apart: node (i, j) is at x = 100 i, z = 100 j, number 3 i + j.
inline RoadGraph grid(float lane = 0.0f) {
    RoadGraph g;
    g.scene = "Grid";
    g.laneOffset = lane;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) g.nodes.emplace_back(100.0f * i, 100.0f * j);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            if (i + 1 < 3) g.edges.push_back({3 * i + j, 3 * (i + 1) + j, 15.0f});
            if (j + 1 < 3) g.edges.push_back({3 * i + j, 3 * i + j + 1, 10.0f});
        }
    return g;
}

} // namespace test_support
