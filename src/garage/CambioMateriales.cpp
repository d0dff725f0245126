/*
 * Advances the paint of whichever car the store names as selected. CambioMaterial rereads that
 * selection on each press and branches to the car's own counter, material set and renderer. The
 * new value is stored first, then turned into a set entry and put on the body. A selection that
 * names neither car changes nothing.
 */
#include "garage/CambioMateriales.h"

#include <string>

#include "garage/paint.h"
#include "garage/scene_lists.h"
#include "garage/garage_numbers.h"
#include "state/save_keys.h"

CambioMateriales::CambioMateriales(engine::PreferenceStore& store, engine::Log& log,
                                   std::vector<engine::Handle<render::MeshRenderer>> _rend,
                                   std::vector<engine::MaterialAsset> _nuevomat1,
                                   std::vector<engine::MaterialAsset> _nuevoMat2)
    : rend(std::move(_rend)), nuevoMat1(std::move(_nuevomat1)), nuevoMat2(std::move(_nuevoMat2)), store_(store),
      log_(log) {}

void CambioMateriales::CambioMaterial() {
    cocheActual_ = store_.readInt(state::kCoche);
    if (cocheActual_ == garage::kSecondCar) paintSecondCarNext();
    else if (cocheActual_ == garage::kFirstCar) paintFirstCarNext();
}

render::MeshRenderer& CambioMateriales::cuerpo(std::size_t coche) {
    auto& h = garage::element(rend, coche, "the car body renderers (rend)");
    if (!h) throw engine::EngineError("rend element " + std::to_string(coche) + " names no body renderer");
    return *h;
}

// The counter wraps after 5, which shows entry 0; the store keeps 5 until the next press.
void CambioMateriales::paintSecondCarNext() {
    const int valor = ++matActual2_;
    store_.writeInt(state::kMat2, valor);
    if (matActual2_ == garage::kPaintValues) matActual2_ = 0;

    render::MeshRenderer& body = cuerpo(1);
    // Copied before the repaint, so it holds the materials the body had until this press.
    cachedMaterial = body.materials;
    // The dereference relies on valor staying within 1 to 5, which the wrap above ensures.
    const auto pintura = garage::paintFromSet(nuevoMat2, *garage::paintEntry(valor), "nuevoMat2", log_);
    garage::paintSecondCar(body, pintura, log_);
}

void CambioMateriales::paintFirstCarNext() {
    const int valor = ++matActual1_;
    store_.writeInt(state::kMat1, valor);
    log_.info(std::to_string(cocheActual_));
    if (matActual1_ == garage::kPaintValues) matActual1_ = 0;

    render::MeshRenderer& body = cuerpo(0);
    // The value is already stored here, so when the set yields no paint the body keeps its look
    // while "Mat1" has moved on.
    if (auto pintura = garage::paintFromSet(nuevoMat1, *garage::paintEntry(valor), "nuevoMat1", log_))
        garage::paintFirstCar(body, *pintura);
}
