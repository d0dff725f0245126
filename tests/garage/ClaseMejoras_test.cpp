// Selling and applying upgrade levels: the balance test at the edges, the order of the store's
// reads and writes around the payment, and what each stored level does to the car in the city.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "garage/ClaseMejoras.h"
#include "support/garage_world.h"

using testing_support::GarageWorld;

namespace {

// Passes everything to a memory store and notes the level key's reads and every write.
class JournalStore : public engine::PreferenceStore {
public:
    // The inner store is held by reference and has to outlive this one.
    explicit JournalStore(engine::PreferenceStore& inner) : inner_(inner) {}
    std::vector<std::string> journal;
    std::string watchedKey;

    // Reads of other keys go unrecorded, so the balance lookups around a sale do not blur the
    // order under test.
    std::int32_t readInt(std::string_view key) override {
        if (key == watchedKey) journal.push_back("read " + std::string(key));
        return inner_.readInt(key);
    }
    void writeInt(std::string_view key, std::int32_t v) override {
        journal.push_back("write " + std::string(key) + "=" + std::to_string(v));
        inner_.writeInt(key, v);
    }
    // Floats pass through without an entry; the journal holds int traffic.
    float readFloat(std::string_view key) override { return inner_.readFloat(key); }
    void writeFloat(std::string_view key, float v) override { inner_.writeFloat(key, v); }
    void flush() override { inner_.flush(); }

private:
    engine::PreferenceStore& inner_;
};

struct Upgrades : ::testing::Test {
    GarageWorld g;
    // A wallet in a scene of its own; ClaseMejoras is used directly, as the garage would.
    void SetUp() override {
        g.loadGarage();
        g.frames(1);
    }
    // Selling uses the store and the wallet alone, so the drive and the control can be null. The
    // wallet is the one from the scene that SetUp loaded.
    ClaseMejoras seller() { return ClaseMejoras(g.store, g.garage.wallet, nullptr, nullptr); }
};

} // namespace

TEST_F(Upgrades, APurchaseNeedsTheStoredBalanceToCoverThePrice) {
    // The stored balance decides, and the wallet's copy is brought level with it even when nothing
    // is sold: with 100 stored, 10000 cached and a price of 500, the sale fails and the cached
    // value drops to 100. A balance equal to the price is enough, so price 0 sells at balance 0.
    struct Case {
        const char* what;
        int stored, cached, price, level;
        int balanceAfter, levelAfter;
    } cases[] = {
        {"exact balance buys and leaves 0", 500, 500, 500, 0, 0, 1},
        {"one coin short buys nothing", 499, 499, 500, 0, 499, 0},
        {"a stale cached balance is refreshed first", 100, 10000, 500, 1, 100, 1},
        {"the cached balance being short does not matter", 600, 0, 500, 1, 100, 2},
        {"the level limit is the garage's test, not this one", 1000, 1000, 300, 3, 700, 4},
        {"a free level", 0, 0, 0, 2, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g.store.writeInt("Dinero", c.stored);
        g.store.writeInt("freno2", c.level);
        g.garage.wallet->Dinero = c.cached;
        seller().AumentarFrenado(c.price, "freno2");
        EXPECT_EQ(g.store.readInt("Dinero"), c.balanceAfter);
        EXPECT_EQ(g.garage.wallet->Dinero, c.balanceAfter);
        EXPECT_EQ(g.store.readInt("freno2"), c.levelAfter);
    }
}

TEST_F(Upgrades, EachPurchaseRaisesOnlyTheKeyItIsGiven) {
    g.store.writeInt("Dinero", 10000);
    // One object makes all three sales. The second "Aceleracion1" purchase starts from the level
    // just stored, so it goes 0, 1, 2, and three payments of 100 leave 9700.
    ClaseMejoras cm = seller();
    cm.AumentarVelocidad(100, "velocidad2");
    cm.AumentarAceleracion(100, "Aceleracion1");
    cm.AumentarAceleracion(100, "Aceleracion1");
    for (auto [key, level] : std::vector<std::pair<const char*, int>>{
             {"velocidad1", 0}, {"velocidad2", 1}, {"Aceleracion1", 2}, {"Aceleracion2", 0}, {"freno1", 0}, {"freno2", 0}})
        EXPECT_EQ(g.store.readInt(key), level) << key;
    EXPECT_EQ(g.store.readInt("Dinero"), 9700);
}

TEST_F(Upgrades, TheLevelIsReadBeforeThePaymentAndWrittenAfterIt) {
    JournalStore journal(g.store);
    journal.watchedKey = "velocidad1";
    // The journal is given to the world as well as to ClaseMejoras, so the payment and the level
    // land in one list in the order they happen. The starting values go straight to g.store and
    // leave no entries.
    g.world.setPrefs(&journal);
    g.store.writeInt("Dinero", 800);
    g.store.writeInt("velocidad1", 1);
    ClaseMejoras(journal, g.garage.wallet, nullptr, nullptr).AumentarVelocidad(300, "velocidad1");
    EXPECT_EQ(journal.journal, (std::vector<std::string>{"read velocidad1", "write Dinero=500", "write velocidad1=2"}));
    // The journal is a local and dies before the fixture's world, which would otherwise keep a
    // pointer to it.
    g.world.setPrefs(&g.store);
}

// Levels come from the store unchecked: the largest one neither wraps to negative on a purchase
// nor overflows the push strength, and the one-by-one additions still come to an end.
TEST_F(Upgrades, TheLargestStoredLevelNeitherWrapsNorOverflows) {
    constexpr int kMax = std::numeric_limits<int>::max();
    g.store.writeInt("Dinero", 50);
    g.store.writeInt("velocidad1", kMax);
    seller().AumentarVelocidad(10, "velocidad1");
    EXPECT_EQ(g.store.readInt("velocidad1"), kMax);

    g.loadCity();
    // Written after the load, so the city's own set-up has not applied it and the push strength
    // still has its scene value. Ten per level on top of that would pass the range of int, so the
    // result stops at kMax.
    g.store.writeInt("Aceleracion1", kMax);
    ClaseMejoras cm(g.store, nullptr, g.city.coche1.drive, g.city.coche1.control);
    cm.RealizarAceleracion(0);
    EXPECT_EQ(g.city.coche1.control->aceleracion, kMax);
    cm.RealizarVelocidad(0);
    // Exact arithmetic would give about 43 million, but steps of 0.02 stop registering on a float
    // once it is large, so the test asks for a loose floor.
    EXPECT_GT(g.city.coche1.drive->slipLimit, 1000.0f);
}

namespace {

struct Tuning {
    float slip = 0.3f, brake = 4000.0f;
    int push = 50;
};

} // namespace

TEST_F(Upgrades, StoredLevelsChangeTheCarsTuningOncePerApplication) {
    struct Case {
        const char* what;
        int car;
        // Speed adds 0.02 and brake 1000 per level for either car; acceleration adds 10 for the
        // first car and 3 for the second. In the first row, levels 3, 2 and 3 give 0.06, 2000 and
        // 30. The other car's levels are filled in too, so that reading the wrong keys shows.
        int velocidad1, freno1, aceleracion1, velocidad2, freno2, aceleracion2;
        float slipAdded, brakeAdded;
        int pushAdded;
    } cases[] = {
        {"first car: speed 3, brake 2, acceleration 3", 0, 3, 2, 3, 1, 1, 1, 0.06f, 2000.0f, 30},
        {"second car reads its own keys, +3 per acceleration level", -1, 3, 3, 3, 1, 2, 3, 0.02f, 2000.0f, 9},
        {"level 0 adds nothing", 0, 0, 0, 0, 3, 3, 3, 0.0f, 0.0f, 0},
        {"negative levels add nothing", -1, 1, 1, 1, -2, -5, -1, 0.0f, 0.0f, 0},
        {"a level above 3 still applies in full", 0, 5, 4, 7, 0, 0, 0, 0.1f, 4000.0f, 70},
        {"car index 1 names no car", 1, 3, 3, 3, 3, 3, 3, 0.0f, 0.0f, 0},
        {"car index -2 names no car", -2, 3, 3, 3, 3, 3, 3, 0.0f, 0.0f, 0},
    };
    g.loadCity();
    // The same drive and control serve both car indexes: the index picks the keys and the step
    // size, not the components.
    auto& drive = *g.city.coche1.drive;
    auto& control = *g.city.coche1.control;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Tuning base;
        // An application adds to the values it finds, so without this reset the cases would pile
        // up.
        drive.slipLimit = base.slip;
        drive.brakeTorque = base.brake;
        control.aceleracion = base.push;
        const std::pair<const char*, int> levels[] = {{"velocidad1", c.velocidad1}, {"freno1", c.freno1},
                                                      {"Aceleracion1", c.aceleracion1}, {"velocidad2", c.velocidad2},
                                                      {"freno2", c.freno2}, {"Aceleracion2", c.aceleracion2}};
        for (auto [key, level] : levels) g.store.writeInt(key, level);
        ClaseMejoras cm(g.store, nullptr, &drive, &control);
        cm.RealizarAceleracion(c.car);
        cm.RealizarFrenado(c.car);
        cm.RealizarVelocidad(c.car);
        // Three additions of 0.02 need not round to the same float as one of 0.06, hence the
        // tolerance.
        EXPECT_NEAR(drive.slipLimit, base.slip + c.slipAdded, 1e-6f);
        EXPECT_FLOAT_EQ(drive.brakeTorque, base.brake + c.brakeAdded);
        EXPECT_EQ(control.aceleracion, base.push + c.pushAdded);
    }
}
