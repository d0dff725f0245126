// The arrow the driver sees: it hovers over the player's car and points at the running mission's
// objective, and is hidden while no objective is out or the car is almost there. The objective
// pointer's marker serves the minimap; this one serves the driving view.
#pragma once
#include "engine/engine.h"

class ObjectiveArrow : public engine::Component {
    CITYDRIVE_COMPONENT(ObjectiveArrow)
public:
    engine::Handle<engine::SceneObject> arrow;
    float height = 3.2f;      // over the car's origin, metres
    float hideWithin = 10.0f; // horizontal distance at which the objective's own ring takes over
    // The arrow lies on a plate tipped this many degrees up toward the chase camera behind the car,
    // so it reads from there in every direction (flat, seen from just above, it would be a line).
    float tilt = 0.0f;

    void tick() override;

    // The turn about the up axis, in degrees, that points +z along the horizontal offset.
    static float headingTo(const glm::vec3& offset);
    // The arrow's turn: the car's heading, the plate tipped toward the back, the objective's
    // bearing from the car's heading within the plate.
    glm::quat pose(float carHeading, float objectiveHeading) const;

    static void describe(engine::ComponentType<ObjectiveArrow>& t) {
        t.field("arrow", &ObjectiveArrow::arrow)
            .expected("the arrow over the car that points at the running mission's objective")
            .field("height", &ObjectiveArrow::height)
            .field("hideWithin", &ObjectiveArrow::hideWithin)
            .field("tilt", &ObjectiveArrow::tilt);
    }
};
