/*
 * Moves the marker cube to the objective's offset from the car, limited on each axis by limite().
 * The bound comes from _radio, which MapInteraction changes with the zoom, and from that
 * component's Onclickbool.
 */
#include "hud/ObjectivesAtCamera.h"

#include <algorithm>

#include "hud/MapInteraction.h"

void ObjectivesAtCamera::start() {
    if (auto minimap = world().findWithTag("MinimapCamera")) _mapInteraction = minimap->getComponent<MapInteraction>();
}

float ObjectivesAtCamera::limite() const {
    const bool vistaAmplia = _mapInteraction && _mapInteraction->Onclickbool;
    return vistaAmplia ? static_cast<float>(_radio) * kFactorVistaAmplia : static_cast<float>(_radio);
}

void ObjectivesAtCamera::tick() {
    // Looked up again each tick, so the marker follows whichever objective is out now.
    _objetivos = world().findWithTag("ObjetivoMision");
    if (!_objetivos) {
        if (CuboEnBlanco) CuboEnBlanco->setActive(false);
        dibujarGizmo();
        return;
    }
    const glm::vec3 coche = transform().position();
    const glm::vec3 objetivo = _objetivos->transform().position();
    // The 1 in y goes only into the gizmo's position; the cube takes its height from kAltura.
    _direccion = glm::vec3(objetivo.x - coche.x, 1.0f, objetivo.z - coche.z);
    CuboEnBlanco->setActive(true);
    // std::clamp needs -b <= b, so _radio must not be negative. With _radio 30, an offset of (50,
    // -12) becomes (30, -12); in the wide view the bound is 57 and the offset stays whole.
    const float b = limite();
    // Each axis on its own: the marker stays inside a square, reaching its corner when both are far.
    posicionDelCubo = coche + glm::vec3(std::clamp(_direccion.x, -b, b), kAltura, std::clamp(_direccion.z, -b, b));
    CuboEnBlanco->transform().setPosition(posicionDelCubo);
    dibujarGizmo();
}

void ObjectivesAtCamera::dibujarGizmo() { debugDraw().sphere(_direccion * static_cast<float>(_radio), 1.0f); }

void ObjectivesAtCamera::describe(engine::ComponentType<ObjectivesAtCamera>& t) {
    t.field("_direccion", &ObjectivesAtCamera::_direccion)
        .field("_objetivos", &ObjectivesAtCamera::_objetivos)
        .field("_radio", &ObjectivesAtCamera::_radio)
        .field("posicionDelCubo", &ObjectivesAtCamera::posicionDelCubo)
        .field("CuboEnBlanco", &ObjectivesAtCamera::CuboEnBlanco)
        .required("the marker the map camera shows over the running mission's objective");
}
