// Scenario scripts with arbitrary text, run by the real runner (with the ads commands) on the real
// content. A script passes, fails, or is refused with a message; a crash, a hang or an exception
// escaping the runner is a finding. Steps that would only make a run long or touch files outside the
// scratch folder are left out: frames and seconds past a bound, "store file".
#include <charconv>
#include <cstdint>
#include <sstream>
#include <string>

#include "harness/ads_commands.h"
#include "harness/scenario_runner.h"
#include "app/session.h"
#include "fuzz_support.h"
#include "harness/scenario_probe.h"

namespace {

bool tooLong(const app::Words& w) {
    if (w.size() < 2 || (w[0] != "frames" && w[0] != "seconds")) return false;
    double n = 0;
    auto [p, ec] = std::from_chars(w[1].data(), w[1].data() + w[1].size(), n);
    return ec == std::errc() && n > (w[0] == "frames" ? 600 : 10);
}

bool touchesFiles(const app::Words& w) { return !w.empty() && w[0] == "store" && w.size() > 1 && w[1] != "memory"; }

// The script without the steps above; a line the splitter refuses stays for the runner to refuse.
std::string bounded(const std::string& script) {
    std::istringstream in(script);
    std::string line, kept;
    while (std::getline(in, line)) {
        try {
            const app::Words w = app::splitScenarioLine(line);
            if (tooLong(w) || touchesFiles(w)) continue;
        } catch (const app::ScenarioMalformed&) {
        }
        kept += line + "\n";
    }
    return kept;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string script = bounded(std::string(reinterpret_cast<const char*>(data), size));
    app::Session session(CITYDRIVE_SOURCE_DIR "/content");
    app::registerScenarioKinds(session.registry());
    session.world().log().setEcho(false);
    session.readContent();
    std::ostringstream out;
    app::ScenarioRunner runner(session, out);
    app::addAdsCommands(runner);
    std::istringstream in(script);
    const int code = runner.run(in);
    if (code < 0 || code > 3) fuzzing::finding("the runner ended with an exit code it does not document");
    return 0;
}
