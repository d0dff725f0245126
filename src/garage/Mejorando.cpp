/*
 * Runs the garage out of the preference store. start builds the two helpers and shows the stored
 * car; after that each tick settles the active car and copies its stored levels to the sliders, so
 * a sale needs no UI call of its own. The buttons change the store directly or through the
 * helpers, and cocheActual decides whose level keys they use. start has to run before the upgrade
 * and paint buttons, which use the helpers unchecked.
 */
#include "garage/Mejorando.h"

#include <limits>

#include "garage/scene_lists.h"
#include "garage/garage_numbers.h"
#include "state/save_keys.h"

void Mejorando::start() {
    log().info(object().name());
    Cm = std::make_unique<ClaseMejoras>(prefs(), _Da, nullptr, nullptr);
    // The lists are passed by value, so cambMat works on its own copies and later changes to
    // meshRender or the material lists do not reach it.
    cambMat = std::make_unique<CambioMateriales>(prefs(), log(), meshRender, materialesCoche1, materialesCoche2);
    CargarYGuardarDatos();
}

void Mejorando::CargarYGuardarDatos() {
    cocheActual = prefs().readInt(state::kCoche);
    // A stored value that names neither car leaves both objects as the scene has them.
    if (cocheActual == garage::kFirstCar) showCar(0, 1);
    else if (cocheActual == garage::kSecondCar) showCar(1, 0);
    colorCoche = prefs().readInt(state::kColor);
    prefs().writeInt(state::kCoche, cocheActual);
    prefs().writeInt(state::kColor, colorCoche);
}

void Mejorando::showCar(std::size_t shown, std::size_t hidden) {
    garage::element(_coches, hidden, "_coches")->setActive(false);
    garage::element(_coches, shown, "_coches")->setActive(true);
}

void Mejorando::tick() {
    findActiveCar();
    showLevels();
    if (input().keyDown("m")) Reseteo();
}

// Until a car object is found, each tick looks for the second car first, then the first; with
// neither in the scene both steps run and "Coche" ends at 0.
void Mejorando::findActiveCar() {
    if (!cocheActivo) {
        cocheActivo = world().find("Coche2");
        cocheActual = garage::kSecondCar;
        prefs().writeInt(state::kCoche, cocheActual);
    }
    // This step overwrites what the first one stored: when only "Coche1" is found, "Coche" goes to
    // -1 and then to 0 within one tick. Once cocheActivo holds a car, neither step runs and the
    // selection is left to SiguienteCoche.
    if (!cocheActivo) {
        cocheActivo = world().find("Coche1");
        cocheActual = garage::kFirstCar;
        prefs().writeInt(state::kCoche, cocheActual);
    }
}

// The level keys in slider order: speed, acceleration, brake.
void Mejorando::showLevels() {
    static constexpr const char* kCoche1[] = {garage::kVelocidad1, garage::kAceleracion1, garage::kFreno1};
    static constexpr const char* kCoche2[] = {garage::kVelocidad2, garage::kAceleracion2, garage::kFreno2};
    const char* const* keys = cocheActual == garage::kFirstCar    ? kCoche1
                              : cocheActual == garage::kSecondCar ? kCoche2
                                                                  : nullptr;
    if (!keys) return;
    for (std::size_t i = 0; i < 3; ++i)
        garage::element(slider, i, "slider")->setValue(static_cast<float>(prefs().readInt(keys[i])));
}

// Clears the upgrade levels of both cars and leaves paint and selection alone. tick calls it after
// showLevels, so the sliders drop to 0 on the following tick.
void Mejorando::Reseteo() {
    for (const char* key : {garage::kFreno1, garage::kFreno2, garage::kAceleracion1, garage::kAceleracion2,
                            garage::kVelocidad1, garage::kVelocidad2})
        prefs().writeInt(key, 0);
    log().warning("Reseteado");
}

// The comparison is strict, so a sale can reach kTopLevel but not pass it; from there on no money
// is taken.
bool Mejorando::canUpgrade(const char* key) { return prefs().readInt(key) < garage::kTopLevel; }

// The price comes from the caller, and ClaseMejoras checks it against the balance. cocheActual
// does not change in between, so at most one of the two branches sells.
void Mejorando::MejoraDeVelocidad(int coste) {
    if (cocheActual == garage::kFirstCar && canUpgrade(garage::kVelocidad1)) {
        Cm->AumentarVelocidad(coste, garage::kVelocidad1);
    }
    if (cocheActual == garage::kSecondCar && canUpgrade(garage::kVelocidad2)) {
        Cm->AumentarVelocidad(coste, garage::kVelocidad2);
    }
}

void Mejorando::MejoraDeFreno(int coste) {
    if (cocheActual == garage::kFirstCar && canUpgrade(garage::kFreno1)) {
        Cm->AumentarFrenado(coste, garage::kFreno1);
    }
    if (cocheActual == garage::kSecondCar && canUpgrade(garage::kFreno2)) {
        Cm->AumentarFrenado(coste, garage::kFreno2);
    }
}

void Mejorando::MejoraDeAceleracion(int coste) {
    if (cocheActual == garage::kSecondCar && canUpgrade(garage::kAceleracion2)) {
        Cm->AumentarAceleracion(coste, garage::kAceleracion2);
    }
    if (cocheActual == garage::kFirstCar && canUpgrade(garage::kAceleracion1)) {
        Cm->AumentarAceleracion(coste, garage::kAceleracion1);
    }
}

void Mejorando::CambioMat() { cambMat->CambioMaterial(); }

// 0 becomes -1 and -1 becomes 0; the shown car follows.
void Mejorando::SiguienteCoche() {
    const int stored = prefs().readInt(state::kCoche);
    // The largest int is kept as it is, because adding 1 would overflow. Stored 0 gives 1, which
    // shows the second car and is turned into -1 before it is saved.
    cocheActual = stored == std::numeric_limits<int>::max() ? stored : stored + 1;
    if (cocheActual == 0) {
        showCar(0, 1);
    } else if (cocheActual > 0) {
        showCar(1, 0);
        cocheActual = garage::kSecondCar;
    }
    prefs().writeInt(state::kCoche, cocheActual);
}

// A stored value that names no car takes two switches to come round to the one asked for.
void Mejorando::ElegirCoche(int coche) {
    if (coche != garage::kFirstCar && coche != garage::kSecondCar) return;
    // The store is reread before each switch, so a car that is already selected stays put. With 7
    // stored and 0 asked for, the first switch saves -1 and the second saves 0.
    for (int i = 0; i < 2 && prefs().readInt(state::kCoche) != coche; ++i) SiguienteCoche();
}
