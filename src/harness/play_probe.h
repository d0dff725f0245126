// For the browser's tests (backends/web/screen_probe.h), the play as the page may read it: the
// player's car (position and heading on the ground, speed along its nose in m/s), the mission zones
// shown (number, place, accepted) and the objectives switched on. Read-only; the game never reads it.
#pragma once
#include <nlohmann/json.hpp>

#include "engine/engine.h"

namespace app {

nlohmann::json describePlay(const engine::World& world);

} // namespace app
