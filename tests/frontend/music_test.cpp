// The music players: the menu audio object outlives scene loads; the city plays one random track
// at a time from its list, none while its source is switched off.
#include <gtest/gtest.h>

#include <set>

#include "engine/audio.h"
#include "frontend/Musica2Ciudad.h"
#include "frontend/MusicaMenu.h"
#include "support/frontend_world.h"

namespace {

struct Music : ::testing::Test {
    testing_frontend::FrontendWorld g;
    Musica2Ciudad* player = nullptr;
    engine::AudioSource* source = nullptr;
    // Length of the track list. It is read when the scene is built, so a test must change it
    // before calling city().
    int tracks = 13;

    void SetUp() override {
        for (int i = 0; i < 13; ++i) g.clips.add("pista" + std::to_string(i), 0.01f);
        // Outlasts the 30 s that a test waits, so it cannot end by itself in that time.
        g.clips.add("larga", 100.0f);
    }
    void city(const std::string& clip = "") {
        // The clip name is copied into the builder, while the fixture's own fields are reached
        // through the captured this.
        g.load("Ciudad", [this, clip](engine::World& w) {
            auto& o = w.createObject("MusicaCiudad");
            source = &o.addComponent<engine::AudioSource>();
            player = &o.addComponent<Musica2Ciudad>();
            // Without a name the entries are pista0, pista1 and so on. With a name each entry is
            // that same clip, so the index drawn makes no difference.
            for (int i = 0; i < tracks; ++i) player->Musica2.push_back({clip.empty() ? "pista" + std::to_string(i) : clip});
        });
    }
};

} // namespace

TEST_F(Music, EveryIndexFromZeroToTwelveIsDrawnAndThirteenNever) {
    city(); // clips shorter than a frame: a new draw on every tick
    std::set<int> drawn;
    // If the draws are even, each of the 13 indices comes up about 154 times, so a missing one
    // points to the range and not to chance.
    for (int i = 0; i < 2000; ++i) {
        g.frames(1);
        drawn.insert(player->Contador);
        EXPECT_EQ(source->lastOneShot(), "pista" + std::to_string(player->Contador));
    }
    EXPECT_EQ(drawn.size(), 13u);
    EXPECT_EQ(*drawn.begin(), 0);
    // Thirteen different whole numbers with 0 as the lowest and 12 as the highest must be exactly
    // 0 to 12.
    EXPECT_EQ(*drawn.rbegin(), 12);
}

TEST_F(Music, OneTrackAtATimeAndNoneWhileSwitchedOff) {
    city("larga");
    g.frames(1);
    EXPECT_EQ(source->oneShotCount(), 1u);
    g.seconds(30);
    EXPECT_EQ(source->oneShotCount(), 1u);
    EXPECT_TRUE(source->isPlaying());
    source->setEnabled(false); // the in-game music switch
    EXPECT_FALSE(source->isPlaying());
    // Twice the length of the track, so a player that kept going while switched off would have
    // started another by now.
    g.seconds(200);
    EXPECT_EQ(source->oneShotCount(), 1u);
    source->setEnabled(true);
    g.frames(1);
    // Switching on does not take up the old track: the next frame starts a new one.
    EXPECT_EQ(source->oneShotCount(), 2u);
    EXPECT_TRUE(source->isPlaying());
}

TEST_F(Music, IndicesPastAShortListPlayNothingAndTheNextTickDrawsAgain) {
    tracks = 3;
    city();
    int played = 0;
    for (int i = 0; i < 300; ++i) {
        // The count tells a draw that played from one that fell past the list. With 3 entries for
        // 13 possible indices, about 69 of the 300 frames should play.
        const auto before = source->oneShotCount();
        g.frames(1);
        if (source->oneShotCount() > before) {
            ++played;
            EXPECT_LT(player->Contador, 3);
        }
    }
    EXPECT_GT(played, 0);
    EXPECT_LT(played, 300);
}

TEST_F(Music, MenuAudioObjectOutlivesSceneLoads) {
    g.chain({{"Menu", [](engine::World& w) {
                  auto& o = w.createObject("AudioMenu");
                  o.addComponent<MusicaMenu>();
                  w.createObject("Musica", &o);
              }},
             {"MenuMejoras", nullptr}});
    g.enter("Menu");
    // Taken before the load, so it stays true only if this very object survives. MenuMejoras
    // builds nothing, so whatever is found there afterwards was carried over.
    auto kept = g.world.find("AudioMenu");
    g.world.scenes().load("MenuMejoras");
    g.frames(2);
    EXPECT_EQ(g.world.scenes().activeName(), "MenuMejoras");
    EXPECT_TRUE(kept);
    EXPECT_TRUE(g.world.find("AudioMenu/Musica"));
}
