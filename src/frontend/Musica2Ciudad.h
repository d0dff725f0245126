// The city's music: whenever its source is enabled and silent, a random one of the 13 tracks is
// played once, so tracks follow each other for as long as the city runs.
#pragma once
#include <vector>

#include "engine/audio.h"
#include "engine/engine.h"

class Musica2Ciudad : public engine::Component {
    CITYDRIVE_COMPONENT(Musica2Ciudad)
public:
    std::vector<engine::AudioClipAsset> Musica2;
    engine::Handle<engine::AudioSource> AS;
    int Contador = 0;

    static constexpr int kPistas = 13;

    void start() override;
    void tick() override { CambiarMusica(); }

    void CambiarMusica();

    static void describe(engine::ComponentType<Musica2Ciudad>& t) {
        t.field("Musica2", &Musica2Ciudad::Musica2).field("Contador", &Musica2Ciudad::Contador);
    }
};
