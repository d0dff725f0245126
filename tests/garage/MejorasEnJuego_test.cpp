// The city's car set-up: which car is left for "Player" lookups, its paint from "Mat1" / "Mat2",
// its upgrades in place before the first physics tick, odd stored car values, and the whole road
// from buying and painting in the garage to driving the tuned car in the city.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/garage_world.h"

using namespace testing_support;

namespace {

struct City : ::testing::Test {
    GarageWorld g;
    CityScene& s = g.city;

    // Same argument order as the sliders: speed, acceleration, brake, first car and then second.
    void storeLevels(int v1, int a1, int f1, int v2, int a2, int f2) {
        const std::pair<const char*, int> levels[] = {{"velocidad1", v1}, {"Aceleracion1", a1}, {"freno1", f1},
                                                      {"velocidad2", v2}, {"Aceleracion2", a2}, {"freno2", f2}};
        for (auto [key, level] : levels) g.store.writeInt(key, level);
    }
    std::vector<bool> shown() const { return {s.coche1.object->activeSelf(), s.coche2.object->activeSelf()}; }
};

const std::vector<std::string> kBody2{"Cristal", "Coche2Base", "Llantas", "Faros", "Interior"};
std::vector<std::string> withSlot1(std::string paint) {
    auto v = kBody2;
    v[1] = std::move(paint);
    return v;
}

} // namespace

TEST_F(City, AFreshInstallShowsTheFirstCarInPaintEntry0WithSceneTuning) {
    g.loadCity();
    EXPECT_EQ(shown(), (std::vector<bool>{true, false}));
    // With nothing stored, "Mat1" reads 0 and the city paints entry 0, whereas the garage opens
    // with the body still in "Coche1Base".
    EXPECT_EQ(s.coche1.body->material().name, "Rojo");
    // The probe takes its values on the first physics tick, so frames must run before they are
    // read; the check on sawPhysicsTick keeps the test from comparing values that were not taken.
    g.frames(2);
    ASSERT_TRUE(s.probe->sawPhysicsTick);
    EXPECT_EQ(s.probe->playerAtStart.get(), s.coche1.object);
    EXPECT_FLOAT_EQ(s.probe->slipLimit, kSlip1);
    EXPECT_FLOAT_EQ(s.probe->brakeTorque, kFreno1);
    EXPECT_EQ(s.probe->aceleracion, kAceleracion1);
}

TEST_F(City, TheSelectedCarIsTheOnlyPlayerAndIsTunedBeforeTheFirstPhysicsTick) {
    // The two cars get different levels, so a mix-up shows. The first has speed 3, acceleration 2,
    // brake 1, for +0.06, +20 and +1000; the second has 1, 3, 2, for +0.02, +9 and +2000.
    storeLevels(3, 2, 1, 1, 3, 2);
    struct Case {
        int coche;
        CityCar CityScene::*selected;
        CityCar CityScene::*other;
        float slip, brake;
        int push;
    } cases[] = {
        {0, &CityScene::coche1, &CityScene::coche2, kSlip1 + 0.06f, kFreno1 + 1000.0f, kAceleracion1 + 20},
        {-1, &CityScene::coche2, &CityScene::coche1, kSlip2 + 0.02f, kFreno2 + 2000.0f, kAceleracion2 + 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.coche);
        g.store.writeInt("Coche", c.coche);
        g.loadCity();
        const CityCar& selected = s.*c.selected;
        const CityCar& other = s.*c.other;
        EXPECT_TRUE(selected.object->activeSelf());
        EXPECT_FALSE(other.object->activeSelf());
        g.frames(2);
        ASSERT_TRUE(s.probe->sawPhysicsTick);
        // The probe looks up the player before the set-up's own start runs, so the other car has
        // to be hidden earlier than that. Hiding it in start would let the lookup find either car.
        EXPECT_EQ(s.probe->playerAtStart.get(), selected.object) << "found by a start that runs before the set-up's";
        EXPECT_NEAR(s.probe->slipLimit, c.slip, 1e-6f);
        EXPECT_FLOAT_EQ(s.probe->brakeTorque, c.brake);
        EXPECT_EQ(s.probe->aceleracion, c.push);
        // Tuning adds to the current values, so applying it again on later ticks would make them
        // drift from the expected sums.
        g.frames(30);
        EXPECT_NEAR(selected.drive->slipLimit, c.slip, 1e-6f) << "applied once";
        EXPECT_EQ(selected.control->aceleracion, c.push);
    }
}

TEST_F(City, TheFirstCarWearsTheEntryOfItsStoredPaint) {
    struct Case {
        // The garage's counter stores 1 to 5, with 5 for entry 0, and an unpainted 0 gives entry 0
        // as well. 6 and -1 are out of range: the body keeps its scene paint, while colores still
        // shows the number as read.
        int mat1;
        const char* shown;
    } cases[] = {{0, "Rojo"}, {1, "Verde"}, {4, "Blanco"}, {5, "Rojo"}, {6, "Coche1Base"}, {-1, "Coche1Base"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mat1);
        g.store.writeInt("Mat1", c.mat1);
        g.store.writeInt("Mat2", 3);
        g.loadCity();
        EXPECT_EQ(s.coche1.body->material().name, c.shown);
        EXPECT_EQ(s.mejoras->colores, c.mat1);
        EXPECT_EQ(s.coche2.body->materials.at(1).name, "Coche2Base") << "the hidden car is not painted";
    }
}

TEST_F(City, TheSecondCarKeepsEverySlotButItsPaint) {
    struct Case {
        // Unlike on the first car, 0 paints nothing here: the body keeps "Coche2Base", and entry
        // 0, "Plata", is reached through 5. cachedMaterial has the slots from before the paint,
        // whether or not one is applied.
        int mat2;
        const char* slot1;
    } cases[] = {{1, "Oro"}, {3, "Morado"}, {4, "Gris"}, {5, "Plata"}, {0, "Coche2Base"}, {9, "Coche2Base"}};
    g.store.writeInt("Coche", -1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mat2);
        g.store.writeInt("Mat2", c.mat2);
        g.loadCity();
        EXPECT_EQ(names(s.coche2.body->materials), withSlot1(c.slot1));
        EXPECT_EQ(names(s.mejoras->cachedMaterial), kBody2);
        EXPECT_EQ(s.coche1.body->material().name, "Coche1Base");
    }
}

// A stored car index that is neither 0 nor -1 hides neither car, applies no upgrade and
// paints the second car.
TEST_F(City, AnOddStoredCarShowsBothUntunedAndPaintsTheSecond) {
    storeLevels(3, 3, 3, 3, 3, 3);
    g.store.writeInt("Mat1", 2);
    g.store.writeInt("Mat2", 2);
    // Painting treats these indexes as "not the first car", while hiding and tuning need an exact
    // 0 or -1. All levels are 3, so tuning applied to either car would show.
    for (int coche : {1, -2, 100}) {
        SCOPED_TRACE(coche);
        g.store.writeInt("Coche", coche);
        g.loadCity();
        g.frames(2);
        EXPECT_EQ(shown(), (std::vector<bool>{true, true}));
        EXPECT_EQ(names(s.coche2.body->materials), withSlot1("Naranja"));
        EXPECT_EQ(s.coche1.body->material().name, "Coche1Base");
        for (const CityCar* car : {&s.coche1, &s.coche2}) {
            EXPECT_FLOAT_EQ(car->drive->slipLimit, car == &s.coche1 ? kSlip1 : kSlip2);
            EXPECT_FLOAT_EQ(car->drive->brakeTorque, car == &s.coche1 ? kFreno1 : kFreno2);
            EXPECT_EQ(car->control->aceleracion, car == &s.coche1 ? kAceleracion1 : kAceleracion2);
        }
    }
}

TEST_F(City, APaintProblemStillLeavesTheUpgradesApplied) {
    storeLevels(0, 2, 0, 0, 2, 0);
    g.store.writeInt("Coche", -1);
    g.store.writeInt("Mat2", 2);
    // The body has no slot 1 to paint, yet acceleration level 2 must still add 2 times 3, so a
    // failed paint may not end the set-up early.
    g.loadCity({.cuerpo2 = materialList({"Coche2Base"})});
    EXPECT_EQ(names(s.coche2.body->materials), (std::vector<std::string>{"Coche2Base"}));
    EXPECT_EQ(s.coche2.control->aceleracion, kAceleracion2 + 6);

    g.store.writeInt("Coche", 0);
    // Now the first car has no body renderer to paint: level 2 still adds 20, and the problem goes
    // to the log.
    g.loadCity({.withRenderers = false});
    EXPECT_EQ(s.coche1.control->aceleracion, kAceleracion1 + 20);
    EXPECT_TRUE(g.world.log().contains("rend has no body renderer at element 0"));
}

TEST_F(City, WhatTheGarageChoosesIsWhatTheCityDrives) {
    g.store.writeInt("Dinero", 2000);
    g.loadGarage();
    g.frames(1);
    g.garage.botonSiguiente->click(); // the second car
    g.frames(1);
    g.garage.botonVelocidad->click();
    g.garage.botonFreno->click();
    g.garage.botonFreno->click();
    g.garage.botonAceleracion->click();
    for (int i = 0; i < 3; ++i) g.garage.botonPintura->click();
    g.frames(1);
    EXPECT_EQ(g.garage.sliders(), (std::vector<float>{1, 1, 2}));
    EXPECT_EQ(g.store.readInt("Dinero"), 2000 - kPrecioVelocidad - 2 * kPrecioFreno - kPrecioAceleracion);

    // The store carries the choices over: car -1, paint 3 ("Morado"), speed 1, brake 2 and
    // acceleration 1. On the second car that comes to +0.02, +2000 and +3.
    g.loadCity();
    EXPECT_EQ(shown(), (std::vector<bool>{false, true}));
    EXPECT_EQ(names(s.coche2.body->materials), withSlot1("Morado"));
    g.frames(2);
    ASSERT_TRUE(s.probe->sawPhysicsTick);
    EXPECT_EQ(s.probe->playerAtStart.get(), s.coche2.object);
    EXPECT_NEAR(s.probe->slipLimit, kSlip2 + 0.02f, 1e-6f);
    EXPECT_FLOAT_EQ(s.probe->brakeTorque, kFreno2 + 2000.0f);
    EXPECT_EQ(s.probe->aceleracion, kAceleracion2 + 3);

    // Tuning carried over from the previous load would make this +6.
    g.loadCity(); // the next load starts from the scene values again
    g.frames(1);
    EXPECT_EQ(s.coche2.control->aceleracion, kAceleracion2 + 3);
}
