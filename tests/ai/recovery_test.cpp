// Getting out of trouble: barrier contact and reversing, leaving and re-entering the circuit,
// speed zones, the stay contacts that start a respawn countdown, the countdown and where it puts
// the car, the appearing blink, and the main menu holding respawns off.
#include <gtest/gtest.h>

#include "ai/MaxSpeedLimiter.h"
#include "ai_test_world.h"
#include "render/mesh_renderer.h"

using ai_test::Access;
using ai_test::AiWorld;

namespace {

// A still car (controls off unless asked) on a path of four waypoints, plus tagged volumes to
// touch it with; handlers are called the way the trigger dispatcher calls them.
struct RecoveryWorld {
    AiWorld ai;
    CarPropEngine* car = nullptr;
    engine::SceneObject* path = nullptr;
    // Keyed by name, not by tag: Circuit2 is a second volume that also carries the Circuit tag,
    // for leaving two overlapping circuit volumes.
    std::map<std::string, engine::Collider*> volumes;

    // The physics flag goes to the world and adds a ground to stand on; the drive flag becomes the
    // car's controlsEnabled. With both off, the car stays put and a test decides every contact
    // itself.
    explicit RecoveryWorld(const std::string& scene = "TestTrack", bool drive = false, bool physics = false) : ai(physics) {
        ai.load(scene, [&](engine::World& w) {
            if (physics) ai_support::addBox(w, "Ground", {0, -0.5f, 0}, {400, 1, 400});
            for (const char* tag : {"CircuitBarrier", "Circuit", "Circuit2", "BrakeZone", "Terrain", "Enemy", "Player", "Untagged"}) {
                std::string t = tag;
                // The volumes lie 50 below the track, out of the car's reach even with physics on,
                // so the contacts come from the handlers called below and not from the simulation.
                auto& o = ai_support::addBox(w, t, {0, -50, 0}, {1, 1, 1}, 0, true, t == "Circuit2" ? "Circuit" : t);
                if (t == "BrakeZone") o.addComponent<MaxSpeedLimiter>().maxSpeedLimit = 30;
                volumes[t] = o.getComponent<physics::BoxCollider>().get();
            }
            path = &ai_support::buildPath(w, "Path", {{0, 0, 10}, {10, 0, 20}, {20, 0, 30}, {30, 0, 40}});
            ai_support::AiCarTuning t;
            t.controlsEnabled = drive;
            // The base of the speeds expected in the tests: a third of it is 33.3 and three times
            // it is 300.
            t.maxSpeed = 100;
            car = &ai_support::buildAiCar(w, "IA1", {0, 0, 0}, 0, path, t);
        });
        ai.step();
    }
    // The lookup throws on a name that has no volume, where indexing the map would insert a null
    // collider and dereference it.
    void enter(const std::string& v) { car->triggerEnter(*volumes.at(v)); }
    void exit(const std::string& v) { car->triggerExit(*volumes.at(v)); }
    void stay(const std::string& v) { car->triggerStay(*volumes.at(v)); }
    float drag() const { return car->object().getComponent<physics::RigidBody>()->drag; }
    // Visible and solid are read from different objects: the renderer belongs to the Body child,
    // the box collider to the car itself.
    bool visible() const { return car->object().child("Body")->getComponent<render::MeshRenderer>()->enabled(); }
    bool solid() const { return car->object().getComponent<physics::BoxCollider>()->enabled(); }
};

} // namespace

TEST(AiRecovery, ABarrierContactReversesHalfASecondLaterForTwoPointTwoSeconds) {
    RecoveryWorld r("TestTrack", true);
    r.ai.seconds(2);
    struct Sample {
        double t;
        bool backwards;
        float steerLimit, turnSpeed;
    };
    std::vector<Sample> samples;
    r.enter("CircuitBarrier");
    // Taken right after the contact with no frame between, so sample times count from the contact.
    // The collided flag is already up because the handler sets it before it returns.
    const double t0 = r.ai.world.time().time();
    EXPECT_TRUE(r.car->hasCollided);
    for (int i = 0; i < 60 * 4; ++i) {
        // Ten frames are about 0.17 s, still inside the half second before reversing begins. Had
        // this contact restarted the handling, the start would come late and the contact message
        // would be logged twice.
        if (i == 10) r.enter("CircuitBarrier"); // a second contact while handling the first
        r.ai.game.frames(1);
        samples.push_back({r.ai.world.time().time() - t0, r.car->isDrivingBackwards, r.car->maxSteerAngle, r.car->turnSpeed});
    }
    // -1 stands for not seen yet. The start is the first sample driving backwards, and the end is
    // the first one after it that does not, so the forward samples before the reversal are not
    // taken for its end.
    double began = -1, ended = -1;
    for (const Sample& s : samples) {
        if (s.backwards && began < 0) began = s.t;
        if (!s.backwards && began >= 0 && ended < 0) ended = s.t;
        if (s.backwards) {
            EXPECT_EQ(s.steerLimit, r.car->originalSteerAngle + 20) << "at " << s.t;
            EXPECT_EQ(s.turnSpeed, 7.0f) << "at " << s.t;
        }
    }
    // Samples exist only at frame ends, so each edge is known to about a frame. The duration has
    // two edges and gets the wider tolerance.
    EXPECT_NEAR(began, 0.5, 1.5 / 60) << "reversing begins half a second after the contact";
    EXPECT_NEAR(ended - began, 2.2, 3.0 / 60) << "and lasts 2.2 s of physics time";
    // The reversal is over about 2.7 s after the contact and the loop ran for 4 s, so the widened
    // steering and the turn speed of 7 must have been put back by now.
    EXPECT_FALSE(r.car->hasCollided);
    EXPECT_EQ(r.car->maxSteerAngle, r.car->originalSteerAngle);
    EXPECT_EQ(r.car->turnSpeed, 5.0f);
    EXPECT_EQ(r.ai.logCount("Contra la barrera"), 1) << "the second contact did nothing";
    EXPECT_EQ(r.ai.logCount("Sí, volvemos"), 1);
    EXPECT_NEAR(r.ai.logCount("¿Volvemos?"), 60, 1) << "once a frame for a second";
    EXPECT_EQ(r.ai.logCount("Vamos allá, marcha atrás"), 1) << "once for the whole reversal";
}

TEST(AiRecovery, CircuitAndSpeedZoneContactsSetTheTopSpeedAndDrag) {
    struct Row {
        const char* what;
        std::vector<std::pair<char, std::string>> events; // '+' enter, '-' exit
        float maxSpeed;
        bool out;
        float drag;
    };
    // Leaving divides the current top speed by 3 each time: 100 becomes 33.3, then 11.1 at the
    // second volume. Returning sets three times the original, not the current value, so 30 cut to
    // 10 comes back as 300 and not 30. A zone entered or left while off the circuit changes
    // nothing: 33.3 and 10 stay.
    const std::vector<Row> rows = {
        {"leaving the circuit", {{'-', "Circuit"}}, 100.0f / 3, true, 0.3f},
        {"coming back: three times the original", {{'-', "Circuit"}, {'+', "Circuit"}}, 300, false, 0.1f},
        {"entering a circuit while on it", {{'+', "Circuit"}}, 100, false, 0.1f},
        {"into a speed zone", {{'+', "BrakeZone"}}, 30, false, 0.1f},
        {"through a speed zone", {{'+', "BrakeZone"}, {'-', "BrakeZone"}}, 100, false, 0.1f},
        {"off the circuit inside a zone", {{'+', "BrakeZone"}, {'-', "Circuit"}}, 10, true, 0.3f},
        {"leaving the zone while off", {{'+', "BrakeZone"}, {'-', "Circuit"}, {'-', "BrakeZone"}}, 10, true, 0.3f},
        {"and back on", {{'+', "BrakeZone"}, {'-', "Circuit"}, {'-', "BrakeZone"}, {'+', "Circuit"}}, 300, false, 0.1f},
        {"a zone while off the circuit", {{'-', "Circuit"}, {'+', "BrakeZone"}}, 100.0f / 3, true, 0.3f},
        {"two overlapping circuit volumes left", {{'-', "Circuit"}, {'-', "Circuit2"}}, 100.0f / 9, true, 0.3f},
        {"terrain while on the circuit", {{'+', "Terrain"}, {'-', "Terrain"}}, 100, false, 0.1f},
    };
    for (const Row& row : rows) {
        // The car is built anew for each row, since top speed, drag and the off-circuit flag all
        // carry over from one event to the next.
        RecoveryWorld r;
        for (const auto& [kind, volume] : row.events) kind == '+' ? r.enter(volume) : r.exit(volume);
        EXPECT_NEAR(r.car->maxSpeed, row.maxSpeed, 1e-3f) << row.what;
        EXPECT_EQ(r.car->circuitOut, row.out) << row.what;
        EXPECT_FLOAT_EQ(r.drag(), row.drag) << row.what;
        EXPECT_FALSE(r.car->hasCollided) << row.what;
    }
}

TEST(AiRecovery, ASpeedZoneWithoutItsLimiterIsNamedAndChangesNothing) {
    RecoveryWorld r;
    // Has the zone's tag but no limiter, and is not in the volumes map, so the handler is called
    // directly with its collider.
    auto& bare = ai_support::addBox(r.ai.world, "BareZone", {0, -50, 0}, {1, 1, 1}, 0, true, "BrakeZone");
    r.car->triggerEnter(*bare.getComponent<physics::BoxCollider>());
    EXPECT_EQ(r.car->maxSpeed, 100.0f);
    EXPECT_TRUE(r.ai.world.log().contains("speed zone 'BareZone' has no MaxSpeedLimiter: top speed of 'IA1' left unchanged"));
}

TEST(AiRecovery, ASpeedZoneOfZeroWithholdsTheMotor) {
    RecoveryWorld r;
    r.volumes["BrakeZone"]->object().getComponent<MaxSpeedLimiter>()->maxSpeedLimit = 0;
    r.enter("BrakeZone");
    // The controls are off, so the drive step is run by hand; the torque read next comes from this
    // call.
    Access::Drive(*r.car);
    EXPECT_EQ(r.car->wheelRL->motorTorque, 0.0f);
}

TEST(AiRecovery, StayContactsThatStartARespawnCountdown) {
    struct Row {
        std::string volume;
        bool out;
        bool awaiting;
        std::string scene;
        bool starts;
    };
    // Terrain counts only when the car is off the circuit; Enemy and Player count anywhere. A car
    // already awaiting its respawn starts no second countdown, and in MainMenu none starts at all.
    for (const Row& row : {Row{"Terrain", true, false, "TestTrack", true}, Row{"Terrain", false, false, "TestTrack", false},
                           Row{"Enemy", false, false, "TestTrack", true}, Row{"Player", false, false, "TestTrack", true},
                           Row{"Untagged", true, false, "TestTrack", false}, Row{"Circuit", true, false, "TestTrack", false},
                           Row{"Enemy", false, true, "TestTrack", false}, Row{"Enemy", false, false, "MainMenu", false},
                           Row{"Terrain", true, false, "MainMenu", false}}) {
        RecoveryWorld r(row.scene);
        r.ai.seconds(2);
        r.car->circuitOut = row.out;
        r.car->awaitingRespawn = row.awaiting;
        r.car->respawnTimer = 4;
        r.stay(row.volume);
        // No time passes between setting the timer to 4 and reading it, so a lower value means the
        // countdown took its first bite inside the contact call itself.
        const bool started = r.car->respawnTimer < 4;
        EXPECT_EQ(started, row.starts) << row.volume << " out " << row.out << " in " << row.scene;
        if (started) {
            EXPECT_TRUE(r.car->awaitingRespawn);
        }
    }
}

TEST(AiRecovery, ACountdownPutsASlowCarOnTheWaypointBeforeItsTarget) {
    struct Row {
        int target;
        int placedAt;
    };
    // The car goes to the waypoint one before its target: 2 gives 1, and 0 wraps round to 3, the
    // last of the four.
    for (const Row row : {Row{2, 1}, Row{1, 0}, Row{0, 3}, Row{3, 2}}) {
        RecoveryWorld r;
        r.ai.seconds(2);
        r.car->currentNode = row.target;
        // A yaw of 45 degrees differs from the heading the car was built with, so the rotation
        // check can tell a restored heading from an untouched one.
        r.car->rotacionInicio = engine::quatFromEuler({0, 45, 0});
        r.car->currentSpeed = 5;
        r.car->respawnTimer = 4;
        r.car->awaitingRespawn = false;
        r.stay("Enemy");
        // 3.9 s and then 0.2 s more straddle the 4 s on the timer, so the move is caught between
        // the two checks and neither rests on an exact frame.
        r.ai.seconds(3.9);
        const glm::vec3 waypoint = r.car->nodes[row.placedAt]->transform().position();
        EXPECT_GT(glm::distance(r.car->transform().position(), waypoint), 5.0f) << "still counting";
        r.ai.seconds(0.2);
        EXPECT_LT(glm::distance(r.car->transform().position(), waypoint), 0.3f) << "target " << row.target;
        EXPECT_NEAR(glm::dot(r.car->transform().rotation(), r.car->rotacionInicio), 1.0f, 1e-4f);
        EXPECT_EQ(r.car->currentNode, row.target) << "the target stays";
        EXPECT_EQ(r.car->respawnTimer, 5.0f) << "the blink starts again";
        EXPECT_EQ(r.car->currentSpeed, 30.0f);
        EXPECT_TRUE(r.car->awaitingRespawn);
        // The car was placed about 0.1 s before this, so the wait ends about 1.5 s into the blink,
        // past the 1.3 s or so at which the blink test sees the flag drop.
        r.ai.seconds(1.4);
        EXPECT_FALSE(r.car->awaitingRespawn) << "cleared by the end of the blink";
    }
}

TEST(AiRecovery, ACountdownEndingAtSpeedTenOrAtExactlyZeroMovesNothing) {
    struct Row {
        float speed;
        float timer;
    };
    // Speed 10 is already too fast, since the car must be below it. A timer of exactly 0 moves
    // nothing even at 5 or at a negative speed. In all four rows the timer still goes back to 5.
    for (const Row row : {Row{10, 4}, Row{25, 4}, Row{5, 0}, Row{-3, 0}}) {
        RecoveryWorld r;
        r.ai.seconds(2);
        const glm::vec3 before = r.car->transform().position();
        r.car->currentSpeed = row.speed;
        r.car->respawnTimer = row.timer;
        r.car->awaitingRespawn = false;
        r.stay("Enemy");
        r.ai.seconds(row.timer > 0 ? 4.5 : 0.1);
        EXPECT_LT(glm::distance(r.car->transform().position(), before), 0.01f) << "speed " << row.speed;
        EXPECT_EQ(r.car->respawnTimer, 5.0f);
        EXPECT_TRUE(r.car->awaitingRespawn) << "held off until the watchdog or the hold-off routine clears it";
    }
}

TEST(AiRecovery, TheCountdownRunsOnRealTime) {
    RecoveryWorld r;
    r.ai.seconds(2);
    r.ai.world.time().setTimeScale(0.5f);
    r.car->currentSpeed = 5;
    r.car->respawnTimer = 4;
    r.car->awaitingRespawn = false;
    r.stay("Enemy");
    // At half speed 4.1 s of real time is 2.05 s of game time. A countdown on scaled time would
    // still have about 2 s left, and the timer would not be back at 5.
    r.ai.seconds(4.1);
    EXPECT_EQ(r.car->respawnTimer, 5.0f) << "4 s of real time at half speed";
}

TEST(AiRecovery, TheAppearingBlinkTogglesElevenTimesWhileNonSolidAndWeightless) {
    RecoveryWorld r("TestTrack", false, true);
    r.ai.seconds(2);
    auto rb = r.car->object().getComponent<physics::RigidBody>();
    const double t0 = r.ai.world.time().time();
    // The blink is started directly, without a respawn. Collider and gravity are checked before
    // any frame runs, so they must go off in the call itself, not at the first toggle.
    Access::BeginBlinking(*r.car);
    EXPECT_FALSE(r.solid());
    EXPECT_FALSE(rb->useGravity);
    EXPECT_TRUE(r.car->wheelFL->enabled()) << "the wheels stay in play";
    EXPECT_TRUE(r.car->wheelRR->enabled());
    struct Sample {
        double t;
        bool visible, solid, gravity, awaiting;
    };
    std::vector<Sample> samples;
    // Raised by hand because no countdown ran here; otherwise there would be no flag for the end
    // of the blink to clear.
    r.car->awaitingRespawn = true;
    for (int i = 0; i < 100; ++i) {
        r.ai.game.frames(1);
        samples.push_back({r.ai.world.time().time() - t0, r.visible(), r.solid(), rb->useGravity, r.car->awaitingRespawn});
    }
    // Returns the sample nearest to a time, as frames do not fall exactly on the times asked for.
    auto at = [&](double t) {
        const Sample* best = &samples[0];
        for (const Sample& s : samples)
            if (std::abs(s.t - t) < std::abs(best->t - t)) best = &s;
        return *best;
    };
    // Visibility changes every 0.1 s and is read midway, so a frame of drift cannot flip the
    // answer. At 0.05 s (k = 0) the car shows, at 0.15 s it is hidden, and so on to 1.15 s (k =
    // 11). At 1.25 s it shows again and is solid and heavy once more.
    for (int k = 0; k <= 12; ++k) {
        const Sample s = at(0.05 + 0.1 * k);
        const bool hidden = k >= 1 && k <= 11 && k % 2 == 1;
        EXPECT_EQ(s.visible, !hidden) << "at " << s.t;
        EXPECT_EQ(s.solid, k >= 12) << "at " << s.t;
        EXPECT_EQ(s.gravity, k >= 12) << "at " << s.t;
    }
    EXPECT_TRUE(at(1.25).awaiting);
    EXPECT_FALSE(at(1.35).awaiting) << "ready again a tenth of a second after turning solid";
    for (auto* w : {&r.car->wheelFL, &r.car->wheelFR, &r.car->wheelRL, &r.car->wheelRR}) EXPECT_TRUE((*w)->enabled());
}

TEST(AiRecovery, InTheMainMenuTheCarReversesButNeverRespawnsOrSaves) {
    RecoveryWorld r("MainMenu", true, true);
    r.ai.seconds(12);
    r.car->maxSpeed = 0; // standing still below speed 10 for a long time
    r.car->object().getComponent<physics::RigidBody>()->setVelocity({0, 0, 0});
    r.ai.seconds(1);
    // A value no test step writes, so any save clock that ran would alter it and fail the exact
    // comparison below.
    r.car->savePositionTimer = -1;
    float longestStep = 0;
    glm::vec3 last = r.car->transform().position();
    for (int i = 0; i < 15 * 50; ++i) {
        r.ai.step();
        // A respawn is a jump within one step. The largest single step reveals it even if the car
        // ends up near where it began, which comparing start and end would miss.
        longestStep = std::max(longestStep, glm::distance(r.car->transform().position(), last));
        last = r.car->transform().position();
    }
    EXPECT_LT(r.car->currentSpeed, 10.0f);
    EXPECT_LT(longestStep, 0.5f) << "never put back on a waypoint";
    EXPECT_EQ(r.car->savePositionTimer, -1.0f) << "no save clock";
    r.enter("CircuitBarrier");
    // One second after the contact falls inside the reversal, which runs from about 0.5 to 2.7 s.
    r.ai.seconds(1);
    EXPECT_TRUE(r.car->isDrivingBackwards);
}

TEST(AiRecovery, RealContactsReachTheCar) {
    // A car driving through a barrier volume on real physics: the contact comes from the simulation.
    AiWorld ai;
    CarPropEngine* car = nullptr;
    ai.load("TestTrack", [&](engine::World& w) {
        ai_support::addBox(w, "Ground", {0, -0.5f, 0}, {400, 1, 400});
        ai_support::addBox(w, "Barrier", {0, 0.75f, 20}, {6, 1.5f, 0.5f}, 0, true, "CircuitBarrier");
        auto& path = ai_support::buildPath(w, "Path", ai_test::straightAhead(6));
        ai_support::AiCarTuning t;
        t.sensorLength = 0.1f; // blind, so it drives straight in
        t.radius = 2;
        car = &ai_support::buildAiCar(w, "IA1", {0, 0, 0}, 0, &path, t);
    });
    // Stops at the first contact so that the second added below lands while the car is reversing.
    // Without a contact it gives up after 900 frames, and the count of 0 then fails the test.
    for (int i = 0; i < 60 * 15 && ai.logCount("Contra la barrera") == 0; ++i) ai.game.frames(1);
    EXPECT_EQ(ai.logCount("Contra la barrera"), 1);
    ai.seconds(1);
    EXPECT_TRUE(car->isDrivingBackwards);
}
