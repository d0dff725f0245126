/*
 * Rebuilds the waypoint list from the hierarchy on each draw and joins every waypoint to the one
 * before it, the first to the last, so n waypoints give n lines.
 */
#include "ai/Pathh.h"

#include "ai/waypoints.h"

void Pathh::drawGizmos() {
    nodes.clear();
    collectWaypoints(object(), nodes);
    engine::DebugDraw& draw = debugDraw();
    const std::size_t count = nodes.size();
    for (std::size_t i = 0; i < count; ++i) {
        const glm::vec3 current = nodes[i]->transform().position();
        glm::vec3 previous{0.0f}; // a lone waypoint is joined to the origin
        if (i > 0) previous = nodes[i - 1]->transform().position();
        else if (count > 1) previous = nodes[count - 1]->transform().position();
        draw.line(previous, current, lineColor);
        draw.sphere(current, kSphereRadius, lineColor);
    }
}
