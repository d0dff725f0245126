#include "frontend/Musica2Ciudad.h"

void Musica2Ciudad::start() { AS = object().getComponent<engine::AudioSource>(); }

void Musica2Ciudad::CambiarMusica() {
    if (AS->isPlaying() || !AS->enabled()) return;
    Contador = random().range(0, kPistas);
    // An index past a shorter list, or an empty entry, plays nothing; the next tick draws again.
    if (Contador < static_cast<int>(Musica2.size())) AS->playOneShot(Musica2[static_cast<std::size_t>(Contador)], 1.0f);
}
