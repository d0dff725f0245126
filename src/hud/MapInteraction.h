// The minimap's zoom: zoom buttons step the orthographic size by 10 between 20 and 100, moving the
// objective pointer's bound and the marker's scale with it; a view-size button flips 30 / 60.
#pragma once
#include "engine/engine.h"
#include "render/render.h"

class ObjectivesAtCamera;

class MapInteraction : public engine::Component {
    CITYDRIVE_COMPONENT(MapInteraction)
public:
    engine::Handle<render::Camera> camara;
    engine::Handle<ObjectivesAtCamera> OaC;
    engine::Handle<engine::SceneObject> Marcador;
    bool Onclickbool = false;

    void start() override;

    void AumentarRango();
    void DisminuirRango();
    void GoToPosition();

    static void describe(engine::ComponentType<MapInteraction>& t);

private:
    // One zoom step's worth on the pointer's bound and the marker: +1 widens, -1 narrows.
    void moverRadioYMarcador(int sentido);
};
