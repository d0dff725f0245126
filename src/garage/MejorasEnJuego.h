// The city's car set-up, once per load: at wake-up it hides the car that is not selected (so every
// later lookup of "Player" finds the selected one); at start it paints that car with the stored
// paint and applies its stored upgrade levels, before the first physics tick.
#pragma once
#include <memory>
#include <vector>

#include "engine/engine.h"
#include "garage/ClaseMejoras.h"
#include "render/render.h"

class MejorasEnJuego : public engine::Component {
    CITYDRIVE_COMPONENT(MejorasEnJuego)
public:
    std::unique_ptr<ClaseMejoras> Cm;
    engine::Handle<engine::SceneObject> player;
    std::vector<engine::MaterialAsset> materiales1;
    std::vector<engine::MaterialAsset> materiales2;
    std::vector<engine::Handle<render::MeshRenderer>> rend;
    std::vector<engine::Handle<engine::SceneObject>> Coches;
    int coche = 0;
    int matActual2 = 0;
    int colores = 0;
    std::vector<engine::MaterialAsset> cachedMaterial;

    void wakeUp() override;
    void start() override;
    void AumentarStats();

    static void describe(engine::ComponentType<MejorasEnJuego>& t) {
        t.field("materiales1", &MejorasEnJuego::materiales1)
            .field("materiales2", &MejorasEnJuego::materiales2)
            .field("rend", &MejorasEnJuego::rend)
            .field("Coches", &MejorasEnJuego::Coches)
            .required("the city's two player cars, of which the one not chosen is put away")
            .field("coche", &MejorasEnJuego::coche)
            .field("cachedMaterial", &MejorasEnJuego::cachedMaterial);
    }

private:
    void pintar();
    void paintFirstCar();
    void paintSecondCar();
    render::MeshRenderer* cuerpo(std::size_t i);
};
