// The in-game panels: pause and the time scale across a scene change, the exit panel with the back
// key and its switch, quitting, the settings and tutorial switches, the timed message and the
// promotional button.
#include <gtest/gtest.h>

#include "frontend/AbrirAjustes.h"
#include "frontend/ImagenTutorial.h"
#include "frontend/Mensaje.h"
#include "frontend/Pausa.h"
#include "frontend/PromotionalMSVS.h"
#include "frontend/Salirdelaescena.h"
#include "state/save_keys.h"
#include "support/frontend_world.h"

using platform::AdKind;

namespace {

struct Panels : ::testing::Test {
    testing_frontend::FrontendWorld g;
    // These pointers are set anew each time a scene with panels is built, and then refer to that
    // scene's objects.
    Pausa* pause = nullptr;
    engine::SceneObject* pauseMenu = nullptr;
    Salirdelaescena* exitC = nullptr;
    engine::SceneObject* exitPanel = nullptr;
    // Both flags are read while the scene is built, so a test has to clear them before it enters
    // the scene.
    bool withPauseMenu = true;
    bool withExitPanel = true;

    void SetUp() override {
        // The order gives the scene numbers used below: Menu 0, MenuMejoras 1, Loading 2, Ciudad
        // 3. MenuMejoras has no builder, so it has no pause component.
        g.chain({{"Menu", [this](engine::World& w) { buildPanels(w); }},
                 {"MenuMejoras", nullptr},
                 {"Loading", [this](engine::World& w) { buildPanels(w); }},
                 {"Ciudad", [this](engine::World& w) { buildPanels(w); }}});
    }
    void buildPanels(engine::World& w) {
        auto& ui = w.createObject("UI");
        pause = &ui.addComponent<Pausa>();
        exitC = &ui.addComponent<Salirdelaescena>();
        pauseMenu = &w.createObject("PausaMenu", &ui);
        pauseMenu->setActive(false);
        exitPanel = &w.createObject("PanelSalida", &ui);
        exitPanel->setActive(false);
        // The panel object exists even when it is not linked, so a test can check that it was left
        // alone.
        if (withPauseMenu) pause->PausaMenu = pauseMenu->handle();
        if (withExitPanel) exitC->panelDeSalida = exitPanel->handle();
    }
    // The key is seen by the components only when a frame runs, so the press and the frame belong
    // together.
    void pressBack() {
        g.world.input().pressKey("back");
        g.frames(1);
    }
};

} // namespace

TEST_F(Panels, TwoPausesStopAndResumeWithTheMenuShownWhilePaused) {
    g.enter("Ciudad");
    g.frames(1);
    pause->Pausar();
    // A scale of zero stops game time, while frames can still be run.
    EXPECT_EQ(g.world.time().timeScale(), 0.0f);
    EXPECT_TRUE(pauseMenu->activeSelf());
    EXPECT_TRUE(pause->pausa);
    pause->Pausar();
    EXPECT_EQ(g.world.time().timeScale(), 1.0f);
    EXPECT_FALSE(pauseMenu->activeSelf());
}

TEST_F(Panels, PauseWithoutAMenuStillPauses) {
    withPauseMenu = false;
    g.enter("Ciudad");
    pause->Pausar();
    EXPECT_EQ(g.world.time().timeScale(), 0.0f);
    // The menu object is there but was never linked, so the pause must not reach it.
    EXPECT_FALSE(pauseMenu->activeSelf());
}

TEST_F(Panels, ASceneChangeWhilePausedStaysStoppedUntilTheNextPauseComponentStarts) {
    g.enter("Ciudad");
    pause->Pausar();
    pause->CambioDeEscena(1); // the garage: no pause component there
    // The load waits for the next frame, and asking for it does not lift the pause.
    EXPECT_EQ(g.world.time().timeScale(), 0.0f);
    g.frames(1);
    EXPECT_EQ(g.world.scenes().activeName(), "MenuMejoras");
    // The time scale belongs to the world and not to the scene, so it outlives the pause component
    // that set it. The pause pointer still refers to the scene just left and is not read until
    // Loading is built.
    EXPECT_EQ(g.world.time().timeScale(), 0.0f);
    g.world.scenes().load(2); // the loading screen has one
    g.frames(1);
    EXPECT_EQ(g.world.scenes().activeName(), "Loading");
    EXPECT_EQ(g.world.time().timeScale(), 1.0f);
    // This is the component of the Loading scene, since building that scene has replaced the
    // pointer.
    EXPECT_FALSE(pause->pausa);
}

TEST_F(Panels, BackKeyOpensTheExitPanelWithAnInterstitialAndLeavesTheSwitchAlone) {
    g.enter("Ciudad");
    EXPECT_EQ(g.ads.counts(AdKind::Interstitial).loadRequests, 1); // at wake-up
    // Gives the interstitial requested at wake-up time to load before the key is pressed.
    g.seconds(1.5);
    pressBack();
    EXPECT_TRUE(exitPanel->activeSelf());
    // The key opens the panel without touching the switch, so the switch and the panel now
    // disagree. That is why two calls of Atras are needed at the end of this test.
    EXPECT_FALSE(exitC->Cambio);
    EXPECT_EQ(g.ads.counts(AdKind::Interstitial).shows, 1);
    // Again with the panel open: it stays open; the shown interstitial is used up and none
    // is requested again, so nothing shows.
    g.ads.closeShown();
    // The key does not toggle: pressing it with the panel open never closes it.
    pressBack();
    EXPECT_TRUE(exitPanel->activeSelf());
    EXPECT_EQ(g.ads.counts(AdKind::Interstitial).shows, 1);
    // With a fresh one loaded, the key shows it again.
    exitC->Anuncio2->PedirInterstitial();
    g.seconds(1.5);
    pressBack();
    EXPECT_EQ(g.ads.counts(AdKind::Interstitial).shows, 2);
    EXPECT_TRUE(exitPanel->activeSelf());
    // The first Atras only sets the switch, so the panel stays; the second hides it.
    exitC->Atras();
    EXPECT_TRUE(exitPanel->activeSelf());
    // The switch is now true, so this call turns it back and hides the panel.
    exitC->Atras();
    EXPECT_FALSE(exitPanel->activeSelf());
}

TEST_F(Panels, AtrasAloneAlternatesShowAndHide) {
    g.enter("Ciudad");
    // The switch starts as false, and without the back key it stays in step with the panel: odd
    // calls show it, even calls hide it.
    const bool expected[] = {true, false, true, false};
    for (bool shown : expected) {
        exitC->Atras();
        EXPECT_EQ(exitPanel->activeSelf(), shown);
    }
}

TEST_F(Panels, WithoutAnExitPanelTheBackKeyDoesNothing) {
    withExitPanel = false;
    g.enter("Ciudad");
    g.seconds(1.5);
    pressBack();
    EXPECT_FALSE(exitPanel->activeSelf());
    // The advert is tied to the panel: there was time for it to load, but without a panel to open
    // it is not shown.
    EXPECT_EQ(g.ads.counts(AdKind::Interstitial).shows, 0);
    exitC->Atras(); // nothing to show; the switch still flips
    EXPECT_TRUE(exitC->Cambio);
}

TEST_F(Panels, QuitFlushesTheSavedGameAndAsksTheAppToQuit) {
    g.enter("Ciudad");
    // Leaves a write uncommitted, so that the flush on quitting has something to save.
    g.store.writeInt(state::kSon, 1);
    // Taken just before quitting, because earlier steps may have flushed as well; only the
    // difference counts.
    const int flushes = g.store.flushCount();
    exitC->Salir();
    EXPECT_TRUE(g.app.quitRequested());
    EXPECT_EQ(g.store.flushCount(), flushes + 1);
    EXPECT_FALSE(g.store.hasUncommittedWrites());
}

TEST_F(Panels, SettingsAndTutorialButtonsSwapTheirPanels) {
    // Loads a scene with just the two buttons in place of the fixture's panels, so pause and exitC
    // are not set in this test.
    g.load("Ciudad", [](engine::World& w) {
        auto& o = w.createObject("Botones");
        auto& aj = o.addComponent<AbrirAjustes>();
        aj.ajustes = w.createObject("Ajustes").handle();
        aj.resto = w.createObject("Resto").handle();
        // Settings begin hidden and the rest shown, so the first press must swap both.
        aj.ajustes->setActive(false);
        auto& tut = o.addComponent<ImagenTutorial>();
        tut.panelTutorial = w.createObject("Tutorial").handle();
        tut.panelTutorial->setActive(false);
    });
    // The references in the builder end with it, so the components are looked up again by type.
    auto aj = g.world.findObjectOfType<AbrirAjustes>();
    auto tut = g.world.findObjectOfType<ImagenTutorial>();
    for (bool settingsShown : {true, false, true}) {
        aj->Opciones();
        EXPECT_EQ(aj->ajustes->activeSelf(), settingsShown);
        EXPECT_EQ(aj->resto->activeSelf(), !settingsShown);
    }
    for (bool shown : {true, false}) {
        tut->Panel();
        EXPECT_EQ(tut->panelTutorial->activeSelf(), shown);
    }
    // A scene that starts with Activate on hides first.
    tut->Activate = true;
    // Shows the panel to match the switch set above; the press then has to hide it and not show it
    // again.
    tut->panelTutorial->setActive(true);
    tut->Panel();
    EXPECT_FALSE(tut->panelTutorial->activeSelf());
}

TEST_F(Panels, MessageHidesAfterFiveSecondsOfGameTimeAndAgainOnceReshown) {
    Mensaje* msg = nullptr;
    // The pointer is captured by reference because the builder fills it in.
    g.load("Ciudad", [&](engine::World& w) { msg = &w.createObject("Mensaje").addComponent<Mensaje>(); });
    g.seconds(2.0);
    // Ten seconds at scale zero add nothing, so the message's clock still stands at 2 s
    // afterwards.
    g.world.time().setTimeScale(0.0f);
    g.seconds(10.0); // paused: the message stays up
    EXPECT_TRUE(msg->object().activeSelf());
    g.world.time().setTimeScale(1.0f);
    // 2 s plus 11 times 0.25 s makes 4.75 s. A step of 0.25 is exact in binary, which lets the
    // next frame land on the limit of 5 itself.
    g.framesOf(0.25f, 11); // 4.75 s
    EXPECT_TRUE(msg->object().activeSelf());
    g.framesOf(0.25f, 1); // exactly 5: still up (strictly more than 5 hides)
    EXPECT_TRUE(msg->object().activeSelf());
    // Takes the clock to 5.25 s, the first value past the limit.
    g.framesOf(0.25f, 1);
    EXPECT_FALSE(msg->object().activeSelf());
    msg->object().setActive(true);
    g.frames(1);
    // Showing the message again does not restart its clock, which is already past 5 s, so a single
    // frame hides it.
    EXPECT_FALSE(msg->object().activeSelf());
}

TEST_F(Panels, PromotionalButtonOpensTheConfiguredPage) {
    g.load("Menu", [](engine::World& w) { w.createObject("Promo").addComponent<PromotionalMSVS>(); });
    g.frames(1);
    // Guards the access to the first widget below.
    ASSERT_EQ(g.gui.widgets().size(), 1u);
    const auto& b = g.gui.widgets()[0];
    EXPECT_EQ(b.caption, "Need a vehicle controller? CLICK HERE");
    EXPECT_EQ(glm::vec4(b.x, b.y, b.w, b.h), glm::vec4(20, 20, 400, 50));
    // Drawing the button opens nothing; only a press does.
    EXPECT_TRUE(g.opener.opened().empty());
    // Inside the button, which covers 20 to 420 across and 20 to 70 down. The press takes effect
    // in the frame that follows.
    g.gui.pressAt({30, 30});
    g.frames(1);
    EXPECT_EQ(g.opener.opened(), std::vector<std::string>{g.links.promotionalPage});
}

TEST_F(Panels, ALinkThatIsNotAWebLinkIsRefused) {
    // Replaces the configured page with a link whose scheme is file and not a web one.
    g.links.promotionalPage = "file:///etc/passwd";
    g.load("Menu", [](engine::World& w) { w.createObject("Promo").addComponent<PromotionalMSVS>(); });
    g.gui.pressCaption(PromotionalMSVS::kTexto);
    g.frames(2);
    EXPECT_TRUE(g.opener.opened().empty());
    // Shows that the press did reach the opener, so the empty list above means a refusal and not a
    // missed button.
    EXPECT_EQ(g.opener.refused(), std::vector<std::string>{"file:///etc/passwd"});
}
