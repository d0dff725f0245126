// The sound switches: menu buttons with their colours and the menu audio found by name, the
// in-game toggles with a stored "off" applied at start and the toggle events that fire, the player
// car's sounds, the loading screen silencing the menu audio, and duplicate menu audio objects.
#include <gtest/gtest.h>

#include "engine/audio.h"
#include "frontend/Activarsonidosmusica.h"
#include "frontend/BotonSonido.h"
#include "frontend/MusicaMenu.h"
#include "frontend/Pausa.h"
#include "state/save_keys.h"
#include "support/frontend_world.h"
#include "ui/ui.h"

using engine::AudioSource;

namespace {

// Neither white nor red, so a button that returns to its own colour can be told from one that is
// set to some fixed "on" colour.
const glm::vec4 kStartColour{0.2f, 0.8f, 0.3f, 1.0f};
const glm::vec4 kRed{1, 0, 0, 1};

// Builds a menu, a loading screen and a city that share one store, then presses switches and reads
// the sources' enabled and playing state. The builders refill the pointers on each load. The menu
// audio has no pointer here because it outlives its scene and may replace a newer copy; tests look
// it up through menuSource(). In all four keys a stored 1 means off, and 0 or no entry means on.
struct Sound : ::testing::Test {
    testing_frontend::FrontendWorld g;
    // The menu.
    BotonSonido* menuButtons = nullptr;
    ui::Image *musicImage = nullptr, *soundImage = nullptr;
    // Read each time the menu is built, so a test sets it before entering the scene.
    int menuAudioCopies = 1; // menu audio objects each menu scene brings
    // The city.
    BotonSonido *musicSwitch = nullptr, *soundSwitch = nullptr;
    ui::Toggle *musicToggle = nullptr, *soundToggle = nullptr;
    AudioSource* cityMusic = nullptr;
    std::vector<AudioSource*> citySounds;
    std::vector<AudioSource*> carSources;
    physics::EngineSound* engineSound = nullptr;
    std::vector<AudioSource*> carParts; // the tyres' and the impacts' sources on the car's parts
    AudioSource* traffic = nullptr;     // an AI car's engine
    int musicToggleEvents = 0, soundToggleEvents = 0;

    // The loading scene holds nothing but a Pausa, so the silencing seen there comes without any
    // sound switch in that scene.
    void SetUp() override {
        g.clips.add("menu_theme", 120.0f);
        g.clips.add("click", 0.2f);
        g.clips.add("engine", 2.0f);
        g.chain({{"Menu", [this](engine::World& w) { buildMenu(w); }},
                 {"Loading", [](engine::World& w) { w.createObject("Loading").addComponent<Pausa>(); }},
                 {"Ciudad", [this](engine::World& w) { buildCity(w); }}});
    }

    // Leaves playOnAwake untouched; callers that want it set it on the returned reference.
    static AudioSource& source(engine::World& w, const char* name, engine::SceneObject* parent, const char* clip,
                               bool loop = false) {
        auto& s = w.createObject(name, parent).addComponent<AudioSource>();
        s.clip.name = clip;
        s.loop = loop;
        return s;
    }
    // The switch component gets only its two button objects. It is given no audio source, so it
    // has to find the menu audio in the world by itself.
    void buildMenu(engine::World& w) {
        for (int i = 0; i < menuAudioCopies; ++i) {
            auto& audio = w.createObject("AudioMenu");
            audio.setTag("Audio");
            audio.addComponent<Activarsonidosmusica>();
            audio.addComponent<MusicaMenu>();
            source(w, "Musica", &audio, "menu_theme", true).playOnAwake = true;
            source(w, "Sonido", &audio, "click");
        }
        auto& bm = w.createObject("BotonMusica");
        musicImage = &bm.addComponent<ui::Image>();
        musicImage->colour = kStartColour;
        auto& bs = w.createObject("BotonSonido");
        soundImage = &bs.addComponent<ui::Image>();
        soundImage->colour = kStartColour;
        menuButtons = &w.createObject("Sonidos").addComponent<BotonSonido>();
        menuButtons->BM = bm.handle();
        menuButtons->BS = bs.handle();
    }
    // The sound switch is handed only the two ambience sources. The car's own sources, its engine
    // sound, the sources on its parts and the traffic are in no list, so the switch must reach
    // them on its own. The tags and the parent links set here are part of what the tests need.
    void buildCity(engine::World& w) {
        auto& car = w.createObject("Coche1");
        car.setTag("Player");
        carSources = {&car.addComponent<AudioSource>(), &car.addComponent<AudioSource>()};
        carSources[0]->clip.name = "engine";
        engineSound = &car.addComponent<physics::EngineSound>();
        carParts = {&source(w, "Ruedas", &car, "click", true), &source(w, "Golpe", &car, "click")};
        auto& ai = w.createObject("IA1");
        ai.setTag("Enemy");
        traffic = &source(w, "Motor", &ai, "engine", true);
        traffic->playOnAwake = true;
        traffic->spatial = true;
        // Does not play on awake, so the tests judge the city music by its enabled flag and not by
        // whether it plays.
        cityMusic = &source(w, "MusicaCiudad", nullptr, "menu_theme", true);
        citySounds = {&source(w, "Ambiente1", nullptr, "click", true), &source(w, "Ambiente2", nullptr, "click")};
        citySounds[0]->playOnAwake = true; // the city ambience

        auto& ui = w.createObject("Ajustes");
        auto& musicObj = w.createObject("MusicaEnJuego", &ui);
        auto& soundObj = w.createObject("SonidoEnJuego", &ui);
        // Two instances of one component, each with a single list filled: the first handles only
        // music, the second only sounds.
        musicSwitch = &musicObj.addComponent<BotonSonido>();
        soundSwitch = &soundObj.addComponent<BotonSonido>();
        musicSwitch->asM = {cityMusic};
        soundSwitch->asS = {citySounds[0], citySounds[1]};
        auto& mt = w.createObject("ToggleMusica", &ui);
        musicToggle = &mt.addComponent<ui::Toggle>();
        // The handler is bound by method name, as a scene would store it. The listener added next
        // only counts, and it counts every event, whether it came from a press or from the stored
        // choice being applied at start.
        musicToggle->onValueChanged = {g.bind(musicObj, "DesactivarMusicaEnjuego")};
        musicToggle->listeners.add([this](bool) { ++musicToggleEvents; });
        auto& st = w.createObject("ToggleSonido", &ui);
        soundToggle = &st.addComponent<ui::Toggle>();
        soundToggle->onValueChanged = {g.bind(soundObj, "DesactivarSonidoEnjuego")};
        soundToggle->listeners.add([this](bool) { ++soundToggleEvents; });
        // Lets a switch turn its toggle to "off" when the store says so, which is what fires the
        // toggle event at start.
        musicSwitch->tog = musicToggle;
        soundSwitch->tog = soundToggle;
    }

    // Searches by path on every call, so it finds the object that exists now, also after the menu
    // has been left. Gives null when there is none.
    AudioSource* menuSource(const char* name) {
        auto o = g.world.find(std::string("AudioMenu/") + name);
        return o ? o->getComponent<AudioSource>().get() : nullptr;
    }
    // For scene changes in the middle of a test: the load takes effect on the following frame.
    void enter(const char* scene) {
        g.world.scenes().load(scene);
        g.frames(1);
    }
    // True only if the engine sound, both ambience sources and both of the car's own sources match
    // the argument. A mixed state fails for true and for false alike, so citySoundOn(false) means
    // "all off" and is not the opposite of citySoundOn(true). The car's parts, the traffic and the
    // music are not covered.
    bool citySoundOn(bool on) const {
        bool all = engineSound->enabled() == on;
        for (auto* s : citySounds) all = all && s->enabled() == on;
        for (auto* s : carSources) all = all && s->enabled() == on;
        return all;
    }
};

} // namespace

TEST_F(Sound, MenuButtonsSwitchTheirSourceColourAndKey) {
    // Both passes share the store. The music pass ends with its key back at 0, so it leaves
    // nothing switched off for the sound pass.
    for (bool music : {true, false}) {
        const char* key = music ? state::kMus : state::kSon;
        g.enter("Menu");
        g.frames(1);
        auto press = [&] { music ? menuButtons->DesactivarMusica() : menuButtons->DesactivarSonido(); };
        ui::Image* image = music ? musicImage : soundImage;
        AudioSource* src = menuSource(music ? "Musica" : "Sonido");
        ASSERT_NE(src, nullptr);
        EXPECT_EQ(image->colour, kStartColour) << key;
        EXPECT_TRUE(src->enabled());
        press();
        EXPECT_EQ(image->colour, kRed) << key;
        EXPECT_FALSE(src->enabled()) << key;
        EXPECT_EQ(g.store.readInt(key), 1);
        press();
        EXPECT_EQ(image->colour, kStartColour) << key;
        EXPECT_TRUE(src->enabled()) << key;
        EXPECT_EQ(g.store.readInt(key), 0);
    }
    // The menu's choice and the in-game choice have separate keys, and the menu buttons must leave
    // the in-game music key alone.
    EXPECT_FALSE(g.store.contains(state::kMusJueg));
}

TEST_F(Sound, StoredOffMenuChoicesAreAppliedAtStartAndSilenceTheClick) {
    g.store.writeInt(state::kMus, 1);
    g.store.writeInt(state::kSon, 1);
    g.enter("Menu");
    g.frames(1);
    EXPECT_EQ(musicImage->colour, kRed);
    EXPECT_EQ(soundImage->colour, kRed);
    // These flags read the other way round from their names: true goes with switched off.
    EXPECT_TRUE(menuButtons->activarMusica);
    EXPECT_TRUE(menuButtons->activarSonido);
    EXPECT_FALSE(menuSource("Musica")->isPlaying());
    AudioSource* click = menuSource("Sonido");
    menuButtons->SonidoDelboton();
    EXPECT_EQ(click->playCount(), 0u);
    // The start colour is still the on colour: the next press restores it.
    menuButtons->DesactivarSonido();
    EXPECT_EQ(soundImage->colour, kStartColour);
    menuButtons->SonidoDelboton();
    // Exactly one play: the press made while the sound was off was dropped, not saved up.
    EXPECT_EQ(click->playCount(), 1u);
    EXPECT_TRUE(click->isPlaying());
}

TEST_F(Sound, StoredInGameMusicOffStartsOffWithOneToggleEventAndTheToggleTurnsItOn) {
    g.store.writeInt(state::kMusJueg, 1);
    g.enter("Ciudad");
    g.frames(1);
    EXPECT_FALSE(cityMusic->enabled());
    EXPECT_FALSE(musicToggle->isOn);
    // Turning the toggle off at start fires its event, which calls the same handler as a press.
    // That one event must not flip the choice back, hence the music still off and the key still 1.
    EXPECT_EQ(musicToggleEvents, 1);
    EXPECT_EQ(g.store.readInt(state::kMusJueg), 1);
    EXPECT_EQ(soundToggleEvents, 0);
    EXPECT_TRUE(citySoundOn(true));
    musicToggle->press();
    EXPECT_TRUE(cityMusic->enabled());
    EXPECT_EQ(g.store.readInt(state::kMusJueg), 0);
}

TEST_F(Sound, StoredInGameSoundOffSilencesTheCityAndTheCarAtStart) {
    g.store.writeInt(state::kSonJueg, 1);
    g.enter("Ciudad");
    g.frames(1);
    EXPECT_TRUE(citySoundOn(false));
    EXPECT_FALSE(soundToggle->isOn);
    EXPECT_EQ(soundToggleEvents, 1);
    EXPECT_EQ(g.store.readInt(state::kSonJueg), 1);
    EXPECT_EQ(soundSwitch->contadorR, 2);
    EXPECT_TRUE(cityMusic->enabled());
    // After the start each press is a plain flip again: on stores 0, off stores 1, with no
    // leftover from the event fired at start.
    soundToggle->press();
    EXPECT_TRUE(citySoundOn(true));
    EXPECT_EQ(g.store.readInt(state::kSonJueg), 0);
    soundToggle->press();
    EXPECT_TRUE(citySoundOn(false));
    EXPECT_EQ(g.store.readInt(state::kSonJueg), 1);
}

TEST_F(Sound, StoredOnLeavesTheCityAsTheSceneHasIt) {
    g.enter("Ciudad");
    g.frames(1);
    EXPECT_TRUE(citySoundOn(true));
    EXPECT_TRUE(cityMusic->enabled());
    EXPECT_TRUE(musicToggle->isOn);
    EXPECT_EQ(musicToggleEvents + soundToggleEvents, 0);
    // Starting with no stored choice must not write one; a missing key already counts as on.
    EXPECT_FALSE(g.store.contains(state::kSonJueg));
    EXPECT_FALSE(g.store.contains(state::kMusJueg));
}

TEST_F(Sound, TheDelayedSoundSwitchWaitsOneSecondOfGameTime) {
    g.enter("Ciudad");
    g.frames(1);
    soundSwitch->IniciarApagarSonidoJuego();
    // The wait adds up across the pause: 0.9 s is too short, 5 s at scale 0 add nothing, and 0.2 s
    // more make 1.1 s, past the one second.
    g.seconds(0.9);
    EXPECT_TRUE(citySoundOn(true));
    g.world.time().setTimeScale(0.0f);
    g.seconds(5.0);
    EXPECT_TRUE(citySoundOn(true));
    g.world.time().setTimeScale(1.0f);
    g.seconds(0.2);
    EXPECT_TRUE(citySoundOn(false));
    EXPECT_EQ(g.store.readInt(state::kSonJueg), 1);
}

TEST_F(Sound, LoadingScreenSilencesTheMenuAudioUntilTheNextMenuStarts) {
    g.enter("Menu");
    g.frames(1);
    EXPECT_TRUE(g.world.log().contains("Start"));
    EXPECT_TRUE(menuSource("Musica")->isPlaying());
    enter("Loading");
    // The menu audio can still be looked up here, so its object has survived the scene change;
    // only its sources are disabled.
    g.frames(1);
    EXPECT_FALSE(menuSource("Musica")->enabled());
    EXPECT_FALSE(menuSource("Sonido")->enabled());
    menuSource("Musica")->setEnabled(true); // silenced again on every tick there
    g.frames(1);
    EXPECT_FALSE(menuSource("Musica")->enabled());
    enter("Ciudad");
    // The city does not turn them back on either: the menu audio stays off until a menu starts.
    g.frames(5);
    ASSERT_NE(menuSource("Musica"), nullptr);
    EXPECT_FALSE(menuSource("Musica")->enabled());
    EXPECT_FALSE(menuSource("Sonido")->enabled());

    // Back in the menu: the scene's own copy of the audio object goes, the kept one comes back on.
    AudioSource* keptMusic = menuSource("Musica");
    enter("Menu");
    g.frames(1);
    // The rebuilt menu brought a second audio object, and one frame is enough to remove it. The
    // pointer comparison that follows proves that the older one was kept.
    EXPECT_EQ(g.world.findAllWithTag("Audio").size(), 1u);
    EXPECT_EQ(menuSource("Musica"), keptMusic);
    EXPECT_TRUE(keptMusic->enabled());
    EXPECT_TRUE(menuSource("Sonido")->enabled());
}

TEST_F(Sound, TheSecondAudioObjectFoundIsDestroyed) {
    menuAudioCopies = 2;
    g.enter("Menu");
    auto all = g.world.findAllWithTag("Audio");
    ASSERT_EQ(all.size(), 2u);
    // Taken before the frame that destroys the surplus copy, and used afterwards only to compare
    // addresses.
    engine::SceneObject* first = all[0].get();
    g.frames(1);
    auto left = g.world.findAllWithTag("Audio");
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].get(), first);
}

TEST_F(Sound, PlayOnAwakeSourcesPlayAgainWhenSwitchedBackOn) {
    g.enter("Menu");
    g.frames(1);
    AudioSource* music = menuSource("Musica");
    EXPECT_TRUE(music->isPlaying());
    menuButtons->DesactivarMusica();
    EXPECT_FALSE(music->isPlaying());
    menuButtons->DesactivarMusica();
    EXPECT_TRUE(music->isPlaying()) << "Music off, then on";
    // One play from awake and one from being enabled again. Switching a source off stops it, and
    // switching it on starts a new play only if it plays on awake.
    EXPECT_EQ(music->playCount(), 2u);

    enter("Loading");
    enter("Ciudad");
    g.frames(1);
    // Still disabled from the loading screen, so entering the city does not start the menu theme
    // again.
    EXPECT_FALSE(music->isPlaying());
    AudioSource* ambience = citySounds[0];
    EXPECT_TRUE(ambience->isPlaying());
    soundToggle->press();
    EXPECT_FALSE(ambience->isPlaying());
    soundToggle->press();
    EXPECT_TRUE(ambience->isPlaying()) << "Sound off, then on";
    EXPECT_FALSE(citySounds[1]->isPlaying()) << "a source that does not play on awake stays quiet";

    enter("Menu");
    g.frames(1);
    EXPECT_TRUE(music->isPlaying()) << "back in the menu after the city";
}

TEST_F(Sound, APlayOnAwakeSourceShownAgainPlaysOnceAndADisabledOneWaitsForItsSwitch) {
    g.enter("Menu");
    g.frames(1);
    engine::SceneObject& audio = *g.world.find("AudioMenu");
    AudioSource* music = menuSource("Musica");
    // Hiding the whole object stops the source without touching its enabled flag. Showing it again
    // adds a single play, two in all.
    audio.setActive(false);
    EXPECT_FALSE(music->isPlaying());
    audio.setActive(true);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_EQ(music->playCount(), 2u);
    // Awake and switched off: it plays when it is switched on, not before.
    auto& late = g.world.createObject("Late");
    auto& source = late.addComponent<AudioSource>();
    // Disabled before it has a clip or playOnAwake, so no play can begin while the source is being
    // set up. The frame below then passes with the source awake but off.
    source.setEnabled(false);
    source.clip.name = "menu_theme";
    source.loop = true;
    source.playOnAwake = true;
    g.frames(1);
    EXPECT_FALSE(source.isPlaying());
    source.setEnabled(true);
    EXPECT_TRUE(source.isPlaying());
    EXPECT_EQ(source.playCount(), 1u);
}

TEST_F(Sound, TheSoundSwitchSilencesTheCarsPartsAndTheTraffic) {
    g.enter("Ciudad");
    g.frames(1);
    // Neither part plays on awake, so both are started by hand to have something for the switch to
    // cut off. No frame passes before the checks, so the 0.2 s one-shot cannot run out first.
    carParts[0]->play();
    carParts[1]->playOneShot(carParts[1]->clip);
    EXPECT_TRUE(traffic->isPlaying());
    EXPECT_TRUE(carParts[0]->isPlaying());
    EXPECT_TRUE(carParts[1]->isPlaying());
    soundToggle->press();
    EXPECT_TRUE(citySoundOn(false));
    // Checked one by one because citySoundOn() leaves these three out.
    for (AudioSource* s : {carParts[0], carParts[1], traffic}) {
        EXPECT_FALSE(s->enabled()) << s->object().path();
        EXPECT_FALSE(s->isPlaying()) << s->object().path();
    }
    // Disabling must do more than stop what is playing: a one-shot asked for while the source is
    // off must not start.
    carParts[1]->playOneShot(carParts[1]->clip);
    EXPECT_FALSE(carParts[1]->isPlaying()) << "an impact while the sound is off stays silent";
    soundToggle->press();
    EXPECT_TRUE(citySoundOn(true));
    EXPECT_TRUE(traffic->isPlaying()) << "the traffic comes back with the sound";
    // Only the enabled flag is checked. This source does not play on awake, so unlike the traffic
    // it is not expected to resume by itself.
    EXPECT_TRUE(carParts[0]->enabled());
}
