// The objective pointer: a marker cube above the player's car, pushed toward the current mission
// objective but held inside a square around the car, so the minimap shows where to drive.
#pragma once
#include "engine/engine.h"

class MapInteraction;

class ObjectivesAtCamera : public engine::Component {
    CITYDRIVE_COMPONENT(ObjectivesAtCamera)
public:
    glm::vec3 _direccion{0.0f};
    engine::Handle<engine::SceneObject> _objetivos;
    int _radio = 0;
    glm::vec3 posicionDelCubo{0.0f};
    engine::Handle<engine::SceneObject> CuboEnBlanco;
    engine::Handle<MapInteraction> _mapInteraction;

    static constexpr float kAltura = 13.0f;
    static constexpr float kFactorVistaAmplia = 1.9f;

    void start() override;
    void tick() override;

    // The bound on each horizontal axis this tick: wider while the minimap shows its large view.
    float limite() const;
    // The editor's wire sphere of radius 1 at _direccion × _radio (a world position).
    void dibujarGizmo();

    static void describe(engine::ComponentType<ObjectivesAtCamera>& t);
};
