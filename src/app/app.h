// The game's command line and its headless run loop, as a function tests can call.
//
// Exit codes: 0 done; 1 a scenario step or expectation failed; 2 a bad command line or a malformed
// scenario line; 3 a scene (or the content it needs) was refused; 4 no window can be opened;
// 5 the saved game or the log folder cannot be used.
#pragma once
#include <iosfwd>

namespace app {

enum ExitCode { kExitOk = 0, kExitFailed = 1, kExitUsage = 2, kExitRefused = 3, kExitNoWindow = 4, kExitFiles = 5 };

int runApp(int argc, const char* const* argv, std::istream& in, std::ostream& out, std::ostream& err);

} // namespace app
