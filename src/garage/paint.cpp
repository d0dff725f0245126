/*
 * Turns a stored paint value into a material and puts it on a car's body. The value becomes a set
 * index and the index a material, if the set is long enough; either step can yield nothing, which
 * the caller has to handle before painting.
 */
#include "garage/paint.h"

#include <fmt/format.h>

namespace garage {

std::optional<std::size_t> paintEntry(int valor) {
    if (valor >= 1 && valor < kPaintValues) return static_cast<std::size_t>(valor);
    if (valor == kPaintValues) return 0;
    return std::nullopt;
}

std::optional<engine::MaterialAsset> paintFromSet(const std::vector<engine::MaterialAsset>& set, std::size_t entrada,
                                                  std::string_view setName, engine::Log& log) {
    if (entrada < set.size()) return set[entrada];
    log.error(fmt::format("paint set {} has no entry {} (it holds {}); the paint is left as it was", setName, entrada,
                          set.size()));
    return std::nullopt;
}

void paintFirstCar(render::MeshRenderer& rend, const engine::MaterialAsset& pintura) { rend.setMaterial(pintura); }

void paintSecondCar(render::MeshRenderer& rend, const std::optional<engine::MaterialAsset>& pintura, engine::Log& log) {
    if (rend.materials.size() <= kSecondCarPaintSlot) {
        log.error(
            fmt::format("body renderer of {} has {} material slot(s), none for the paint in slot {}; left as it was",
                        rend.object().path(), rend.materials.size(), kSecondCarPaintSlot));
        return;
    }
    // The whole slot array is copied, changed and set back, so the other slots keep their
    // materials; without a paint the same materials are set again.
    std::vector<engine::MaterialAsset> nuevos = rend.materials;
    if (pintura) nuevos[kSecondCarPaintSlot] = *pintura;
    rend.setMaterials(std::move(nuevos));
}

} // namespace garage
