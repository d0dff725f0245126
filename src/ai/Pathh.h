// Sits on the root of a waypoint path and draws it as a closed chain of lines with a small sphere
// at each waypoint, into the world's debug drawing (shown on the window's debug key).
#pragma once
#include <vector>

#include "engine/engine.h"

class Pathh : public engine::Component {
    CITYDRIVE_COMPONENT(Pathh)
public:
    glm::vec4 lineColor{0.0f, 0.0f, 0.0f, 0.0f};

    static constexpr float kSphereRadius = 0.3f;

    // The gizmo drawing. The engine has no separate gizmo pass: the debug drawing, rebuilt every
    // frame, is where gizmos live, so the path draws each tick while the debug drawing is shown.
    void drawGizmos();
    void tick() override {
        if (debugDraw().shown()) drawGizmos();
    }

    static void describe(engine::ComponentType<Pathh>& t) { t.field("lineColor", &Pathh::lineColor); }

private:
    std::vector<engine::Handle<engine::SceneObject>> nodes;
};
