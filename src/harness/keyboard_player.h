// A test player who drives with the keyboard the way a person does: it sees only what the screen
// shows (the car on the minimap and its heading, the speed readout, the route on the minimap or,
// without one, the streets on it and the direction of the target, the zone's Accept button), it
// acts on what it saw a quarter of a second ago, and it holds keys, which reach the car through
// the same key ramp as the window's. It plays mission 0 of the city from a fresh start: to the
// zone, a stop inside it, Accept, and on to the objective against the clock.
//
// It comes in two kinds, to weigh the keyboard controls and the route guide against the game
// without them: `Guided` reads the route guide and drives the keys as they are now; `Unguided`
// reads the map's streets and the target's direction only, and drives the keys the way they were
// (a quicker ramp, and full lock from a key at any speed).
#pragma once
#include <cstdint>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>

#include <glm/glm.hpp>

#include "harness/autopilot.h"
#include "navigation/road_graph.h"

namespace app {

// The keys a player holds this frame.
struct HeldKeys {
    bool left = false, right = false, forward = false, backward = false;
};

// What the player can see, at one moment.
struct Sight {
    float time = 0;
    glm::vec2 position{0}; // the car's place on the minimap (x, z)
    glm::vec2 forward{0, 1};
    float speed = 0;         // m/s, from the readout
    navigation::Route route; // the way it means to go
    float clearAhead = 1e9f; // metres of road before the next car or wall in front
};

// The hands and eyes: keys from what was seen a reaction time ago. Steering holds a key while the
// car turns less sharply than the way ahead needs, and lets go once it turns enough; the pedals
// hold the speed the route allows, braking for corners and the stop.
class KeyboardDriver {
public:
    explicit KeyboardDriver(float reactionSeconds, std::uint32_t seed);

    void see(const Sight& now);
    // The keys for this frame; none until the first sight is a reaction time old.
    HeldKeys keys();
    // Hold the brake until the car stands (a zone is reached by stopping in it).
    void stopHere(bool stop) { stopping_ = stop; }
    bool stopped() const;

private:
    const Sight* seen() const;
    void steer(const Sight& s, HeldKeys& k);
    void pedals(const Sight& s, HeldKeys& k);
    void watchForStuck(const Sight& s, HeldKeys& k);

    float reaction_;
    float pace_ = 1; // of the speed the route allows
    std::deque<Sight> sights_;
    RouteFollower follower_;
    bool stopping_ = false;
    float stuck_ = 0, backingOff_ = 0, lastHeading_ = 0, lastTime_ = -1, yawRate_ = 0, dt_ = 0, lastNeeded_ = 0;
    bool backOffLeft_ = false;
};

struct KeyboardTrial {
    enum class Kind { Guided, Unguided };
    Kind kind = Kind::Guided;
    std::uint32_t seed = 1;
    float reactionSeconds = 0.25f;
    float giveUpAfter = 150.0f; // seconds of game time for the whole mission, zone included
};

struct KeyboardTrialResult {
    bool won = false;
    float secondsLeft = 0;   // on the mission's clock when it was won
    float secondsToZone = 0; // from the start to pressing Accept
    std::string outcome;     // what happened, in a few words
};

// Plays mission 0 in a fresh game read from `contentDir`.
KeyboardTrialResult playMissionZeroWithKeys(const std::filesystem::path& contentDir, const KeyboardTrial& trial);

// The way a player without the route takes: at each junction the street that heads most nearly
// toward the target, never straight back, until the target's street. Empty when there is no
// street.
navigation::Route greedyRoute(const navigation::RoadGraph& streets, glm::vec2 from, glm::vec2 heading,
                              glm::vec2 target);

} // namespace app
