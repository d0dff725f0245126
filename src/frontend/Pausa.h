// The pause button and the scene-change buttons that go by build index. Every scene with a pause
// component begins unpaused, whatever the scene before left the time scale at.
#pragma once
#include "engine/engine.h"

class Pausa : public engine::Component {
    CITYDRIVE_COMPONENT(Pausa)
public:
    bool pausa = false;
    engine::Handle<engine::SceneObject> PausaMenu;

    void start() override;

    void Pausar();
    void CambioDeEscena(int numeroDeEscena);

    static void describe(engine::ComponentType<Pausa>& t) {
        t.field("pausa", &Pausa::pausa)
            .field("PausaMenu", &Pausa::PausaMenu)
            .call("Pausar", &Pausa::Pausar)
            .call("CambioDeEscena", &Pausa::CambioDeEscena);
    }
};
