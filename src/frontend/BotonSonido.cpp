/*
 * Holds four on/off choices (menu music, menu sound, in-game music, in-game sound), each stored as
 * an int where 1 means off and 0 means on. On start it loads those that apply to the instance and
 * brings the audio into line; each switch then flips its value in memory, sets the sources and
 * writes the value back. The switches flip whatever is in memory, so start has to run before them.
 */
#include "frontend/BotonSonido.h"

#include "state/save_keys.h"
#include "ui/ui.h"

BotonSonido::BotonSonido() {
    registerRoutine("ApagarSonidoJuego", [this] { return ApagarSonidoJuego(); });
}

void BotonSonido::pintar(engine::SceneObject* boton, const glm::vec4& colour) {
    if (!boton) return;
    if (auto imagen = boton->getComponent<ui::Image>()) imagen->colour = colour;
}

// Switches the component and leaves its object active, because world().find sees only active
// objects and must still find this one by name.
void BotonSonido::enableSource(engine::SceneObject* objeto, bool enabled) {
    if (!objeto) return;
    if (auto fuente = objeto->getComponent<engine::AudioSource>()) fuente->setEnabled(enabled);
}

bool BotonSonido::firstSourceEnabled(const std::vector<engine::Handle<engine::AudioSource>>& fuentes) {
    return !fuentes.empty() && fuentes.front();
}

void BotonSonido::start() {
    ca = ClaseAnuncios::create(world(), nullptr);
    ca->InitAds();
    ca->PedirInterstitial();

    // Read before the menu buttons are painted, as a stored off turns BS red. This one colour then
    // serves as the on colour of both BS and BM.
    if (BS)
        if (auto imagen = BS->getComponent<ui::Image>()) color = imagen->colour;
    mus = prefs().readInt(state::kMus);
    son = prefs().readInt(state::kSon);

    // A stored "off" is applied by switching on and off again; the toggle's change runs the bound
    // switch once more, so the net result is off, key 1, toggle off.
    if (firstSourceEnabled(asM)) {
        musJ = prefs().readInt(state::kMusJueg);
        if (musJ == 1) {
            // Here musJ goes 1, 2, 0 and the source comes on; the toggle's change then takes it
            // from 0 to 1, off again.
            DesactivarMusicaEnjuego();
            tog->setIsOn(false);
        }
    }
    if (firstSourceEnabled(asS)) {
        sonJ = prefs().readInt(state::kSonJueg);
        if (sonJ == 1) {
            // From contadorR 0 this gives 1, which makes the first call below restart sonJ at 0.
            // The two calls leave sonJ at 1, then 0, and the toggle's change at 1, off. Without
            // the restart, three flips from 1 would end at 0, on.
            contadorR += 1;
            DesactivarSonidoEnjuego();
            DesactivarSonidoEnjuego();
            tog->setIsOn(false);
        }
    }

    applyMenuMusic();
    applyMenuSound();

    world().findAllWithTag("Audio", audio);
    dropRepeatedSources();
}

// Without BM nothing is touched, so an instance with no music button leaves the menu music alone.
// activarMusica is true while the music is off.
void BotonSonido::applyMenuMusic() {
    if (!BM) return;
    if (mus == 1) {
        Musica = world().find("Musica");
        pintar(BM.get(), kRojo);
        activarMusica = true;
        enableSource(Musica.get(), false);
    } else if (mus == 0) {
        Musica = world().find("Musica");
        pintar(BM.get(), color);
        activarMusica = false;
        enableSource(Musica.get(), true);
    }
}

void BotonSonido::applyMenuSound() {
    if (!BS) return;
    if (son == 1) {
        Sonido = world().find("Sonido");
        pintar(BS.get(), kRojo);
        activarSonido = true;
        enableSource(Sonido.get(), false);
    } else if (son == 0) {
        Sonido = world().find("Sonido");
        pintar(BS.get(), color);
        activarSonido = false;
        enableSource(Sonido.get(), true);
    }
}

// The first one found is the copy that came first (kept across loads); the others go.
void BotonSonido::dropRepeatedSources() {
    if (audio.size() < 2) return;
    for (std::size_t i = 1; i < audio.size(); ++i)
        if (audio[i]) destroy(*audio[i]);
}

// The search runs again only once the world's objects changed since it last failed.
void BotonSonido::tick() {
    // soundSearchedAt_ starts at the largest 64-bit value, so the first search runs even at
    // revision 0. An instance without BS gets Sonido here, since applyMenuSound returns early for
    // it.
    if (!Sonido && world().hierarchyRevision() != soundSearchedAt_) {
        Sonido = world().find("Sonido");
        soundSearchedAt_ = world().hierarchyRevision();
    }
    dropRepeatedSources();
}

void BotonSonido::DesactivarMusica() {
    if (!Musica) Musica = world().find("Musica");
    // The old state doubles as the new enabled value: music that was off (true) is enabled with
    // true.
    const bool estabaApagada = activarMusica;
    if (estabaApagada) {
        pintar(BM.get(), color);
        mus = 0;
    } else {
        pintar(BM.get(), kRojo);
        mus = 1;
    }
    prefs().writeInt(state::kMus, mus);
    enableSource(Musica.get(), estabaApagada);
    activarMusica = !activarMusica;
}

void BotonSonido::DesactivarSonido() {
    if (!Sonido) Sonido = world().find("Sonido");
    // Has to come before the flip at the end: activarSonido still tells whether the sound was off,
    // which is when the source must be enabled.
    enableSource(Sonido.get(), activarSonido);
    if (activarSonido) {
        pintar(BS.get(), color);
        son = 0;
    } else {
        pintar(BS.get(), kRojo);
        son = 1;
    }
    prefs().writeInt(state::kSon, son);
    activarSonido = !activarSonido;
}

void BotonSonido::SonidoDelboton() {
    if (!Sonido) Sonido = world().find("Sonido");
    if (!Sonido) return;
    // A disabled source plays nothing, so with the sounds off the click is silent.
    if (auto fuente = Sonido->getComponent<engine::AudioSource>()) fuente->play();
}

void BotonSonido::DesactivarMusicaEnjuego() {
    musJ += 1;
    if (musJ > 1) musJ = 0;
    if (!asM.empty() && asM.front()) {
        if (musJ == 1) asM.front()->setEnabled(false);
        if (musJ == 0) asM.front()->setEnabled(true);
    }
    prefs().writeInt(state::kMusJueg, musJ);
}

void BotonSonido::DesactivarSonidoEnjuego() {
    // Moving on to 2 makes this a one-time restart; if contadorR stayed 1, every press would take
    // sonJ from 0 to 1 and switch the sound off.
    if (contadorR == 1) {
        contadorR = 2;
        sonJ = 0;
    }
    // Gathered anew on each press, so cars that appeared since the last one are included; clearing
    // first also drops the old car when no Player is found.
    cAud.clear();
    carAudio.reset();
    if (auto jugador = world().findWithTag("Player")) {
        // The car's sounds sit on the car and on its parts (engine layers, tyres, impacts).
        jugador->getComponentsInChildren(cAud, true);
        carAudio = jugador->getComponent<physics::EngineSound>();
    }
    buscarTrafico();
    sonJ += 1;
    if (sonJ > 1) sonJ = 0;
    auto enableAll = [](std::vector<engine::Handle<engine::AudioSource>>& fuentes, bool enabled) {
        for (auto& f : fuentes)
            if (f) f->setEnabled(enabled);
    };
    if (sonJ == 1) {
        if (!asS.empty() && asS.front()) asS.front()->setEnabled(false);
        if (carAudio) carAudio->setEnabled(false);
        enableAll(cAud, false);
        enableAll(trafico_, false);
        enableAll(asS, false);
        prefs().writeInt(state::kSonJueg, 1);
    } else if (sonJ == 0) {
        enableAll(asS, true);
        enableAll(cAud, true);
        enableAll(trafico_, true);
        if (carAudio) carAudio->setEnabled(true);
        prefs().writeInt(state::kSonJueg, 0);
    }
}

// The traffic's engines go with the in-game sound too: the sources on every AI car.
void BotonSonido::buscarTrafico() {
    trafico_.clear();
    world().findAllWithTag("Enemy", cars_);
    for (const auto& coche : cars_)
        if (coche) coche->getComponentsInChildren(trafico_, true);
}

void BotonSonido::MostrarInters() {
    if (ca) ca->InterstitialShow();
}

void BotonSonido::IniciarApagarSonidoJuego() { startRoutine("ApagarSonidoJuego"); }

engine::Routine BotonSonido::ApagarSonidoJuego() {
    // The flip acts on the state found after the wait: if the sound is on and a press turns it off
    // meanwhile, this turns it on again.
    co_await engine::waitSeconds(1.0);
    DesactivarSonidoEnjuego();
}

void BotonSonido::describe(engine::ComponentType<BotonSonido>& t) {
    t.field("asM", &BotonSonido::asM)
        .field("asS", &BotonSonido::asS)
        .field("activarMusica", &BotonSonido::activarMusica)
        .field("mus", &BotonSonido::mus)
        .field("activarSonido", &BotonSonido::activarSonido)
        .field("son", &BotonSonido::son)
        .field("MusicaMenu", &BotonSonido::MusicaMenu)
        .field("sonJ", &BotonSonido::sonJ)
        .field("musJ", &BotonSonido::musJ)
        .field("color", &BotonSonido::color)
        .field("BS", &BotonSonido::BS)
        .field("BM", &BotonSonido::BM)
        .field("tog", &BotonSonido::tog)
        .field("contadorR", &BotonSonido::contadorR)
        .call("DesactivarMusica", &BotonSonido::DesactivarMusica)
        .call("DesactivarSonido", &BotonSonido::DesactivarSonido)
        .call("SonidoDelboton", &BotonSonido::SonidoDelboton)
        .call("DesactivarMusicaEnjuego", &BotonSonido::DesactivarMusicaEnjuego)
        .call("DesactivarSonidoEnjuego", &BotonSonido::DesactivarSonidoEnjuego)
        .call("MostrarInters", &BotonSonido::MostrarInters)
        .call("ApagarSonidoJuego", &BotonSonido::IniciarApagarSonidoJuego);
}
