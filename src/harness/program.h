// The citydrive program: the game's command line and run (src/app) with what the test harness adds
// to it: --scenario, --demo, --bench-frames and the page's play probe.
#pragma once
#include <iosfwd>

#include "app/app.h"

namespace app {

int runProgram(int argc, const char* const* argv, std::istream& in, std::ostream& out, std::ostream& err);

} // namespace app
