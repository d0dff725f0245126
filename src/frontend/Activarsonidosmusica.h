// On the menu audio object: silences the menu music and click sound while the loading screen is
// the active scene. Turning them on again is the menu sound buttons' business.
#pragma once
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/engine.h"

class Activarsonidosmusica : public engine::Component {
    CITYDRIVE_COMPONENT(Activarsonidosmusica)
public:
    std::string NombreDeEscena;
    std::vector<engine::Handle<engine::AudioSource>> AS;

    void start() override;
    void tick() override;

    static void describe(engine::ComponentType<Activarsonidosmusica>& t) {
        t.field("NombreDeEscena", &Activarsonidosmusica::NombreDeEscena);
    }
};
