// The record of completed missions: the first-run clear, the flag per mission and the flush,
// zones of recorded missions switched off at the next start, and the "v" key.
#include <gtest/gtest.h>

#include "support/missions_world.h"

using testing_missions::City;
using testing_missions::lane;
using testing_missions::ZoneLayout;

namespace {

// Loads cities whose zones carry chosen mission numbers and checks how the stored "Int" records
// and the zones affect each other. The builder here gives each number its own lane, with no time
// limit and no reward. Records are read when a city starts, so values have to be in the store
// before loadCity. Zones react to a changed record only at the next load.
std::vector<ZoneLayout> zonesNumbered(std::initializer_list<int> numbers) {
    std::vector<ZoneLayout> out;
    int i = 0;
    for (int n : numbers) out.push_back({"Zona" + std::to_string(n), n, lane(i++), false, 0.0f, 0});
    return out;
}

} // namespace

TEST(MissionRecord, FirstEntryClearsEveryRecordOnceAndLeavesEveryZone) {
    City c;
    // EntraUnaVez is not set, so this load counts as the first entry and the leftover 1 is wiped
    // with the rest.
    c.store.writeInt("Int4", 1); // left over from before this installation's first entry
    c.loadCity(zonesNumbered({0, 4, 10}));
    for (int k = 0; k <= 10; ++k) {
        EXPECT_TRUE(c.store.contains("Int" + std::to_string(k)));
        EXPECT_EQ(c.store.readInt("Int" + std::to_string(k)), 0);
    }
    EXPECT_EQ(c.store.readInt("EntraUnaVez"), 1);
    EXPECT_EQ(c.record->Solounavez, 1);
    for (auto& z : c.zones) EXPECT_TRUE(z.zone->activeSelf());
}

TEST(MissionRecord, ZonesOfRecordedMissionsAreSwitchedOffAtStart) {
    struct Case {
        int number, stored;
        // Only a stored 1 switches a zone off; 2, 0 and -1 all leave it active.
        bool zoneActive;
    } cases[] = {{0, 1, false}, {9, 1, false}, {10, 1, false}, {4, 2, true}, {4, 0, true}, {4, -1, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "Int" << k.number << " = " << k.stored);
        City c;
        // Without this mark the load would be treated as the first entry and would clear the
        // record written on the next line.
        c.store.writeInt("EntraUnaVez", 1);
        c.store.writeInt("Int" + std::to_string(k.number), k.stored);
        c.loadCity(zonesNumbered({k.number}));
        c.steps(1);
        EXPECT_EQ(c.zone(0).zone->activeSelf(), k.zoneActive);
        EXPECT_EQ(static_cast<bool>(c.world.findWithTag("Mision")), k.zoneActive);
    }
}

TEST(MissionRecord, RecordingWritesOnlyNumbersZeroToTenAndAlwaysFlushes) {
    struct Case {
        int number;
        const char* key;
    } cases[] = {{0, "Int0"}, {7, "Int7"}, {10, "Int10"}, {11, nullptr}, {-1, nullptr}};
    for (const Case& k : cases) {
        City c;
        c.loadCity({});
        // Taken after the load, so that flushes made while starting are not counted.
        const int flushes = c.store.flushCount();
        c.record->GuardarLaMision(k.number);
        EXPECT_EQ(c.store.flushCount(), flushes + 1) << k.number;
        for (int n = 0; n <= 10; ++n) {
            const std::string key = "Int" + std::to_string(n);
            // The null test comes first because comparing a string with a null key is undefined.
            // For 11 and -1 there is no key, so all eleven records must still be 0.
            EXPECT_EQ(c.store.readInt(key), k.key && key == k.key ? 1 : 0) << k.number << " " << key;
        }
        EXPECT_FALSE(c.store.contains("Int11"));
        EXPECT_FALSE(c.store.contains("Int-1"));
    }
}

TEST(MissionRecord, CompletedZoneIsGoneAfterTheCityStartsAgain) {
    City c;
    c.loadCity(zonesNumbered({3, 5}));
    c.acceptAt(0);
    c.reachObjective(0);
    // Long enough for the 3 s after which a completed zone is removed. The second load creates
    // Zona3 again, so it can be inactive there only because of its record.
    c.run(3.5);
    ASSERT_FALSE(c.world.find("Zona3"));
    c.loadCity(zonesNumbered({3, 5}));
    c.steps(1);
    EXPECT_FALSE(c.zone(0).zone->activeSelf());
    EXPECT_TRUE(c.zone(1).zone->activeSelf());
    EXPECT_EQ(c.store.readInt("MisionesCompletadas"), 1);
}

TEST(MissionRecord, VKeyClearsTheRecordsButZonesComeBackOnlyWithTheNextLoad) {
    City c;
    c.store.writeInt("EntraUnaVez", 1);
    c.store.writeInt("Int2", 1);
    c.store.writeInt("MisionesCompletadas", 3);
    c.loadCity(zonesNumbered({2}));
    c.steps(1);
    ASSERT_FALSE(c.zone(0).zone->activeSelf());
    c.world.input().pressKey("v");
    c.steps(1);
    EXPECT_EQ(c.store.readInt("Int2"), 0);
    // The copy held by the component is reset along with the stored value.
    EXPECT_EQ(c.record->Mision2, 0);
    EXPECT_FALSE(c.zone(0).zone->activeSelf());
    // The completion count is separate from the records and survives the clear.
    EXPECT_EQ(c.store.readInt("MisionesCompletadas"), 3);
    c.loadCity(zonesNumbered({2}));
    c.steps(1);
    EXPECT_TRUE(c.zone(0).zone->activeSelf());
}
