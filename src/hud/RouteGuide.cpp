/*
 * Guides the player's car with a chain of boxes laid along a route through the scene's road graph,
 * toward the mission objective or, without one, the zone with the shortest drive. The planned
 * route is kept between ticks and replaced only when needsPlanning asks for it. The shown route is
 * cut from it every tick, starting at the car, so trimBehind has to run before layBars.
 */
#include "hud/RouteGuide.h"

#include <cmath>
#include <limits>

#include "navigation/street_maps.h"
#include "render/render.h"

namespace {

glm::vec2 ground(const glm::vec3& p) { return {p.x, p.z}; }

// A route this short is the car inside its target (a zone is 11 m across): nothing left to show.
constexpr float kArrived = 6.0f;

} // namespace

void RouteGuide::tick() {
    auto car = world().findWithTag("Player");
    const navigation::RoadGraph* graph = car ? streets() : nullptr;
    if (!graph) return clear();
    const glm::vec2 at = ground(car->transform().position()), heading = ground(car->transform().forward());
    if (needsPlanning(at)) {
        target_ = pickTarget(*graph, at, heading);
        planned_ = target_ ? graph->plan(at, heading, ground(target_->transform().position())) : navigation::Route{};
    }
    trimBehind(at);
    layBars();
}

const navigation::RoadGraph* RouteGuide::streets() {
    const std::string& scene = world().scenes().activeName();
    // The name is stored before the lookup, so a scene without streets is asked for, and its
    // problem logged, once rather than every tick.
    if (scene != sceneAsked_) {
        sceneAsked_ = scene;
        auto* maps = world().findService<navigation::StreetMaps>();
        std::string problem;
        streets_ = maps ? maps->forScene(scene, &problem) : nullptr;
        if (!problem.empty()) log().error("the route guide has no streets: " + problem);
    }
    return streets_;
}

bool RouteGuide::needsPlanning(glm::vec2 car) const {
    // A route under two points counts as none, so a plan that failed is tried again on the next
    // tick.
    if (!target_ || !target_->activeInHierarchy() || planned_.points.size() < 2) return true;
    // A mission taken on the way to a zone: its objective now.
    if (auto objective = world().findWithTag("ObjetivoMision"); objective && objective != target_) return true;
    return navigation::placeOnRoute(planned_, car).distance > offRoute;
}

engine::Handle<engine::SceneObject> RouteGuide::pickTarget(const navigation::RoadGraph& graph, glm::vec2 car,
                                                           glm::vec2 heading) {
    if (auto objective = world().findWithTag("ObjetivoMision")) return objective;
    return nearestOpenZone(graph, car, heading);
}

engine::Handle<engine::SceneObject> RouteGuide::nearestOpenZone(const navigation::RoadGraph& graph, glm::vec2 car,
                                                                glm::vec2 heading) {
    engine::Handle<engine::SceneObject> nearest;
    float shortest = std::numeric_limits<float>::max();
    for (const auto& zone : world().findAllWithTag("Mision")) {
        const navigation::Route way = graph.plan(car, heading, ground(zone->transform().position()));
        // A zone whose plan is empty gets the largest float, which the strict comparison below
        // can't accept; if every plan is empty, the returned handle is too.
        const float length = way.points.empty() ? std::numeric_limits<float>::max() : navigation::routeLength(way);
        if (length < shortest) {
            shortest = length;
            nearest = zone;
        }
    }
    return nearest;
}

void RouteGuide::trimBehind(glm::vec2 car) {
    shown_.points.clear();
    shown_.speeds.clear();
    if (planned_.points.size() < 2) return;
    const navigation::RoutePlace here = navigation::placeOnRoute(planned_, car);
    shown_.points.push_back(here.point);
    // Speeds belong to stretches, so there is one fewer than points. With five points and the car
    // on stretch 2, this keeps points 3 and 4 with speeds 2 and 3.
    for (std::size_t k = here.stretch + 1; k < planned_.points.size(); ++k) {
        shown_.points.push_back(planned_.points[k]);
        shown_.speeds.push_back(planned_.speeds[k - 1]);
    }
    // Only the shown copy is emptied; planned_ stays, so arriving doesn't itself force a new plan.
    if (navigation::routeLength(shown_) < kArrived) shown_ = {};
}

void RouteGuide::layBars() {
    const std::size_t needed = shown_.points.size() < 2 ? 0 : shown_.points.size() - 1;
    // Bars are reused and the list never shrinks: three points need two bars, and any beyond that
    // are deactivated below.
    while (bars_.size() < needed) {
        engine::SceneObject& bar = world().createObject("Tramo", &object());
        bar.setLayer(object().layer());
        auto& look = bar.addComponent<render::MeshRenderer>();
        look.mesh = {"box"};
        look.materials = {material};
        bars_.push_back(engine::Handle<engine::SceneObject>(&bar));
    }
    for (std::size_t k = 0; k < bars_.size(); ++k) {
        if (!bars_[k]) continue;
        bars_[k]->setActive(k < needed);
        if (k >= needed) continue;
        // Each bar runs half a width past both its ends, so the corners between bars are filled.
        const glm::vec2 a = shown_.points[k], b = shown_.points[k + 1], mid = (a + b) * 0.5f;
        const float length = glm::distance(a, b) + width;
        // The y of these vectors holds world z, so heading 0 runs along +z and a stretch toward +x
        // gives 90 degrees.
        const float heading = std::atan2(b.x - a.x, b.y - a.y);
        engine::Transform& t = bars_[k]->transform();
        t.setPositionAndRotation({mid.x, height, mid.y}, glm::angleAxis(heading, glm::vec3(0, 1, 0)));
        t.setLocalScale({width, 0.5f, length});
    }
}

void RouteGuide::clear() {
    // With shown_ empty, layBars needs no bars and hides them all; the empty target makes the next
    // tick with a car and streets plan afresh.
    planned_ = shown_ = {};
    target_ = {};
    layBars();
}
