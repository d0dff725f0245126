/*
 * Carries the garage's stored choices over to the city's cars. wakeUp reads the selected car and
 * deactivates the other one before start looks up the object tagged "Player". start hands that
 * object's drive controller and input component to ClaseMejoras, then paints the body and adds the
 * upgrades. The index read in wakeUp serves all of these steps.
 */
#include "garage/MejorasEnJuego.h"

#include <fmt/format.h>

#include "garage/paint.h"
#include "garage/scene_lists.h"
#include "garage/garage_numbers.h"
#include "state/save_keys.h"

void MejorasEnJuego::wakeUp() {
    coche = prefs().readInt(state::kCoche);
    if (coche == garage::kSecondCar) garage::element(Coches, 0, "Coches")->setActive(false);
    else if (coche == garage::kFirstCar) garage::element(Coches, 1, "Coches")->setActive(false);
}

void MejorasEnJuego::start() {
    player = world().findWithTag("Player");
    Cm = std::make_unique<ClaseMejoras>(prefs(), nullptr, player->getComponent<physics::DriveController>(),
                                        player->getComponent<CarUserControl>());
    pintar();
    AumentarStats();
}

// The Realizar calls add to the car's current values, so this must run once per car: with brake
// level 3, each run adds 3 x 1000 to the brake torque.
void MejorasEnJuego::AumentarStats() {
    Cm->RealizarAceleracion(coche);
    Cm->RealizarFrenado(coche);
    Cm->RealizarVelocidad(coche);
}

// A bad paint set or renderer costs the paint only; the upgrades are still applied after it.
render::MeshRenderer* MejorasEnJuego::cuerpo(std::size_t i) {
    if (i < rend.size() && rend[i]) return rend[i].get();
    log().error(
        fmt::format("{}: rend has no body renderer at element {}; the paint is left as it was", object().path(), i));
    return nullptr;
}

void MejorasEnJuego::pintar() {
    // Any index other than the first car's takes the second car's paint path.
    if (coche == garage::kFirstCar) paintFirstCar();
    else paintSecondCar();
}

// 0 (never chosen) shows entry 0, like 5 does; other values leave the scene's paint.
void MejorasEnJuego::paintFirstCar() {
    colores = prefs().readInt(state::kMat1);
    const auto entrada = colores == 0 ? std::optional<std::size_t>(0) : garage::paintEntry(colores);
    if (!entrada) return;
    render::MeshRenderer* body = cuerpo(0);
    if (!body) return;
    if (auto pintura = garage::paintFromSet(materiales1, *entrada, "materiales1", log()))
        garage::paintFirstCar(*body, *pintura);
}

// Values outside 1..5 (0 = never painted) keep the body's own slot 1.
void MejorasEnJuego::paintSecondCar() {
    matActual2 = prefs().readInt(state::kMat2);
    render::MeshRenderer* body = cuerpo(1);
    if (!body) return;
    cachedMaterial = body->materials;
    std::optional<engine::MaterialAsset> pintura;
    if (auto entrada = garage::paintEntry(matActual2))
        pintura = garage::paintFromSet(materiales2, *entrada, "materiales2", log());
    // This call is made with an empty pintura too, whereas the first car's method skips painting
    // when it has none.
    garage::paintSecondCar(*body, pintura, log());
}
