// Scenario commands and readable things for the front end: pressing an immediate-mode button by
// its caption, the links the game asked to open, and whether it asked to quit.
#pragma once
#include "harness/scenario_runner.h"

namespace app {

void addFrontendCommands(ScenarioRunner& runner);

} // namespace app
