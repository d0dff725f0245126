#include "hud/MiniMapConstantPosition.h"

#include "state/save_keys.h"

glm::quat MiniMapConstantPosition::vistaCenital() { return glm::normalize(glm::quat(90.0f, 90.0f, 0.0f, 0.0f)); }

void MiniMapConstantPosition::start() {
    registroDelaorientacion = prefs().readInt(state::kOrientacion);
    if (registroDelaorientacion == 1) {
        rotacion = false;
        // The toggle's change runs Emparentar, which turns rotation back on and stores 1 again.
        boton->setIsOn(false);
    } else {
        boton->setIsOn(true);
        rotacion = false;
    }
}

void MiniMapConstantPosition::tick() {
    if (!jugador) jugador = world().findWithTag("Player");
    if (!posicionAmirarPorLaCamara) posicionAmirarPorLaCamara = world().findWithTag("PosCam");
    if (!jugador) return; // nothing to follow yet

    engine::Transform& camara = transform();
    const glm::vec3 coche = jugador->transform().position();
    if (Seguimiento) camara.setPosition({coche.x, camara.position().y, coche.z});
    if (rotacion) {
        // The look direction is taken from the height the camera had before it moves to 100.
        camara.lookAt(posicionAmirarPorLaCamara->transform().position(), {0.0f, 1.0f, 0.0f});
        camara.setPosition({coche.x, kAlturaGirando, coche.z});
    } else {
        camara.setRotation(vistaCenital());
    }
}

void MiniMapConstantPosition::Emparentar() {
    if (!rotacion) {
        registroDelaorientacion = 1;
        prefs().writeInt(state::kOrientacion, 1);
    } else {
        registroDelaorientacion = 0;
        prefs().writeInt(state::kOrientacion, 0);
    }
    rotacion = !rotacion;
}
