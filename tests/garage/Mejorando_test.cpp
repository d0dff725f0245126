// The garage menu: which car it shows and stores, the sliders per car, purchases through the
// priced buttons with the level limit, the car switch, the "m" reset and odd stored car values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/garage_world.h"

using testing_support::GarageScene;
using testing_support::GarageWorld;
using testing_support::kPrecioAceleracion;
using testing_support::kPrecioFreno;
using testing_support::kPrecioVelocidad;

namespace {

struct Garage : ::testing::Test {
    GarageWorld g;
    GarageScene& s = g.garage;

    // Arguments go speed, acceleration, brake for the first car and then the second, which is the
    // order sliders() returns.
    void storeLevels(int v1, int a1, int f1, int v2, int a2, int f2) {
        const std::pair<const char*, int> levels[] = {{"velocidad1", v1}, {"Aceleracion1", a1}, {"freno1", f1},
                                                      {"velocidad2", v2}, {"Aceleracion2", a2}, {"freno2", f2}};
        for (auto [key, level] : levels) g.store.writeInt(key, level);
    }
    std::vector<bool> shown() const { return {s.coche1->activeSelf(), s.coche2->activeSelf()}; }
};

const std::vector<bool> kFirstShown{true, false}, kSecondShown{false, true};

} // namespace

TEST_F(Garage, AFreshInstallShowsTheFirstCarWithNoLevelsAndStoresItsChoice) {
    g.loadGarage();
    EXPECT_EQ(shown(), kFirstShown);
    // No frame has run yet, so these keys come from start and not from the tick. With nothing
    // stored, the car reads as 0, the first one.
    EXPECT_TRUE(g.store.contains("Coche"));
    EXPECT_TRUE(g.store.contains("Color"));
    EXPECT_TRUE(g.world.log().contains("MenuMejoras")) << "start names its object";
    g.frames(1);
    EXPECT_EQ(g.store.readInt("Coche"), 0);
    EXPECT_EQ(s.sliders(), (std::vector<float>{0, 0, 0}));
    EXPECT_EQ(s.money->text, "0$");
}

TEST_F(Garage, TheSlidersShowTheSelectedCarsLevelsAndFollowTheSwitch) {
    storeLevels(1, 2, 3, 3, 0, 2);
    g.loadGarage();
    g.frames(1);
    EXPECT_EQ(s.sliders(), (std::vector<float>{1, 2, 3})) << "speed, acceleration, brake of the first car";
    ASSERT_TRUE(s.botonSiguiente->click());
    // The click itself swaps the cars, but the sliders are filled by the tick, so they are read
    // after a frame.
    EXPECT_EQ(shown(), kSecondShown);
    g.frames(1);
    EXPECT_EQ(s.sliders(), (std::vector<float>{3, 0, 2}));
    ASSERT_TRUE(s.botonSiguiente->click());
    EXPECT_EQ(shown(), kFirstShown);
    g.frames(1);
    EXPECT_EQ(s.sliders(), (std::vector<float>{1, 2, 3}));
}

TEST_F(Garage, OpeningWithTheSecondCarStoredShowsItAndKeepsIt) {
    g.store.writeInt("Coche", -1);
    // The layout contradicts the store on purpose. Start has to swap the cars before the first
    // tick, because the tick's search goes by which car is shown: finding the first one would
    // store 0 over the -1.
    g.loadGarage({.coche1Active = true, .coche2Active = false});
    EXPECT_EQ(shown(), kSecondShown);
    g.frames(1);
    EXPECT_EQ(g.store.readInt("Coche"), -1);
    EXPECT_EQ(s.mejorando->cocheActual, -1);
    EXPECT_EQ(s.mejorando->cocheActivo.get(), s.coche2);
}

TEST_F(Garage, TheSwitchAlternatesAndStoresEachChoice) {
    g.loadGarage();
    g.frames(1);
    // The first tick's search sets cocheActivo and the switch does not move it, so it still names
    // the first car while the second is shown. The selection itself is in cocheActual.
    const engine::SceneObject* found = s.mejorando->cocheActivo.get();
    for (int expected : {-1, 0, -1, 0}) {
        ASSERT_TRUE(s.botonSiguiente->click());
        EXPECT_EQ(g.store.readInt("Coche"), expected);
        EXPECT_EQ(s.mejorando->cocheActual, expected);
        EXPECT_EQ(shown(), expected == 0 ? kFirstShown : kSecondShown);
        g.frames(1);
        EXPECT_EQ(g.store.readInt("Coche"), expected) << "the tick's car search ran once only";
    }
    EXPECT_EQ(s.mejorando->cocheActivo.get(), found);
}

TEST_F(Garage, EachButtonSellsItsOwnLineForTheSelectedCarAtItsPrice) {
    struct Case {
        // The table names each button by member pointer, not by address, because every case loads
        // the garage again and the button must be looked up in the scene of that load.
        ui::Button* GarageScene::*button;
        int car;
        const char* key;
        int price;
    } cases[] = {
        {&GarageScene::botonVelocidad, 0, "velocidad1", kPrecioVelocidad},
        {&GarageScene::botonFreno, 0, "freno1", kPrecioFreno},
        {&GarageScene::botonAceleracion, 0, "Aceleracion1", kPrecioAceleracion},
        {&GarageScene::botonVelocidad, -1, "velocidad2", kPrecioVelocidad},
        {&GarageScene::botonFreno, -1, "freno2", kPrecioFreno},
        {&GarageScene::botonAceleracion, -1, "Aceleracion2", kPrecioAceleracion},
    };
    const char* keys[] = {"velocidad1", "freno1", "Aceleracion1", "velocidad2", "freno2", "Aceleracion2"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // All six levels go back to 0, so after one click the sold key alone may hold 1; a sale to
        // the wrong car or line shows up as a stray 1.
        storeLevels(0, 0, 0, 0, 0, 0);
        g.store.writeInt("Dinero", 1000);
        g.store.writeInt("Coche", c.car);
        g.loadGarage();
        g.frames(1);
        ASSERT_TRUE((s.*c.button)->click());
        EXPECT_EQ(g.store.readInt("Dinero"), 1000 - c.price);
        for (const char* key : keys) EXPECT_EQ(g.store.readInt(key), std::string(key) == c.key ? 1 : 0) << key;
    }
}

TEST_F(Garage, ASaleShowsOnTheSliderFromTheNextTickUpToLevelThree) {
    g.store.writeInt("Dinero", 10000);
    g.loadGarage();
    g.frames(1);
    for (float level : {1.0f, 2.0f, 3.0f}) {
        s.botonFreno->click();
        g.frames(1);
        EXPECT_EQ(s.sliderFreno->value, level);
    }
    EXPECT_EQ(g.store.readInt("Dinero"), 10000 - 3 * kPrecioFreno);
    // The balance left would still pay for a fourth level, so it is the limit that refuses this
    // click, and the price must not be taken either.
    s.botonFreno->click();
    EXPECT_EQ(g.store.readInt("freno1"), 3);
    EXPECT_EQ(g.store.readInt("Dinero"), 10000 - 3 * kPrecioFreno) << "level 3 takes no money";
}

TEST_F(Garage, NothingIsSoldAtOrAboveLevelThreeOrWithoutTheMoney) {
    // The limit covers level 3 and above: 8 stays 8 and is not cut down to 3. The last case uses
    // level 2 to keep the limit out of it, and one coin less than the cheapest price pays for none
    // of the three lines.
    struct Case {
        const char* what;
        int dinero, level;
    } cases[] = {{"level 3", 5000, 3}, {"level above 3", 5000, 8}, {"one coin short of the cheapest at level 2", kPrecioFreno - 1, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g.store.writeInt("Dinero", c.dinero);
        storeLevels(c.level, c.level, c.level, c.level, c.level, c.level);
        g.loadGarage();
        g.frames(1);
        // The limit is held on the menu's side of the sale; ClaseMejoras called directly would go
        // from level 3 to 4.
        s.botonVelocidad->click();
        s.botonAceleracion->click();
        s.botonFreno->click();
        EXPECT_EQ(g.store.readInt("Dinero"), c.dinero);
        for (const char* key : {"velocidad1", "Aceleracion1", "freno1"}) EXPECT_EQ(g.store.readInt(key), c.level) << key;
    }
}

TEST_F(Garage, TheMKeyClearsEveryLevelButNotTheMoney) {
    storeLevels(1, 2, 3, 3, 2, 1);
    g.store.writeInt("Dinero", 640);
    g.loadGarage();
    g.frames(1);
    g.world.input().pressKey("m");
    g.frames(1);
    for (const char* key : {"velocidad1", "Aceleracion1", "freno1", "velocidad2", "Aceleracion2", "freno2"})
        EXPECT_EQ(g.store.readInt(key), 0) << key;
    EXPECT_EQ(g.store.readInt("Dinero"), 640);
    ASSERT_FALSE(g.world.log().lines().empty());
    // Text and level have to match on the same line; other log lines may surround it.
    bool warned = false;
    for (const auto& line : g.world.log().lines())
        warned |= line.text == "Reseteado" && line.level == engine::Log::Level::Warning;
    EXPECT_TRUE(warned);
    // One more tick runs before the sliders are read, so the result does not depend on whether the
    // reset or the slider update comes first within a tick.
    g.frames(1);
    EXPECT_EQ(s.sliders(), (std::vector<float>{0, 0, 0}));
}

// A stored car that is neither 0 nor -1 leaves both cars as the scene has them; the first tick
// then stores the car it finds, looking for the second car first.
TEST_F(Garage, AnOddStoredCarIsReplacedOnTheFirstTick) {
    // Start leaves both cars alone for an index it does not know and stores it back, so 5 survives
    // until the tick. The search then takes the second car if it is shown, giving -1 even with
    // both visible; with just the first one shown, a stored 1 becomes 0.
    struct Case {
        const char* what;
        int stored;
        GarageScene::Layout layout;
        std::vector<bool> shownAfterStart;
        int storedAfterTick;
    } cases[] = {
        {"both shown: the second car is found", 5, {.coche1Active = true, .coche2Active = true}, {true, true}, -1},
        {"only the first shown", 1, {.coche1Active = true, .coche2Active = false}, {true, false}, 0},
        {"only the second shown", -7, {.coche1Active = false, .coche2Active = true}, {false, true}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g.store.writeInt("Coche", c.stored);
        g.loadGarage(c.layout);
        EXPECT_EQ(shown(), c.shownAfterStart);
        EXPECT_EQ(g.store.readInt("Coche"), c.stored) << "start writes back what it read";
        g.frames(1);
        EXPECT_EQ(g.store.readInt("Coche"), c.storedAfterTick);
        EXPECT_EQ(s.mejorando->cocheActual, c.storedAfterTick);
    }
}

TEST_F(Garage, WithNoCarInTheSceneTheFirstCarIsStoredOnEveryTick) {
    g.loadGarage({.coche1 = false, .coche2 = false});
    for (int i = 0; i < 3; ++i) {
        // Writing 9 before each frame proves that the tick stores 0 anew each time. With
        // cocheActivo empty the search goes on, whereas a found car ends it after one tick.
        g.store.writeInt("Coche", 9);
        g.frames(1);
        EXPECT_EQ(g.store.readInt("Coche"), 0);
        EXPECT_FALSE(s.mejorando->cocheActivo);
    }
}
