// The garage's paint button and highlight pair: the paint cycle per car and per visit, the second
// car's other slots kept, scene content that is too short, and which button shows the highlight.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/garage_world.h"

using testing_support::GarageWorld;
using testing_support::kColorBoton1;
using testing_support::kColorBoton2;
using testing_support::materialList;
using testing_support::names;

namespace {

// s refers to the member inside g, so after another loadGarage it shows the new scene's objects. g
// has to stay declared above s, because members are initialised in declaration order.
struct Paint : ::testing::Test {
    GarageWorld g;
    testing_support::GarageScene& s = g.garage;

    // The car is stored before the load because the garage's start reads it; the frame then runs
    // the first tick, which settles the shown car.
    void openWith(int car) {
        g.store.writeInt("Coche", car);
        g.loadGarage();
        g.frames(1);
    }
    std::string paint1() const { return s.body1->material().name; }
    std::string paint2() const { return s.body2->materials.at(1).name; }
};

// Paint is slot 1 here, so the tests compare the whole list to see that a repaint leaves the slots
// around it alone.
const std::vector<std::string> kBody2{"Cristal", "Coche2Base", "Llantas", "Faros", "Interior"};

std::vector<std::string> withSlot1(std::string paint) {
    auto v = kBody2;
    v[1] = std::move(paint);
    return v;
}

bool logged(const engine::Log& log, engine::Log::Level level, const std::string& part) {
    for (const auto& l : log.lines())
        if (l.level == level && l.text.find(part) != std::string::npos) return true;
    return false;
}

} // namespace

TEST_F(Paint, SixPressesOnTheFirstCarCycleThroughItsSet) {
    openWith(0);
    EXPECT_EQ(paint1(), "Coche1Base") << "the garage does not show the stored paint";
    // The press counter runs 1 to 5 and then back to 1, not 0. It is also the index into the five
    // paints, with 5 standing for entry 0: the fifth press stores 5 and shows "Rojo", the sixth
    // stores 1 and shows "Verde" again.
    struct Step {
        int stored;
        const char* shown;
    } steps[] = {{1, "Verde"}, {2, "Azul"}, {3, "Negro"}, {4, "Blanco"}, {5, "Rojo"}, {1, "Verde"}};
    for (const Step& st : steps) {
        ASSERT_TRUE(s.botonPintura->click());
        EXPECT_EQ(g.store.readInt("Mat1"), st.stored);
        EXPECT_EQ(paint1(), st.shown);
    }
    EXPECT_EQ(g.store.readInt("Mat2"), 0) << "the second car's paint is untouched";
    EXPECT_EQ(g.world.log().count("0"), 6u) << "each press names the car index";
    EXPECT_EQ(names(s.body2->materials), kBody2);
}

TEST_F(Paint, TheSecondCarChangesOnlySlot1AndCachesItsSlotsFirst) {
    openWith(-1);
    // cachedMaterial holds the slots from before the press, one paint behind the body: after the
    // third press the body wears "Morado" and the cache still has "Naranja".
    struct Step {
        int stored;
        const char* shown;
        const char* before;
    } steps[] = {{1, "Oro", "Coche2Base"}, {2, "Naranja", "Oro"}, {3, "Morado", "Naranja"},
                 {4, "Gris", "Morado"},    {5, "Plata", "Gris"},  {1, "Oro", "Plata"}};
    for (const Step& st : steps) {
        SCOPED_TRACE(st.shown);
        ASSERT_TRUE(s.botonPintura->click());
        EXPECT_EQ(g.store.readInt("Mat2"), st.stored);
        EXPECT_EQ(names(s.body2->materials), withSlot1(st.shown));
        EXPECT_EQ(names(s.mejorando->cambMat->cachedMaterial), withSlot1(st.before));
    }
    EXPECT_EQ(g.store.readInt("Mat1"), 0);
    EXPECT_EQ(paint1(), "Coche1Base");
}

TEST_F(Paint, EveryVisitStartsTheCycleAgain) {
    openWith(0);
    for (int i = 0; i < 3; ++i) s.botonPintura->click();
    ASSERT_EQ(g.store.readInt("Mat1"), 3);
    // Three presses left 3 in the store, yet the counter starts afresh with the new scene: the
    // next press stores 1, not 4.
    g.loadGarage();
    g.frames(1);
    EXPECT_EQ(paint1(), "Coche1Base");
    s.botonPintura->click();
    EXPECT_EQ(g.store.readInt("Mat1"), 1);
    EXPECT_EQ(paint1(), "Verde");
}

TEST_F(Paint, EachCarKeepsItsOwnCounterWithinAVisit) {
    openWith(0);
    s.botonPintura->click();
    s.botonPintura->click();
    // The first car's count of 2 must not carry over, so the second car's first press stores 1.
    // Back on the first car the count goes on from 2 to 3, which is "Negro".
    s.botonSiguiente->click();
    s.botonPintura->click();
    EXPECT_EQ(g.store.readInt("Mat2"), 1);
    EXPECT_EQ(paint2(), "Oro");
    s.botonSiguiente->click();
    s.botonPintura->click();
    EXPECT_EQ(g.store.readInt("Mat1"), 3);
    EXPECT_EQ(paint1(), "Negro");
}

TEST_F(Paint, AnOddStoredCarPaintsNeither) {
    g.store.writeInt("Coche", 4);
    // Both cars are active, so either could be painted. No frame runs, as the first tick would
    // replace 4 with -1 and make the second car a valid choice.
    g.loadGarage({.coche1Active = true, .coche2Active = true});
    s.mejorando->CambioMat(); // before the first tick replaces the stored value
    EXPECT_EQ(g.store.readInt("Mat1"), 0);
    EXPECT_EQ(g.store.readInt("Mat2"), 0);
    EXPECT_EQ(paint1(), "Coche1Base");
    EXPECT_EQ(names(s.body2->materials), kBody2);
}

// Scene content too short for the paint: the press is still counted and stored, the body keeps
// what it wears, and the log says which list fell short.
TEST_F(Paint, AShortPaintSetOrABodyWithoutSlot1KeepsTheBodyAsItIs) {
    g.store.writeInt("Coche", 0);
    // With two entries, press 1 finds entry 1 and press 2 asks for entry 2, one past the end. Mat1
    // still moves to 2.
    g.loadGarage({.pinturas1 = materialList({"Rojo", "Verde"})});
    g.frames(1);
    s.botonPintura->click();
    EXPECT_EQ(paint1(), "Verde");
    s.botonPintura->click();
    EXPECT_EQ(g.store.readInt("Mat1"), 2);
    EXPECT_EQ(paint1(), "Verde");
    EXPECT_TRUE(logged(g.world.log(), engine::Log::Level::Error, "nuevoMat1 has no entry 2"));

    g.store.writeInt("Coche", -1);
    // The body is what falls short this time: its one slot has index 0, and that slot must not be
    // painted in place of slot 1.
    g.loadGarage({.cuerpo2 = materialList({"Coche2Base"})});
    g.frames(1);
    s.botonPintura->click();
    EXPECT_EQ(g.store.readInt("Mat2"), 1);
    EXPECT_EQ(names(s.body2->materials), (std::vector<std::string>{"Coche2Base"}));
    EXPECT_TRUE(logged(g.world.log(), engine::Log::Level::Error, "Coche2/Carroceria has 1 material slot(s)"));
}

TEST(Highlight, ThePressedButtonIsHighlightedAndTheOtherShowsTheFirstButtonsColour) {
    GarageWorld g;
    g.loadGarage();
    auto& s = g.garage;
    const glm::vec4 lit = CambiarColor::kResaltado;
    EXPECT_EQ(lit, glm::vec4(0.6117f, 0.7529f, 0.2313f, 1.0f));
    EXPECT_EQ(s.cambiarColor->color, kColorBoton1);
    EXPECT_EQ(s.boton1->colour, lit);
    EXPECT_EQ(s.boton2->colour, kColorBoton2) << "untouched until a press";
    // The unlit colour is the first button's for both buttons, so the second one does not return
    // to kColorBoton2 once it has been pressed. The repeated press checks that pressing the lit
    // button changes nothing.
    struct Press {
        ui::Image* testing_support::GarageScene::*button;
        glm::vec4 colour1, colour2;
    } presses[] = {{&testing_support::GarageScene::boton2, kColorBoton1, lit},
                   {&testing_support::GarageScene::boton2, kColorBoton1, lit},
                   {&testing_support::GarageScene::boton1, lit, kColorBoton1}};
    for (const Press& p : presses) {
        ASSERT_TRUE((s.*p.button)->object().getComponent<ui::Button>()->click());
        EXPECT_EQ(s.boton1->colour, p.colour1);
        EXPECT_EQ(s.boton2->colour, p.colour2);
    }
}
