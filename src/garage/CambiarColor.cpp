/*
 * Both buttons are repainted on every press, so pressing the lit one again changes nothing.
 */
#include "garage/CambiarColor.h"

#include <string>

ui::Image& CambiarColor::imagen(const engine::Handle<engine::SceneObject>& boton, const char* campo) {
    auto image = boton->getComponent<ui::Image>();
    if (!image) throw engine::EngineError(std::string(campo) + " '" + boton->path() + "' has no image");
    return *image;
}

void CambiarColor::start() {
    // Must be read before the highlight replaces it, or the unlit button would later be given the
    // highlight as well.
    color = imagen(Boton1, "Boton1").colour;
    imagen(Boton1, "Boton1").colour = kResaltado;
}

void CambiarColor::BotonRojo1() {
    imagen(Boton1, "Boton1").colour = kResaltado;
    imagen(Boton2, "Boton2").colour = color;
}

void CambiarColor::BotonRojo2() {
    imagen(Boton2, "Boton2").colour = kResaltado;
    imagen(Boton1, "Boton1").colour = color;
}
