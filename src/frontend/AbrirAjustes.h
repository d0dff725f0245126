// The settings button: swaps the settings panel and the rest of the screen on every press. The
// game goes on behind the settings; the pause button is the way to hold it.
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
            .required("the settings panel it opens")
            .field("resto", &AbrirAjustes::resto)
            .required("the rest of the menu, hidden while the settings are open")
            .field("activarDesactivar", &AbrirAjustes::activarDesactivar)
            .call("Opciones", &AbrirAjustes::Opciones);
    }
};
