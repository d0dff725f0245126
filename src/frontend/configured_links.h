// Opening one of the configured links (store page, promotional page) through the world's link
// opener. A world without the links or the opener logs why nothing opened and goes on.
#pragma once
#include <string>

#include "engine/world.h"
#include "platform/links_config.h"

namespace frontend {

using ConfiguredLink = std::string platform::LinksConfig::*;

// True when the opener accepted the link.
bool openConfiguredLink(engine::World& world, ConfiguredLink which);

} // namespace frontend
