// The route on the minimap, as city drivers on phones have it: the way along the streets from the
// player's car to the running mission's objective, or, while no mission runs, to the nearest open
// mission zone. Drawn as flat bars on the guide's own layer (the minimap's), high over the roofs
// and under the zone and objective dots; the part behind the car is dropped as it drives, and the
// route is planned again when the target changes or the car leaves it.
#pragma once
#include <vector>

#include "engine/engine.h"
#include "navigation/road_graph.h"

class RouteGuide : public engine::Component {
    CITYDRIVE_COMPONENT(RouteGuide)
public:
    float height = 70.0f;   // metres: over the tallest roof, under the map's dots
    float width = 5.0f;     // metres across on the map
    float offRoute = 12.0f; // metres from the route before it is planned again
    engine::MaterialAsset material{"map_route"};

    void tick() override;

    // What the map shows now: from the car to the target; empty while there is nothing to guide to.
    const navigation::Route& route() const { return shown_; }
    engine::Handle<engine::SceneObject> target() const { return target_; }

    static void describe(engine::ComponentType<RouteGuide>& t) {
        t.field("height", &RouteGuide::height)
            .field("width", &RouteGuide::width)
            .field("offRoute", &RouteGuide::offRoute)
            .field("material", &RouteGuide::material);
    }

private:
    const navigation::RoadGraph* streets();
    engine::Handle<engine::SceneObject> nearestOpenZone(const navigation::RoadGraph& streets, glm::vec2 car,
                                                        glm::vec2 heading);
    engine::Handle<engine::SceneObject> pickTarget(const navigation::RoadGraph& streets, glm::vec2 car,
                                                   glm::vec2 heading);
    bool needsPlanning(glm::vec2 car) const;
    void trimBehind(glm::vec2 car);
    void layBars();
    void clear();

    std::string sceneAsked_;
    const navigation::RoadGraph* streets_ = nullptr;
    engine::Handle<engine::SceneObject> target_;
    navigation::Route planned_, shown_;
    std::vector<engine::Handle<engine::SceneObject>> bars_;
};
