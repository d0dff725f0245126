// The waypoints of a path: every active object below its root, depth first in hierarchy order,
// the root itself excluded. The AI car and the path's drawing both use this rule.
#pragma once
#include <vector>

#include "engine/engine.h"

void collectWaypoints(const engine::SceneObject& root, std::vector<engine::Handle<engine::SceneObject>>& out);
