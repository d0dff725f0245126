// The garage and city-cars scene files as the game loads them: each priced button sells its own
// line at the price it passes, a purchase the coins do not cover changes nothing, the paint button
// cycles the body it should, and the city tunes and paints the car the garage chose. Prices and
// scene tuning are read from the scenes themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/session.h"
#include "car/CarUserControl.h"
#include "garage/MejorasEnJuego.h"
#include "garage/Mejorando.h"
#include "physics/drive_controller.h"
#include "platform/memory_store.h"
#include "render/mesh_renderer.h"
#include "ui/ui.h"

namespace {

const std::filesystem::path kContent = std::filesystem::path(CITYDRIVE_SOURCE_DIR) / "content";

// Runs a whole session on the shipped content with its saved values in memory. The session owns
// the store; the raw pointer lets a test write coins, levels and the chosen car, and read back
// what the game saved.
struct FixtureScenes : ::testing::Test {
    app::Session session{kContent};
    platform::MemoryStore* store = nullptr;

    FixtureScenes() {
        session.world().log().setEcho(false);
        session.readContent();
        auto s = std::make_unique<platform::MemoryStore>();
        // Taken before the move, which leaves the unique pointer empty.
        store = s.get();
        session.setStore(std::move(s));
    }
    // Can be called again in one test to start a scene afresh on the values stored by then. Two
    // frames run before it returns, so the scene's components have had their turn before anything
    // is checked.
    void load(const char* file) {
        session.loadNow(session.sceneEntry((kContent / "scenes" / file).string()));
        session.frame();
        session.frame();
    }
    // Finds hidden objects too, as the car that is not shown is inactive. A wrong path throws with
    // its name, where a null would crash later.
    engine::SceneObject& object(const char* path) {
        engine::SceneObject* o = session.world().findIncludingInactive(path);
        if (!o) throw std::runtime_error(std::string("no object ") + path);
        return *o;
    }
    ui::Button& button(const char* path) { return *object(path).getComponent<ui::Button>(); }
    // The price is the argument the button's first click action passes, so the tests follow the
    // scene when its prices change.
    int price(const char* path) { return button(path).onClick.at(0).arg.value(); }
    // Every object's path with its shown flag and, for a label, its text.
    std::vector<std::string> screen() {
        std::vector<std::string> out;
        // A line looks like: Dinero shown "250$". Lines carry the object's own name, so two of the
        // same name differ only by their place in the list, and comparing two snapshots also
        // compares the order of objects.
        for (const auto& o : session.world().objects()) {
            std::string line = o->name() + (o->activeInHierarchy() ? " shown" : " hidden");
            if (auto label = o->getComponent<ui::TextLabel>()) line += " \"" + label->text + "\"";
            out.push_back(line);
        }
        return out;
    }
    std::vector<std::string> materials(const char* path) {
        std::vector<std::string> out;
        for (const auto& m : object(path).getComponent<render::MeshRenderer>()->materials) out.push_back(m.name);
        return out;
    }
};

} // namespace

TEST_F(FixtureScenes, EachPricedButtonSellsItsLineForTheShownCarAtExactlyItsPrice) {
    struct Case {
        const char* button;
        int car;
        const char* key;
    } cases[] = {{"Canvas/BotonVelocidad", 0, "velocidad1"}, {"Canvas/BotonFreno", 0, "freno1"},
                 {"Canvas/BotonAceleracion", 0, "Aceleracion1"}, {"Canvas/BotonVelocidad", -1, "velocidad2"},
                 {"Canvas/BotonFreno", -1, "freno2"}, {"Canvas/BotonAceleracion", -1, "Aceleracion2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        store->writeInt("Coche", c.car);
        // The store lives through all the cases, so the level is put back to zero before each.
        store->writeInt(c.key, 0);
        load("test_garage.json");
        const int cost = price(c.button);
        ASSERT_GT(cost, 0);
        store->writeInt("Dinero", cost - 1);
        // A click is true when the button took it, even if the purchase is then refused; this
        // makes sure the refusal is not just a dead button.
        ASSERT_TRUE(button(c.button).click());
        EXPECT_EQ(store->readInt(c.key), 0) << "one coin short";
        store->writeInt("Dinero", cost);
        button(c.button).click();
        EXPECT_EQ(store->readInt(c.key), 1);
        // Nothing left after paying with exactly the price shows that the whole price, and no
        // more, was taken.
        EXPECT_EQ(store->readInt("Dinero"), 0);
    }
}

TEST_F(FixtureScenes, APurchaseTheCoinsDoNotCoverChangesNothingOnTheShippedGaragesScreen) {
    store->writeInt("Dinero", 250);
    load("garage.json");
    const std::vector<std::string> before = screen();
    // Makes sure the snapshot holds the coin label, or the comparison below could pass without
    // looking at it.
    ASSERT_NE(std::find(before.begin(), before.end(), "Dinero shown \"250$\""), before.end());
    for (const char* refused : {"Canvas/BotonVelocidad", "Canvas/BotonAceleracion"}) {
        SCOPED_TRACE(refused);
        ASSERT_TRUE(button(refused).click());
        // Sixty frames give anything that would appear late time to show itself.
        for (int i = 0; i < 60; ++i) session.frame();
        EXPECT_EQ(screen(), before);
        EXPECT_EQ(store->readInt("Dinero"), 250);
    }
    EXPECT_EQ(store->readInt("velocidad1") + store->readInt("Aceleracion1"), 0);
}

TEST_F(FixtureScenes, ThePaintButtonCyclesTheShownCarsBody) {
    load("test_garage.json");
    const auto set = object("MenuMejoras").getComponent<Mejorando>()->materialesCoche1;
    ASSERT_EQ(set.size(), 5u);
    // The car starts on entry 0, so the first click paints entry 1, the fifth wraps round from 4
    // to 0, and the sixth ends on 1, the value found in the store below.
    for (std::size_t entry : {1u, 2u, 3u, 4u, 0u, 1u}) {
        button("Canvas/BotonPintura").click();
        EXPECT_EQ(materials("Coche1/Body"), (std::vector<std::string>{set[entry].name}));
    }
    EXPECT_EQ(store->readInt("Mat1"), 1);

    const std::vector<std::string> before = materials("Coche2/Body");
    ASSERT_EQ(before.size(), 5u);
    button("Canvas/BotonSiguiente").click();
    EXPECT_TRUE(object("Coche2").activeSelf());
    button("Canvas/BotonPintura").click();
    button("Canvas/BotonPintura").click();
    std::vector<std::string> expected = before;
    // Two clicks take the second car from entry 0 to entry 2. Its body has five materials and only
    // slot 1 is paint; the other four must stay as they were.
    expected[1] = object("MenuMejoras").getComponent<Mejorando>()->materialesCoche2.at(2).name;
    EXPECT_EQ(materials("Coche2/Body"), expected);
}

TEST_F(FixtureScenes, TheCityTunesAndPaintsTheChosenCarOnly) {
    load("test_city_cars.json");
    struct Tuning {
        float slip, brake;
        int push;
    };
    auto tuning = [&](const char* car) {
        auto& o = object(car);
        return Tuning{o.getComponent<physics::DriveController>()->slipLimit,
                      o.getComponent<physics::DriveController>()->brakeTorque, o.getComponent<CarUserControl>()->aceleracion};
    };
    // Nothing is stored yet, so these are the scene's own values. They are copied out because the
    // second load replaces the objects.
    const Tuning scene1 = tuning("Coche1"), scene2 = tuning("Coche2");
    const std::vector<std::string> body2 = materials("Coche2/Body");
    const auto set2 = object("Mejoras").getComponent<MejorasEnJuego>()->materiales2;

    // The two cars' levels differ in every line, so tuning a car with the other's levels would
    // show.
    const std::pair<const char*, int> levels[] = {{"velocidad1", 1}, {"freno1", 2}, {"Aceleracion1", 3},
                                                  {"velocidad2", 3}, {"freno2", 1}, {"Aceleracion2", 2}};
    for (auto [key, level] : levels) store->writeInt(key, level);
    store->writeInt("Mat2", 4);
    store->writeInt("Coche", -1);
    load("test_city_cars.json");
    EXPECT_FALSE(object("Coche1").activeSelf());
    EXPECT_EQ(session.world().findWithTag("Player").get(), &object("Coche2"));
    const Tuning t = tuning("Coche2");
    // The second car's own levels give these: velocidad2 at 3 adds 0.06 of slip, freno2 at 1 adds
    // 1000 of brake torque, Aceleracion2 at 2 adds 6 of push.
    EXPECT_NEAR(t.slip, scene2.slip + 0.06f, 1e-5f);
    EXPECT_FLOAT_EQ(t.brake, scene2.brake + 1000.0f);
    EXPECT_EQ(t.push, scene2.push + 6);
    std::vector<std::string> painted = body2;
    painted[1] = set2.at(4).name;
    EXPECT_EQ(materials("Coche2/Body"), painted);
    EXPECT_FLOAT_EQ(tuning("Coche1").brake, scene1.brake) << "the hidden car keeps its scene tuning";
}
