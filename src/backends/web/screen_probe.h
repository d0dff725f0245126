// What the page's tests read of the game: the active scene, every shown UI element with its
// rectangle in canvas pixels, its text and whether it is a button, and the touch pads when shown,
// as JSON. The page reaches it through Module.citydriveScreen() (pre.js); the game never reads it.
#pragma once
#include <string>

#include <glm/glm.hpp>

#include "engine/engine.h"

namespace platform {

class GameWindow;

std::string describeScreen(engine::World& world, const GameWindow& window);

} // namespace platform
