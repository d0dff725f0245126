// The car's sounds from the physics: the tyres squeal in a hard turn at speed and not when
// cruising, a wall struck at speed thumps and a touch at walking pace does not, and the engine's
// layers cross-fade with the revs and swell under throttle.
#include <gtest/gtest.h>

#include <array>

#include "engine/audio.h"
#include "physics/box_collider.h"
#include "physics/detail/drive_model.h"
#include "physics/engine_sound.h"
#include "physics/impact_sound.h"
#include "physics/physics_system.h"
#include "physics/tyre_sound.h"
#include "support/physics_car.h"

namespace {

// Holds the pedals and the wheel where a test puts them, as the player's control would.
struct Pedals : engine::Component {
    // Read afresh at every physics tick, so a value a test writes stays in force until it writes
    // another.
    float steering = 0, accel = 0;
    // Both brake inputs are passed as zero, so with accel at 0 the car coasts. The object has to
    // carry a DriveController, which the car from buildCar does.
    void physicsTick() override { object().getComponent<physics::DriveController>()->move(steering, accel, 0, 0); }
};

// A world with ground, one car and its tyre and impact sounds, ready to drive. The raw pointers
// borrow from the scene and are good only while the Rig's world is.
struct Rig {
    engine::World world;
    engine::AudioClips clips;
    // Declared after world, so it is destroyed before the world it was installed in.
    std::unique_ptr<physics::PhysicsSystem> system;
    engine::SceneObject* car = nullptr;
    physics::RigidBody* body = nullptr;
    Pedals* pedals = nullptr;
    engine::AudioSource *squeal = nullptr, *thump = nullptr;
    physics::TyreSound* tyres = nullptr;
    physics::ImpactSound* impact = nullptr;

    Rig() {
        world.log().setEcho(false);
        clips.add("tyre_squeal", 1.0f);
        clips.add("impact", 0.5f);
        world.provide(clips);
        system = physics::PhysicsSystem::install(world);
        testing_support::buildGround(world, 2000.0f);
        car = &testing_support::buildCar(world, "Car", {0, 0, 0});
        body = car->getComponent<physics::RigidBody>().get();
        pedals = &car->addComponent<Pedals>();
        squeal = &world.createObject("Ruedas", car).addComponent<engine::AudioSource>();
        // The squeal's source holds its own clip, while the thump's source is left without one:
        // ImpactSound names the clip and plays it as a one-shot.
        squeal->clip.name = "tyre_squeal";
        thump = &world.createObject("Golpe", car).addComponent<engine::AudioSource>();
        tyres = &car->addComponent<physics::TyreSound>();
        tyres->source = engine::Handle<engine::AudioSource>(squeal);
        impact = &car->addComponent<physics::ImpactSound>();
        impact->source = engine::Handle<engine::AudioSource>(thump);
        impact->clip.name = "impact";
        seconds(0.5f); // settled on its wheels
    }
    void seconds(float s) {
        // Rounds to the nearest frame: 0.5 s gives 30 frames, and 1/60 s gives 1.5 cut to 1.
        // Without the added half, a product just under 1 would run no frame at all.
        for (int i = 0; i < static_cast<int>(s * 60 + 0.5f); ++i) world.frame(1.0f / 60.0f);
    }
    // Sets only the body's velocity. The wheels keep the spin they had, so a test that listens for
    // slip must let them catch up first.
    void rollAt(float metresPerSecond) { body->setVelocity(car->transform().forward() * metresPerSecond); }
    void wallAhead(float metres) {
        auto& wall = world.createObject("Wall");
        // The gap is measured from nose to wall: 0.5 is half the wall's thickness and 2.1 allows
        // for the car ahead of its origin, so a gap of 8 puts the wall's centre 10.6 ahead. The
        // offset runs along world z, so call this while the car still faces that way.
        wall.transform().setPosition(car->transform().position() + glm::vec3(0, 0.5f, metres + 2.1f + 0.5f));
        wall.addComponent<physics::BoxCollider>().size = {30, 3, 1};
    }
};

} // namespace

TEST(CarSounds, TheTyresSquealInAHardTurnAtSpeedAndNotWhenCruising) {
    Rig r;
    r.rollAt(22);
    // A light throttle keeps the car cruising instead of coasting down.
    r.pedals->accel = 0.3f;
    r.seconds(1.0f); // the wheels spin up to the road speed it was given
    // Checked on each of 90 frames, 1.5 s, so even a chirp of a single frame fails.
    for (int i = 0; i < 90; ++i) {
        r.seconds(1.0f / 60);
        ASSERT_FALSE(r.squeal->isPlaying()) << "cruising straight, frame " << i << ", slip " << r.tyres->slip();
    }
    EXPECT_EQ(r.tyres->currentVolume(), 0.0f);

    // Full lock is added while the light throttle stays on.
    r.pedals->steering = 1.0f;
    bool squealed = false;
    float slip = 0;
    // Ends at the first frame with a squeal, or after a second without one. The highest slip is
    // kept only to explain a failure.
    for (int i = 0; i < 60 && !squealed; ++i) {
        r.seconds(1.0f / 60);
        squealed = r.squeal->isPlaying();
        slip = std::max(slip, r.tyres->slip());
    }
    EXPECT_TRUE(squealed) << "most slip " << slip;
    EXPECT_GT(r.squeal->volume, 0.0f);
    // The component's volume is a ceiling for what it sets on the source.
    EXPECT_LE(r.squeal->volume, r.tyres->volume);

    // Straightened out and slowed to a crawl, the tyres grip again and the squeal stops.
    r.pedals->steering = 0;
    r.pedals->accel = 0;
    // Replaces the whole velocity, so the sideways drift left from the turn goes too.
    r.rollAt(1);
    r.seconds(1.0f);
    EXPECT_FALSE(r.squeal->isPlaying());
}

TEST(CarSounds, AWallStruckAtSpeedThumpsAndATouchAtWalkingPaceDoesNot) {
    struct Case {
        float speed;
        float gap;
        bool thumps;
    };
    // Each gap is short enough to be crossed in the 90 frames below: 1.4 m/s could cover 2.1 m in
    // that time and needs 0.3, and 15 m/s could cover 22.5 m and needs 8.
    for (const Case c : {Case{1.4f, 0.3f, false}, Case{4.0f, 2.0f, true}, Case{15.0f, 8.0f, true}}) {
        SCOPED_TRACE(c.speed);
        // A new rig for each case, so the one-shot count starts from zero.
        Rig r;
        r.wallAhead(c.gap);
        r.rollAt(c.speed);
        float strongest = 0;
        for (int i = 0; i < 90; ++i) {
            r.seconds(1.0f / 60);
            strongest = std::max(strongest, r.impact->lastImpulse());
        }
        // Guards the quiet case: a car that stopped short of the wall would make no thump either,
        // and would pass for the wrong reason.
        EXPECT_GT(strongest, 0.0f) << "the car reached the wall";
        EXPECT_EQ(r.thump->oneShotCount() > 0, c.thumps) << "strongest impulse " << strongest << " N s";
        if (c.thumps) {
            EXPECT_EQ(r.thump->lastOneShot(), "impact");
            // The frames after the strike are counted as well, so a car that stays at the wall or
            // bounces on it must not thump again.
            EXPECT_EQ(r.thump->oneShotCount(), 1u) << "one strike, one thump";
        }
    }
}

TEST(CarSounds, TheEngineLayersCrossFadeWithTheRevs) {
    // The revs at which each layer plays at its recorded pitch, in rising order.
    const std::array<float, 3> at{0.0f, 0.45f, 1.0f};
    struct Case {
        float revs;
        int loudest;
    };
    // The loudest layer is the one whose revs are nearest. The changeovers lie midway, at 0.225
    // and 0.725, so 0.15 still belongs to the first layer and 0.6 to the second; no case sits on a
    // tie.
    for (const Case c : {Case{0.0f, 0}, Case{0.15f, 0}, Case{0.45f, 1}, Case{0.6f, 1}, Case{0.9f, 2}, Case{1.0f, 2}}) {
        const auto mix = physics::EngineSound::layerMix(c.revs, at);
        SCOPED_TRACE(c.revs);
        int loudest = 0;
        float power = 0;
        for (int i = 0; i < 3; ++i) {
            if (mix[i].gain > mix[loudest].gain) loudest = i;
            // Loudness follows the sum of the squared gains, not of the gains: two layers at equal
            // strength are each about 0.707, and 0.5 + 0.5 makes 1.
            power += mix[i].gain * mix[i].gain;
            // However far the revs are from a layer's own, its pitch stays within an octave down
            // and an octave up.
            EXPECT_GE(mix[i].pitch, 0.5f);
            EXPECT_LE(mix[i].pitch, 2.0f);
        }
        EXPECT_EQ(loudest, c.loudest);
        EXPECT_NEAR(power, 1.0f, 1e-4f) << "equal power through the fade";
    }
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(physics::EngineSound::layerMix(at[i], at)[i].pitch, 1.0f) << "as recorded";
    // Below its own revs the middle layer is still bent upwards as the revs rise, so the pitch
    // climbs between recordings and not only at them.
    EXPECT_GT(physics::EngineSound::layerMix(0.3f, at)[1].pitch, physics::EngineSound::layerMix(0.2f, at)[1].pitch);
    // No layer sits between two others: far from its own revs a layer is silent.
    EXPECT_EQ(physics::EngineSound::layerMix(0.9f, at)[0].gain, 0.0f);
    // 0.1 lies between the first two layers, so the third has no part in it.
    EXPECT_EQ(physics::EngineSound::layerMix(0.1f, at)[2].gain, 0.0f);
}

TEST(CarSounds, TheEngineIsLouderUnderThrottleThanCoastingAndRisesThroughItsLayers) {
    Rig r;
    r.clips.add("idle", 2.0f);
    r.clips.add("mid", 2.0f);
    r.clips.add("high", 2.0f);
    engine::AudioSource* layer[3];
    const char* names[3] = {"idle", "mid", "high"};
    // Each name serves both as the object's name and as the clip its source plays.
    for (int i = 0; i < 3; ++i) {
        layer[i] = &r.world.createObject(names[i], r.car).addComponent<engine::AudioSource>();
        layer[i]->clip.name = names[i];
    }
    auto& engine = r.car->addComponent<physics::EngineSound>();
    engine.idle = engine::Handle<engine::AudioSource>(layer[0]);
    engine.mid = engine::Handle<engine::AudioSource>(layer[1]);
    engine.high = engine::Handle<engine::AudioSource>(layer[2]);
    r.seconds(0.5f);
    for (auto* l : layer) EXPECT_TRUE(l->isPlaying());
    const float idling = engine.currentVolume();
    // Compared with the sum of the other two, so idle outweighs them even taken together.
    EXPECT_GT(layer[0]->volume, layer[1]->volume + layer[2]->volume) << "at rest the idle layer carries it";

    r.pedals->accel = 1.0f;
    r.seconds(0.5f);
    const float underThrottle = engine.currentVolume();
    EXPECT_GT(underThrottle, idling * 1.3f);
    float topLayers = 0;
    // Waits for the upper layers to overtake idle as the car gathers speed, for at most 400
    // frames. Starting topLayers at zero lets the loop run at least once while idle is audible.
    for (int i = 0; i < 400 && topLayers <= layer[0]->volume; ++i) {
        r.seconds(1.0f / 60);
        topLayers = layer[1]->volume + layer[2]->volume;
    }
    EXPECT_GT(topLayers, layer[0]->volume) << "revs " << r.car->getComponent<physics::DriveController>()->revs();

    // Off the throttle at the same revs the engine is quieter.
    const float revs = r.car->getComponent<physics::DriveController>()->revs();
    // Taken on the last frame with throttle, so the comparison below starts from the same revs.
    const float driving = engine.currentVolume();
    r.pedals->accel = 0.0f;
    // Long enough for the volume to follow the pedal but short enough that the revs change little;
    // the failure message prints both revs to show it.
    r.seconds(0.4f);
    const float coasting = engine.currentVolume();
    EXPECT_LT(coasting, driving * 0.8f) << "revs " << revs << " then " << r.car->getComponent<physics::DriveController>()->revs();

    // No frame runs between the switch and the checks, so the sources must stop and start within
    // setEnabled itself.
    engine.setEnabled(false);
    for (auto* l : layer) EXPECT_FALSE(l->isPlaying()) << "switched off with the engine sound";
    engine.setEnabled(true);
    for (auto* l : layer) EXPECT_TRUE(l->isPlaying());
}

// Nose against a wall at full throttle the wheels are held, yet the engine revs up as a slipping
// clutch lets it, and sounds harder than at the same revs off the throttle; lifting off, the revs
// fall back.
TEST(CarSounds, HeldByAWallTheEngineRevsUpUnderThrottleAndFallsBackOffIt) {
    Rig r;
    for (const char* name : {"idle", "mid", "high"}) r.clips.add(name, 2.0f);
    engine::AudioSource* layer[3];
    const char* names[3] = {"idle", "mid", "high"};
    for (int i = 0; i < 3; ++i) {
        layer[i] = &r.world.createObject(names[i], r.car).addComponent<engine::AudioSource>();
        layer[i]->clip.name = names[i];
    }
    auto& sound = r.car->addComponent<physics::EngineSound>();
    sound.idle = engine::Handle<engine::AudioSource>(layer[0]);
    sound.mid = engine::Handle<engine::AudioSource>(layer[1]);
    sound.high = engine::Handle<engine::AudioSource>(layer[2]);
    // With no gap the car cannot gather speed, so any rise in revs comes from the clutch and not
    // from the road.
    r.wallAhead(0.0f);
    r.seconds(0.3f);
    const auto* drive = r.car->getComponent<physics::DriveController>().get();
    // Revs near zero here make the rise below the throttle's doing.
    ASSERT_LT(drive->revs(), 0.05f) << "idling";

    r.pedals->accel = 1.0f;
    r.seconds(1.0f);
    EXPECT_LT(r.body->speed(), 1.0f) << "the wall holds the car";
    EXPECT_NEAR(drive->revs(), physics::DriveModel::kClutchSlipRevs, 0.1f) << "the engine runs up on the clutch";
    // How much of the sound is the brightest layer.
    auto bright = [&] { return layer[2]->volume / (layer[0]->volume + layer[1]->volume + layer[2]->volume); };
    // A share and not a volume: the sound as a whole gets quieter off the throttle, and dividing
    // by the total keeps that from counting. Volumes of 0.1, 0.2 and 0.1 give 0.25.
    const float onLoad = bright();

    r.pedals->accel = 0.0f;
    // Only six frames, so that the load has changed while the revs have hardly begun to fall.
    r.seconds(0.1f);
    const float offLoad = bright();
    EXPECT_GT(onLoad, offLoad + 0.1f) << "harder on load than off it at nearly the same revs";
    r.seconds(0.6f);
    EXPECT_LT(drive->revs(), 0.05f) << "off the throttle it falls back to idle";
}
