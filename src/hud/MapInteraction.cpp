/*
 * Steps the orthographic size of the camera on its own object and moves two things along with it:
 * _radio on the player's ObjectivesAtCamera and the x and z scale of Marcador. Those two are
 * skipped when unset, but the zoom methods use the camera directly, so start has to find one
 * first.
 */
#include "hud/MapInteraction.h"

#include "hud/ObjectivesAtCamera.h"

namespace {
constexpr float kPasoDeZoom = 10.0f;
constexpr int kPasoDeRadio = 6;
constexpr float kPasoDeMarcador = 6.0f;
} // namespace

void MapInteraction::start() {
    if (auto jugador = world().findWithTag("Player")) OaC = jugador->getComponent<ObjectivesAtCamera>();
    camara = object().getComponent<render::Camera>();
}

void MapInteraction::moverRadioYMarcador(int sentido) {
    if (OaC) OaC->_radio += sentido * kPasoDeRadio;
    if (Marcador) {
        engine::Transform& t = Marcador->transform();
        t.setLocalScale(t.localScale() +
                        static_cast<float>(sentido) * glm::vec3(kPasoDeMarcador, 0.0f, kPasoDeMarcador));
    }
}

void MapInteraction::AumentarRango() {
    camara->orthographicSize += kPasoDeZoom;
    moverRadioYMarcador(+1);
    // The step is taken first and undone at the limit: from 100 the size reaches 110, returns to
    // 100, and the opposite move cancels the change to radius and marker.
    if (camara->orthographicSize >= 110.0f) {
        camara->orthographicSize = 100.0f;
        moverRadioYMarcador(-1);
    }
}

void MapInteraction::DisminuirRango() {
    camara->orthographicSize -= kPasoDeZoom;
    moverRadioYMarcador(-1);
    // At 20 the step lands on 10 and is undone the same way.
    if (camara->orthographicSize <= 10.0f) {
        camara->orthographicSize = 20.0f;
        moverRadioYMarcador(+1);
    }
}

void MapInteraction::GoToPosition() {
    const bool antes = Onclickbool;
    Onclickbool = !Onclickbool;
    camara->orthographicSize = antes ? 60.0f : 30.0f;
}

void MapInteraction::describe(engine::ComponentType<MapInteraction>& t) {
    t.field("Marcador", &MapInteraction::Marcador)
        .expected("the marker that shows the car's place on the map")
        .field("Onclickbool", &MapInteraction::Onclickbool)
        .call("AumentarRango", &MapInteraction::AumentarRango)
        .call("DisminuirRango", &MapInteraction::DisminuirRango)
        .call("GoToPosition", &MapInteraction::GoToPosition);
}
