// The settings button: swaps the settings panel and the rest of the screen on every press.
#pragma once
#include "engine/engine.h"

class AbrirAjustes : public engine::Component {
    CITYDRIVE_COMPONENT(AbrirAjustes)
public:
    engine::Handle<engine::SceneObject> ajustes;
    engine::Handle<engine::SceneObject> resto;
    bool activarDesactivar = false;

    void Opciones();

    static void describe(engine::ComponentType<AbrirAjustes>& t) {
        t.field("ajustes", &AbrirAjustes::ajustes)
            .field("resto", &AbrirAjustes::resto)
            .field("activarDesactivar", &AbrirAjustes::activarDesactivar)
            .call("Opciones", &AbrirAjustes::Opciones);
    }
};
