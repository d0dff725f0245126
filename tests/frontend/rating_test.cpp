// The rating prompt: due at 2, 4, 6 and 8 completions while unanswered, shown 2 s of game time
// later with the game paused; "no", "yes" with the store page above 6, the thank-you panel, and the
// "x" reset.
#include <gtest/gtest.h>

#include "frontend/ActivarVotacion.h"
#include "frontend/Votar.h"
#include "missions/GuardarMisiones.h"
#include "state/save_keys.h"
#include "support/frontend_world.h"
#include "ui/ui.h"

namespace {

// Drives the prompt from outside: a test writes the two counters to the store, calls city() to
// build the scene, then advances game time and looks at the panel. The pointers are null until
// city() runs, and each further call points them at the new scene's objects. The store, the link
// opener and the time scale belong to g and carry over from one city() call to the next within a
// test.
struct Rating : ::testing::Test {
    testing_frontend::FrontendWorld g;
    ActivarVotacion* trigger = nullptr;
    Votar* vote = nullptr;
    engine::SceneObject *panel = nullptr, *question = nullptr, *thanks = nullptr;
    ui::Slider* slider = nullptr;
    // Read while city() builds the scene, so it has to be set before the call.
    bool withRecord = false;

    // Only the panel and the thank-you object are switched off. The question keeps its own active
    // flag under the hidden panel, so showing the panel is enough to show the question.
    void city() {
        g.load("Ciudad", [this](engine::World& w) {
            auto& misiones = w.createObject("Misiones");
            if (withRecord) misiones.addComponent<GuardarMisiones>();
            trigger = &misiones.addComponent<ActivarVotacion>();
            panel = &w.createObject("PanelVotacion");
            vote = &panel->addComponent<Votar>();
            question = &w.createObject("Votacion", panel);
            slider = &w.createObject("Barra", question).addComponent<ui::Slider>();
            slider->maxValue = 10;
            thanks = &w.createObject("LasGracias", panel);
            thanks->setActive(false);
            panel->setActive(false);
            trigger->PanelVotacion = panel->handle();
            vote->Votacion = question->handle();
            vote->LasGracias = thanks->handle();
        });
    }
    // Writes to the store and not to the component. Before city() this is the state the scene
    // starts with; after it, the running trigger has to pick the change up by itself.
    void setCount(int completed, int votado) {
        g.store.writeInt(state::kMisionesCompletadas, completed);
        g.store.writeInt(state::kVotado, votado);
    }
    // No frame passes between the two calls, so Si() must already see the new slider value.
    void answerYesWith(float value) {
        slider->setValue(value);
        vote->Si();
    }
};

} // namespace

TEST_F(Rating, StartWritesBothKeysBackAndFindsTheProgressRecordWhenThere) {
    city();
    EXPECT_TRUE(g.store.contains(state::kMisionesCompletadas));
    EXPECT_TRUE(g.store.contains(state::kVotado));
    EXPECT_FALSE(trigger->gm);
    withRecord = true;
    // The second build replaces trigger, so the last check reads the new component and not the one
    // checked above.
    city();
    EXPECT_TRUE(trigger->gm);
}

TEST_F(Rating, PanelShowsTwoSecondsOfGameTimeAfterADueCountAndPausesTheGame) {
    for (int count : {2, 4, 6, 8}) {
        setCount(count, 0);
        city();
        // Seven frames of 0.25 s make 1.75 s, still short. The eighth lands on 2.0 without
        // rounding, as quarters are exact in a float, so the bound includes 2 s itself.
        g.framesOf(0.25f, 7);
        EXPECT_FALSE(panel->activeSelf()) << count;
        g.framesOf(0.25f, 1); // exactly 2 s
        EXPECT_TRUE(panel->activeSelf()) << count;
        g.frames(1); // the panel's start pauses the game
        EXPECT_EQ(g.world.time().timeScale(), 0.0f);
        const float held = trigger->tiempo;
        g.seconds(5);
        EXPECT_EQ(g.world.time().timeScale(), 0.0f);
        EXPECT_FLOAT_EQ(trigger->tiempo, held); // paused: the prompt's timer stands still too
        // The time scale outlives a scene load. Left at 0, it would keep the next count's timer
        // from moving.
        g.world.time().setTimeScale(1.0f);
    }
}

TEST_F(Rating, NoPromptAtOtherCountsOrOnceAnswered) {
    struct Case {
        int count, votado;
    };
    // The {n, 0} rows are counts that are not due, including 0 and the even 10 past the last due
    // count. {2, 1}, {4, 2} and {8, 2} are due counts silenced by an answer alone, and {3, 1}
    // fails on both grounds.
    const Case cases[] = {{0, 0}, {1, 0}, {3, 0}, {5, 0}, {7, 0}, {9, 0}, {10, 0}, {2, 1}, {4, 2}, {8, 2}, {3, 1}};
    for (const Case& c : cases) {
        setCount(c.count, c.votado);
        city();
        g.seconds(6);
        EXPECT_FALSE(panel->activeSelf()) << c.count << "/" << c.votado;
        // A scale of 1 shows that the hidden panel never got as far as pausing the game.
        EXPECT_EQ(g.world.time().timeScale(), 1.0f);
    }
}

TEST_F(Rating, NoResumesAndThePromptReturnsAtTheNextDueCount) {
    setCount(2, 0);
    city();
    g.seconds(2.1);
    ASSERT_TRUE(panel->activeSelf());
    vote->No();
    // A stored 1 stands for "no" and 2 for "yes"; either one silences the prompt until it is set
    // back to 0.
    EXPECT_EQ(g.store.readInt(state::kVotado), 1);
    EXPECT_EQ(g.world.time().timeScale(), 1.0f);
    EXPECT_FALSE(panel->activeSelf());
    g.store.writeInt(state::kMisionesCompletadas, 3);
    g.seconds(5);
    EXPECT_FALSE(panel->activeSelf());
    // The fourth completion re-arms the prompt, as the mission controllers do.
    setCount(4, 0);
    // The timer has started again from zero: 1.9 s is too short and 2.1 s is enough. Had the 2 s
    // spent on the first prompt been kept, the panel would show at once.
    g.seconds(1.9);
    EXPECT_FALSE(panel->activeSelf());
    g.seconds(0.2);
    EXPECT_TRUE(panel->activeSelf());
}

TEST_F(Rating, TimeFromAnEarlierDuePeriodCarriesOver) {
    setCount(2, 0);
    city();
    g.framesOf(0.25f, 4); // 1 s due
    g.store.writeInt(state::kMisionesCompletadas, 3);
    g.seconds(3);
    EXPECT_FLOAT_EQ(trigger->tiempo, 1.0f);
    g.store.writeInt(state::kMisionesCompletadas, 4);
    g.framesOf(0.25f, 3);
    EXPECT_FALSE(panel->activeSelf());
    g.framesOf(0.25f, 1);
    EXPECT_TRUE(panel->activeSelf());
}

TEST_F(Rating, YesEndsTheAskingAndOpensTheStorePageOnlyAboveSix) {
    struct Case {
        float rating;
        bool opens;
    };
    // The bound is strict and takes fractions: 6.0 opens nothing, 6.5 does.
    const Case cases[] = {{6.0f, false}, {0.0f, false}, {6.5f, true}, {7.0f, true}, {10.0f, true}};
    for (const Case& c : cases) {
        // The opener's list grows over the whole loop, so each case is measured against the length
        // it had before.
        const std::size_t before = g.opener.opened().size();
        setCount(2, 0);
        city();
        g.seconds(2.1);
        ASSERT_TRUE(panel->activeSelf());
        // Gives the panel's start a frame to pause the game before the answer comes.
        g.frames(1);
        answerYesWith(c.rating); // in the same frame as the slider's change
        EXPECT_EQ(g.store.readInt(state::kVotado), 2) << c.rating;
        EXPECT_EQ(g.opener.opened().size(), before + (c.opens ? 1 : 0)) << c.rating;
        if (c.opens) {
            EXPECT_EQ(g.opener.opened().back(), g.links.storePage);
        }
        EXPECT_FALSE(question->activeSelf());
        EXPECT_TRUE(thanks->activeSelf());
        // Still paused under the thank-you panel, and never asked again.
        g.seconds(3);
        EXPECT_EQ(g.world.time().timeScale(), 0.0f);
        vote->DesactivarGracias();
        EXPECT_EQ(g.world.time().timeScale(), 1.0f);
        EXPECT_FALSE(thanks->activeSelf());
        EXPECT_FALSE(panel->activeSelf());
        // The game runs again and the count is still the due 2, so only the stored 2 keeps the
        // panel away.
        g.seconds(5);
        EXPECT_FALSE(panel->activeSelf());
    }
}

TEST_F(Rating, AStorePageThatCannotOpenChangesNothingElse) {
    // Replaced before the scene is built. The answer must still be stored and the thanks shown
    // although the opener records no page.
    g.links.storePage = "javascript:alert(1)";
    setCount(2, 0);
    city();
    g.seconds(2.1);
    answerYesWith(9.0f);
    EXPECT_TRUE(g.opener.opened().empty());
    EXPECT_EQ(g.store.readInt(state::kVotado), 2);
    EXPECT_TRUE(thanks->activeSelf());
}

TEST_F(Rating, XKeyZeroesBothCountersAndNothingIsDueUntilTwoMoreMissions) {
    setCount(5, 2);
    city();
    // The key press is acted on in the next frame's tick, so a frame has to pass before the
    // counters are read.
    g.world.input().pressKey("x");
    g.frames(1);
    EXPECT_EQ(g.store.readInt(state::kMisionesCompletadas), 0);
    EXPECT_EQ(g.store.readInt(state::kVotado), 0);
    // The trigger's own copy of the count must drop with the stored one.
    EXPECT_EQ(trigger->numeroDeMisionesCompletadas, 0);
    g.seconds(5);
    EXPECT_FALSE(panel->activeSelf());
    g.store.writeInt(state::kMisionesCompletadas, 1);
    g.seconds(5);
    EXPECT_FALSE(panel->activeSelf());
    g.store.writeInt(state::kMisionesCompletadas, 2);
    g.seconds(2.1);
    EXPECT_TRUE(panel->activeSelf());
}

// Both cars carry a prompt for the one panel; whichever was chosen in the garage shows it, and
// the car left in the garage (inactive) does nothing.
TEST(RatingPanel, TheCarInPlayShowsThePrompt) {
    for (const bool firstCarInPlay : {true, false}) {
        // A new world for each pass, so neither the pause nor the stored values of the first reach
        // the second.
        testing_frontend::FrontendWorld g;
        g.store.writeInt(state::kMisionesCompletadas, 2);
        engine::SceneObject* panel = nullptr;
        g.load("Ciudad", [&](engine::World& w) {
            auto& coche1 = w.createObject("Coche1");
            auto& coche2 = w.createObject("Coche2");
            auto& first = coche1.addComponent<ActivarVotacion>();
            auto& second = coche2.addComponent<ActivarVotacion>();
            panel = &w.createObject("PanelVotacion");
            auto& vote = panel->addComponent<Votar>();
            w.createObject("Votacion", panel);
            panel->setActive(false);
            first.PanelVotacion = second.PanelVotacion = panel->handle();
            // Stays the first car's even in the pass where that car is inactive, so the pause must
            // not depend on the named car being in play.
            vote.av = engine::Handle<ActivarVotacion>(&first); // the scene names the first car's
            (firstCarInPlay ? coche2 : coche1).setActive(false);
        });
        // 1.5 s is short of the 2 s delay. The further second brings it to 2.5 s, which leaves
        // time for the panel to appear and its start to pause the game.
        g.seconds(1.5f);
        EXPECT_FALSE(panel->activeSelf()) << firstCarInPlay;
        g.seconds(1.0f);
        EXPECT_TRUE(panel->activeSelf()) << firstCarInPlay;
        EXPECT_EQ(g.world.time().timeScale(), 0.0f) << firstCarInPlay;
    }
}
