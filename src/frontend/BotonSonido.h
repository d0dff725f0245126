// The music and sound switches. The menu instance drives two image buttons and the menu audio
// found by name; each in-game instance serves one toggle and switches the city's sources and the
// player car's sounds. Choices live in the store and are applied again at every start. It also
// removes duplicate menu audio objects, which survive scene loads.
#pragma once
#include <memory>
#include <vector>

#include "engine/audio.h"
#include "engine/engine.h"
#include "ads/ClaseAnuncios.h"
#include "physics/physics.h"
#include "ui/ui.h"

class BotonSonido : public engine::Component {
    CITYDRIVE_COMPONENT(BotonSonido)
public:
    std::vector<engine::Handle<engine::AudioSource>> asM;
    std::vector<engine::Handle<engine::AudioSource>> asS;
    bool activarDesactivarM = false; // unused
    bool activarDesactivarS = false; // unused
    bool activarMusica = false;
    int mus = 0;
    bool activarSonido = false;
    int son = 0;
    engine::Handle<engine::AudioListener> MusicaMenu; // unused
    int sonJ = 0;
    int musJ = 0;
    engine::Handle<engine::SceneObject> Musica;
    engine::Handle<engine::SceneObject> Sonido;
    glm::vec4 color{0.0f, 0.0f, 0.0f, 0.0f};
    std::shared_ptr<ClaseAnuncios> ca;
    engine::Handle<engine::SceneObject> BS;
    engine::Handle<engine::SceneObject> BM;
    std::vector<engine::Handle<engine::SceneObject>> audio;
    engine::Handle<ui::Toggle> tog;
    std::vector<engine::Handle<engine::AudioSource>> cAud;
    engine::Handle<physics::EngineSound> carAudio;
    int contadorR = 0;

    static constexpr glm::vec4 kRojo{1.0f, 0.0f, 0.0f, 1.0f};

    BotonSonido();

    void start() override;
    void tick() override;

    void DesactivarMusica();
    void DesactivarSonido();
    void SonidoDelboton();
    void DesactivarMusicaEnjuego();
    void DesactivarSonidoEnjuego();
    void MostrarInters();
    // Starts the delayed in-game sound switch, the routine the scene is offered.
    void IniciarApagarSonidoJuego();
    engine::Routine ApagarSonidoJuego();

    static void describe(engine::ComponentType<BotonSonido>& t);

private:
    void applyMenuMusic();
    void applyMenuSound();
    void dropRepeatedSources();
    void pintar(engine::SceneObject* boton, const glm::vec4& colour);
    static void enableSource(engine::SceneObject* objeto, bool enabled);

    std::uint64_t soundSearchedAt_ = ~0ull; // the world's hierarchy when "Sonido" was last looked for
    static bool firstSourceEnabled(const std::vector<engine::Handle<engine::AudioSource>>& fuentes);
    void buscarTrafico();
    std::vector<engine::Handle<engine::SceneObject>> cars_;
    std::vector<engine::Handle<engine::AudioSource>> trafico_;
};
