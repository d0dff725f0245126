// What the page's tests read of the game, as JSON: the active scene, every shown UI element with
// its rectangle in canvas pixels, its text and whether it is a button (the immediate-mode buttons
// too, named by their caption), the touch pads when shown and the axes they give now, the
// full-screen test ad when one is shown, and what the test harness adds of the play (harness/play_probe.h: the
// player's car, the missions). Read-only. The page reaches it through Module.citydriveScreen()
// (pre.js); the game never reads it.
#pragma once
#include <string>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "engine/engine.h"

namespace platform {

class GameWindow;

// `play` is what the game's own layers add (harness/play_probe.h: the car, the missions), merged in.
std::string describeScreen(engine::World& world, const GameWindow& window, nlohmann::json play = {});

} // namespace platform
