// The garage scene: shows the selected car and lets the player switch cars, shows the selected
// car's levels on sliders, sells levels through ClaseMejoras and cycles the paint through
// CambioMateriales. Every choice is stored the moment it changes.
#pragma once
#include <memory>
#include <vector>

#include "engine/engine.h"
#include "garage/CambioMateriales.h"
#include "garage/ClaseMejoras.h"
#include "render/render.h"
#include "state/DineroActual.h"
#include "ui/ui.h"

class Mejorando : public engine::Component {
    CITYDRIVE_COMPONENT(Mejorando)
public:
    std::unique_ptr<ClaseMejoras> Cm;
    std::unique_ptr<CambioMateriales> cambMat;
    engine::Handle<DineroActual> _Da;
    std::vector<engine::MaterialAsset> materialesCoche1;
    std::vector<engine::MaterialAsset> materialesCoche2;
    std::vector<engine::Handle<render::MeshRenderer>> meshRender;
    std::vector<engine::Handle<engine::SceneObject>> _coches;
    engine::Handle<engine::SceneObject> cocheActivo;
    // Speed, acceleration, brake level, in that order.
    std::vector<engine::Handle<ui::Slider>> slider;
    int colorCoche = 0;
    int cocheActual = 0;

    void start() override;
    void tick() override;

    void MejoraDeVelocidad(int coste);
    void MejoraDeFreno(int coste);
    void MejoraDeAceleracion(int coste);
    void CambioMat();
    void SiguienteCoche();
    // Selects the car by its index (0 the first, -1 the second), through SiguienteCoche.
    void ElegirCoche(int coche);
    void CargarYGuardarDatos();
    void Reseteo();

    static void describe(engine::ComponentType<Mejorando>& t) {
        t.field("_Da", &Mejorando::_Da)
            .required("the wallet that upgrades are paid from")
            .field("materialesCoche1", &Mejorando::materialesCoche1)
            .field("materialesCoche2", &Mejorando::materialesCoche2)
            .field("meshRender", &Mejorando::meshRender)
            .required("the two cars' body renderers, which the chosen paint dresses")
            .field("_coches", &Mejorando::_coches)
            .required("the garage's two cars, the first and the second, of which one is shown")
            .field("cocheActivo", &Mejorando::cocheActivo)
            .field("slider", &Mejorando::slider)
            .required("the three level bars: speed, acceleration, brake")
            .field("cocheActual", &Mejorando::cocheActual)
            .call("MejoraDeVelocidad", &Mejorando::MejoraDeVelocidad, engine::CallArg::Amount)
            .call("MejoraDeFreno", &Mejorando::MejoraDeFreno, engine::CallArg::Amount)
            .call("MejoraDeAceleracion", &Mejorando::MejoraDeAceleracion, engine::CallArg::Amount)
            .call("CambioMat", &Mejorando::CambioMat)
            .call("SiguienteCoche", &Mejorando::SiguienteCoche)
            .call("ElegirCoche", &Mejorando::ElegirCoche);
    }

private:
    void findActiveCar();
    void showLevels();
    void showCar(std::size_t shown, std::size_t hidden);
    bool canUpgrade(const char* key);
};
