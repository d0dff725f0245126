// Scenario commands that play the ad network's part: how often and how fast ads fill, and
// finishing or closing the ad on screen.
#pragma once
#include "harness/scenario_runner.h"

namespace app {

void addAdsCommands(ScenarioRunner& runner);

} // namespace app
