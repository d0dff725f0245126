// The car's marker on the minimap: kept over the player's car, high over every roof so no building
// covers it, and turned to the car's heading only (a parent's pitch would swing it aside).
#pragma once
#include "engine/engine.h"

class MapMarker : public engine::Component {
    CITYDRIVE_COMPONENT(MapMarker)
public:
    float height = 88.0f; // metres: over the zone and objective dots, under the map's camera

    void tick() override;

    static void describe(engine::ComponentType<MapMarker>& t) { t.field("height", &MapMarker::height); }

private:
    engine::Handle<engine::SceneObject> car_;
};
