// The garage's paint cycler: each press gives the selected car the next paint of its set and
// stores the choice under "Mat1" or "Mat2". Its counters live for one garage visit, so the first
// press of a visit always shows entry 1.
#pragma once
#include <vector>

#include "engine/engine.h"
#include "render/render.h"

class CambioMateriales {
public:
    std::vector<engine::MaterialAsset> cachedMaterial;
    std::vector<engine::Handle<render::MeshRenderer>> rend;
    std::vector<engine::MaterialAsset> nuevoMat1;
    std::vector<engine::MaterialAsset> nuevoMat2;

    CambioMateriales(engine::PreferenceStore& store, engine::Log& log,
                     std::vector<engine::Handle<render::MeshRenderer>> _rend,
                     std::vector<engine::MaterialAsset> _nuevomat1, std::vector<engine::MaterialAsset> _nuevoMat2);

    void CambioMaterial();

    int matActual1() const { return matActual1_; }
    int matActual2() const { return matActual2_; }
    int cocheActual() const { return cocheActual_; }

private:
    void paintFirstCarNext();
    void paintSecondCarNext();
    render::MeshRenderer& cuerpo(std::size_t coche);

    engine::PreferenceStore& store_;
    engine::Log& log_;
    int matActual1_ = 0;
    int matActual2_ = 0;
    int cocheActual_ = 0;
};
