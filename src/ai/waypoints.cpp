/*
 * Appends each parent before its children without clearing the list; an inactive or destroyed
 * object drops its whole subtree.
 */
#include "ai/waypoints.h"

void collectWaypoints(const engine::SceneObject& root, std::vector<engine::Handle<engine::SceneObject>>& out) {
    for (engine::SceneObject* child : root.children()) {
        if (!child->activeInHierarchy() || child->destroyed()) continue;
        out.push_back(child->handle());
        collectWaypoints(*child, out);
    }
}
