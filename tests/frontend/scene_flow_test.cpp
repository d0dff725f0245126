// The scene chain's own components: the title fade, the splash, the main menu's banner and play
// button, and the loading screen's images, city load and interstitial.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/session.h"
#include "frontend/AnuncioStart.h"
#include "frontend/ImagenLoading.h"
#include "frontend/Load.h"
#include "frontend/MenuPricipal.h"
#include "frontend/MenuStart.h"
#include "platform/memory_store.h"
#include "platform/temp_folder.h"
#include "support/frontend_world.h"
#include "ui/ui.h"

using platform::AdKind;

namespace {

// Builds small stand-alone versions of the title and loading scenes. The pointers are null until
// the scene that fills them is entered, and those to objects that go with their scene must not be
// used after it is left; the fade and its black image are carried on into the menu.
struct Flow : ::testing::Test {
    testing_frontend::FrontendWorld g;
    MenuStart* fade = nullptr;
    ui::Image* black = nullptr;
    AnuncioStart* splash = nullptr;
    ui::TextLabel* label = nullptr;
    engine::SceneObject* startButton = nullptr;
    ImagenLoading* images = nullptr;
    Load* loadAd = nullptr;
    engine::SceneObject *img1 = nullptr, *img2 = nullptr, *img3 = nullptr;

    void SetUp() override {
        // The builders run when their scene is entered, not here, so a test can still change time
        // scale or ad fill first. The scenes with a null builder serve only as places to arrive
        // at.
        g.chain({{"Titulo", [this](engine::World& w) { buildTitle(w); }},
                 {"Menu", [](engine::World& w) { w.createObject("Menu").addComponent<MenuPricipal>(); }},
                 {"MenuMejoras", nullptr},
                 {"Loading", [this](engine::World& w) { buildLoading(w); }},
                 {"Ciudad", nullptr}});
    }
    void buildTitle(engine::World& w) {
        auto& root = w.createObject("Fundido");
        fade = &root.addComponent<MenuStart>();
        // The image is a child of the fade object, which is how it comes along when that object
        // outlives the title.
        auto& pantalla = w.createObject("PantallaNegra", &root);
        black = &pantalla.addComponent<ui::Image>();
        black->colour = {0, 0, 0, 1};
        fade->PantallaNegra = black;
        startButton = &w.createObject("BotonStart");
        startButton->addComponent<ui::Button>();
        // Starts hidden, so that a shown button can only be the splash's doing.
        startButton->setActive(false);
        auto& texto = w.createObject("Texto");
        label = &texto.addComponent<ui::TextLabel>();
        label->text = "citydrive";
        splash = &texto.addComponent<AnuncioStart>();
        splash->BotonStart = startButton->handle();
    }
    void buildLoading(engine::World& w) {
        auto& root = w.createObject("Loading");
        images = &root.addComponent<ImagenLoading>();
        // Both components sit on one object, but each has its own Tiempo and Contador: the images'
        // clock leads to the city load, this one's to the interstitial.
        loadAd = &root.addComponent<Load>();
        img1 = &w.createObject("Imagen1", &root);
        img2 = &w.createObject("Imagen2", &root);
        img3 = &w.createObject("Imagen3", &root);
        images->Imagen1 = img1->handle();
        images->Imagen2 = img2->handle();
        images->Imagen3 = img3->handle();
    }
};

} // namespace

TEST_F(Flow, SplashTextBoundsAreStrictAndTheButtonComesAtTwoSeconds) {
    g.enter("Titulo");
    // Quarter-second frames land the clock exactly on each bound.
    struct Step {
        float at;
        const char* text;
        bool button;
    };
    // Each text outlasts its own bound: at 0.5 the title still stands and "Loading." first shows
    // at 0.75, and likewise at 1.0 and 1.5. At 2.0 itself the text is already empty and the button
    // shown. Quarters are exact in binary, so no rounding blurs the bounds.
    const Step steps[] = {{0.25f, "citydrive", false}, {0.5f, "citydrive", false}, {0.75f, "Loading.", false},
                          {1.0f, "Loading.", false},   {1.25f, "Loading..", false}, {1.5f, "Loading..", false},
                          {1.75f, "Loading...", false}, {2.0f, "", true},          {2.25f, "", true}};
    for (const Step& s : steps) {
        g.framesOf(0.25f, 1);
        ASSERT_FLOAT_EQ(splash->tiempo, s.at);
        EXPECT_EQ(label->text, s.text) << "at " << s.at;
        EXPECT_EQ(startButton->activeSelf(), s.button) << "at " << s.at;
    }
    startButton->setActive(false); // shown again on every later tick
    g.framesOf(0.25f, 1);
    EXPECT_TRUE(startButton->activeSelf());
}

TEST_F(Flow, SplashRequestsAnInterstitialThatItsButtonShowsOnceLoaded) {
    g.enter("Titulo");
    EXPECT_EQ(g.ads.counts(AdKind::Interstitial).loadRequests, 1);
    splash->MostrarAnuncio(); // not loaded yet: nothing
    EXPECT_FALSE(g.ads.shown());
    // Gives the request made on entry time to be filled; the same call that did nothing above now
    // shows the ad.
    g.seconds(1.5);
    splash->MostrarAnuncio();
    ASSERT_TRUE(g.ads.shown());
    EXPECT_EQ(g.ads.shown()->kind, AdKind::Interstitial);
}

TEST_F(Flow, FadeTakesTwentyStepsHoldsOneSecondWhileMenuLoadsAndFadesOutInTwenty) {
    g.enter("Titulo");
    // The image was built opaque; the first frame clears its alpha and leaves its colour black.
    g.frames(1);
    EXPECT_FLOAT_EQ(black->colour.a, 0.0f);
    EXPECT_FLOAT_EQ(black->colour.r, 0.0f);
    fade->BotonStart(); // the first step runs inside the call
    EXPECT_FLOAT_EQ(black->colour.a, 0.05f);
    // Starts at one because the call above has already taken the first step.
    int steps = 1;
    // 0.05 s frames: every wait is over on the next frame.
    while (g.world.scenes().activeName() == "Titulo" && steps < 100) {
        const float before = black->colour.a;
        g.framesOf(0.05f, 1);
        if (black->colour.a > before) ++steps;
    }
    EXPECT_EQ(steps, 20);
    // Adding 0.05f twenty times rounds to just over 1. The exact comparison holds the fade to
    // summing its steps; an alpha clamped to 1 would fail here.
    EXPECT_EQ(black->colour.a, 1.0000001f);
    ASSERT_EQ(g.world.scenes().activeName(), "Menu");
    EXPECT_EQ(g.builds["Menu"], 1);
    // The fade object and its image came along; the title's other objects did not.
    EXPECT_TRUE(g.world.find("Fundido/PantallaNegra"));
    EXPECT_FALSE(g.world.find("Texto"));

    // Held black for 1 s of game time, then 20 steps down to just below 0.
    double blackSince = g.world.time().time();
    while (black->colour.a >= 1.0f) g.framesOf(0.05f, 1);
    // The clock is only looked at once a frame, so the hold may be off by one 0.05 s frame, plus a
    // little for rounding.
    EXPECT_NEAR(g.world.time().time() - blackSince, 1.0, 0.051);
    // The frame that ended the loop above took the first step down, so it is counted already.
    int down = 1;
    // The fade is a routine of the world: when none is left, it has ended. The bound of 100 keeps
    // a fade that never ends from hanging the test.
    while (g.world.routineCount() > 0 && down < 100) {
        const float before = black->colour.a;
        g.framesOf(0.05f, 1);
        if (black->colour.a < before) ++down;
    }
    EXPECT_EQ(down, 20);
    // Rounding leaves the sum a hair below zero, and it is not clamped.
    EXPECT_LT(black->colour.a, 0.0f);
    EXPECT_GT(black->colour.a, -0.001f);
    EXPECT_EQ(g.builds["Menu"], 1);
}

TEST_F(Flow, ASecondPressRunsASecondFadeWithItsOwnLoadOfMenu) {
    g.enter("Titulo");
    g.frames(1);
    fade->BotonStart();
    // Three frames in, the first fade is still darkening, so the second press overlaps it.
    g.framesOf(0.05f, 3);
    fade->BotonStart();
    // 200 frames of 0.05 s are 10 s of game time, well over the roughly 3 s one fade takes: 1 s
    // down to black, 1 s held, 1 s back.
    for (int i = 0; i < 200 && g.world.routineCount() > 0; ++i) g.framesOf(0.05f, 1);
    EXPECT_EQ(g.world.routineCount(), 0u);
    // Neither fade cancels the other: each reaches its own load, so Menu is built twice.
    EXPECT_EQ(g.builds["Menu"], 2);
    EXPECT_EQ(g.world.scenes().activeName(), "Menu");
    EXPECT_LE(black->colour.a, 0.0f);
}

TEST_F(Flow, MainMenuShowsTheBannerRemovesItAndGoesToTheGarage) {
    g.enter("Menu");
    g.seconds(1.0);
    ASSERT_TRUE(g.ads.visibleBanner());
    EXPECT_EQ(g.ads.visibleBanner()->position, platform::AdPosition::Bottom);
    auto menu = g.world.findObjectOfType<MenuPricipal>();
    EXPECT_EQ(menu->ca->da, nullptr);
    menu->DestroyBanner();
    g.frames(1);
    EXPECT_FALSE(g.ads.visibleBanner());
    menu->DestroyBanner(); // nothing left: nothing happens
    menu->AJugar();
    // The change of scene is asked for by the call and seen after the next frame.
    g.frames(1);
    EXPECT_EQ(g.world.scenes().activeName(), "MenuMejoras");
}

TEST_F(Flow, LoadingScreenSwitchesImagesAndLoadsTheCityExactlyOnce) {
    g.enter("Loading");
    bool wasPending = false;
    bool img1Reshown = false;
    while (g.world.scenes().activeName() == "Loading") {
        const float before = images->Tiempo;
        g.frames(1);
        // Once the city is active the loading scene's objects are gone, so their pointers must not
        // be read again.
        if (g.world.scenes().activeName() != "Loading") break;
        const float t = images->Tiempo;
        // Image one goes at the first tick past 1.6 s. From 2 s on the test has shown it again,
        // and it is then expected to stay.
        EXPECT_EQ(img1->activeSelf(), t <= 1.6f || img1Reshown) << t;
        EXPECT_EQ(img2->activeSelf(), t <= 2.9f) << t;
        EXPECT_TRUE(img3->activeSelf());
        // The load is issued on the first tick past 3 s and not before.
        EXPECT_EQ(g.world.scenes().switchPending(), t > 3.0f) << t;
        if (t > 3.0f) {
            // The clock was still at or below 3 s a frame ago, so the switch stays pending for one
            // frame only and the next one carries it out.
            EXPECT_LE(before, 3.0f);
            EXPECT_EQ(images->Contador, 2);
            wasPending = true;
        }
        if (t > 2.0f && !img1Reshown) {
            // Contador is 1 once image one has been hidden and 2 once the city load is issued;
            // this is what keeps each from happening twice.
            EXPECT_EQ(images->Contador, 1);
            img1->setActive(true); // hidden once only: shown again, it stays
            img1Reshown = true;
        }
    }
    EXPECT_TRUE(wasPending);
    EXPECT_EQ(g.world.scenes().activeName(), "Ciudad");
    EXPECT_EQ(g.builds["Ciudad"], 1);
}

TEST_F(Flow, ImageOneIsHiddenOnceImageTwoOnEveryTick) {
    g.enter("Loading");
    // Between 2.9 and 3 s both images are past their bounds and the city load is not yet issued,
    // so the scene is still there to be looked at.
    g.seconds(2.95);
    ASSERT_GT(images->Tiempo, 2.9f);
    ASSERT_LT(images->Tiempo, 3.0f);
    img1->setActive(true);
    img2->setActive(true);
    g.frames(1);
    EXPECT_TRUE(img1->activeSelf());
    EXPECT_FALSE(img2->activeSelf());
}

TEST_F(Flow, LoadingScreenAtTimeScaleZeroStandsStill) {
    // Set before the scene is entered, so that not a single tick adds to Tiempo.
    g.world.time().setTimeScale(0.0f);
    g.enter("Loading");
    g.seconds(10.0);
    EXPECT_FLOAT_EQ(images->Tiempo, 0.0f);
    EXPECT_TRUE(img1->activeSelf());
    EXPECT_EQ(g.world.scenes().activeName(), "Loading");
    EXPECT_EQ(g.ads.counts(AdKind::Interstitial).shows, 0);
}

TEST_F(Flow, LoadingInterstitialIsTriedOnceAtTwoPointSeven) {
    g.enter("Loading");
    // Ends on the first frame past 2.7 s; until then the counter must not move.
    while (loadAd->Tiempo <= 2.7f) {
        EXPECT_EQ(loadAd->Contador, 0);
        g.frames(1);
    }
    EXPECT_EQ(loadAd->Contador, 1);
    EXPECT_EQ(g.world.log().count("Contador 2 seg y show"), 1u);
    ASSERT_TRUE(g.ads.shown());
    // The ad holds the game while it shows, so it is closed first; only then could a second
    // attempt come in the frames that follow.
    g.ads.closeShown();
    g.frames(5);
    EXPECT_EQ(g.ads.counts(AdKind::Interstitial).shows, 1);
}

TEST_F(Flow, WithNoAdFilledTheCityStillLoadsAfterThreeSeconds) {
    // Set before the scene is entered, so that no request it makes can be filled.
    g.ads.setFillRate(AdKind::Interstitial, 0.0);
    g.enter("Loading");
    g.seconds(3.1);
    EXPECT_EQ(g.world.scenes().activeName(), "Ciudad");
    EXPECT_EQ(g.ads.counts(AdKind::Interstitial).shows, 0);
    // The attempt is logged even when there is no ad to show.
    EXPECT_TRUE(g.world.log().contains("Contador 2 seg y show"));
}

// The last loading picture is only looked at: a loading screen without it is said once at load,
// and still takes the player on to the city.
TEST(LoadingScene, WithoutItsLastPictureItIsSaidOnceAndStillLoadsTheCity) {
    const std::filesystem::path content = std::filesystem::path(CITYDRIVE_SOURCE_DIR) / "content";
    std::string scene = testing_support::readBytes(content / "scenes" / "loading.json");
    // Must match the shipped file byte for byte, line breaks and indentation included. The leading
    // comma is part of it, so that what remains after the cut is still valid JSON.
    const std::string last = R"(,
     "Imagen3": {
      "ref": "Canvas/Imagen3"
     })";
    ASSERT_NE(scene.find(last), std::string::npos) << "the shipped loading screen names its last picture";
    scene.erase(scene.find(last), last.size());
    testing_support::TempFolder folder;
    // The altered scene goes to a temporary folder; the shipped one is left as it is, and
    // everything else still comes from the real content.
    testing_support::writeBytes(folder / "loading.json", scene);

    app::Session session{content};
    session.world().log().setEcho(false);
    session.readContent();
    session.setStore(std::make_unique<platform::MemoryStore>());
    ASSERT_NO_THROW(session.loadNow(session.sceneEntry((folder / "loading.json").string())));
    int said = 0;
    for (const auto& line : session.world().log().lines())
        if (line.text.find("ImagenLoading.Imagen3 on 'Pantalla' is left empty") != std::string_view::npos) ++said;
    EXPECT_EQ(said, 1);

    // Good only while the loading scene lives: the last use of it is before the frame that brings
    // in the city.
    ImagenLoading* images = session.world().find("Pantalla")->getComponent<ImagenLoading>().get();
    // The loading screen's interstitial holds the game while it shows; it closes by itself.
    for (int frame = 0; frame < 60 * 30 && images->Contador != 2; ++frame) session.frame();
    EXPECT_EQ(images->Contador, 2) << "the city load was issued";
    session.frame();
    EXPECT_EQ(session.world().scenes().activeName(), "Ciudad");
}
