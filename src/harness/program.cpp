/*
 * Parses the command line, chooses the hooks for one kind of run (scenario before demo before
 * bench) and hands options and hooks to runGame. The hooks are lambdas in RunExtras that run after
 * the function that built them has returned, so they hold copies or shared state; the output
 * stream is held by reference and must outlive them.
 */
#include "harness/program.h"

#include <fstream>
#include <memory>

#include "app/app.h"
#include "app/session.h"
#include "harness/ads_commands.h"
#include "harness/autopilot.h"
#include "harness/demo_player.h"
#include "harness/frame_bench.h"
#include "harness/frontend_commands.h"
#include "harness/play_probe.h"
#include "harness/scenario_probe.h"
#include "harness/scenario_runner.h"

namespace app {

namespace {

int runScenario(Session& session, const std::string& file, std::istream& in, std::ostream& out, std::ostream& err) {
    ScenarioRunner runner(session, out);
    addAdsCommands(runner);
    addAutopilotCommands(runner);
    addFrontendCommands(runner);
    if (file == "-") return runner.run(in);
    std::ifstream script(file);
    if (!script) {
        err << "citydrive: cannot read the scenario " << file << '\n';
        return kExitUsage;
    }
    return runner.run(script);
}

int runHeadlessBench(Session& session, int frames, std::ostream& out) {
    FrameBench bench(session.world());
    bench.wrapDrawHook({});
    for (int i = 0; i < frames; ++i) {
        bench.beginFrame();
        session.frame();
        bench.endFrame();
    }
    bench.report(out, "headless");
    return kExitOk;
}

RunExtras scenarioExtras(const std::string& file) {
    RunExtras extras;
    extras.prepare = [](Session& session) { registerScenarioKinds(session.registry()); };
    // The file name is copied into the hook because runProgram moves the options, which own the
    // original, into runGame.
    extras.runHeadless = [file](Session& session, std::istream& in, std::ostream& out, std::ostream& err) {
        return runScenario(session, file, in, out, err);
    };
    return extras;
}

// The demo outlives this call: in a browser the frames go on after main returns.
RunExtras demoExtras(std::ostream& out) {
    // The hooks share the outer pointer; the inner one stays empty until prepare has a session to
    // build the player from. beforeFrame and finish dereference it unchecked, so prepare must run
    // first.
    auto demo = std::make_shared<std::unique_ptr<DemoPlayer>>();
    RunExtras extras;
    extras.prepare = [demo, &out](Session& session) {
        *demo = std::make_unique<DemoPlayer>(session.world(), session.contentDir() / "scenes", session.ads(), out);
    };
    extras.beforeFrame = [demo](float dt) { (*demo)->beforeFrame(dt); };
    extras.finish = [demo](std::ostream& to) {
        to << "demo: " << (*demo)->missionsCompleted() << " missions completed, " << (*demo)->missionsFailed()
           << " failed\n";
    };
    return extras;
}

RunExtras benchExtras(const Options& o) {
    RunExtras extras;
    if (o.headless) {
        // Reading the optional needs no test here, since extrasFor comes this way only when it
        // holds a value.
        extras.runHeadless = [frames = *o.benchFrames](Session& session, std::istream&, std::ostream& out,
                                                       std::ostream&) {
            return runHeadlessBench(session, frames, out);
        };
    } else {
        extras.frameMeter = [](engine::World& world) { return std::make_unique<FrameBench>(world); };
    }
    return extras;
}

RunExtras extrasFor(const Options& o, std::ostream& out) {
    RunExtras extras;
    if (o.scenario) extras = scenarioExtras(*o.scenario);
    else if (o.demo) extras = demoExtras(out);
    else if (o.benchFrames) extras = benchExtras(o);
    // Set after the choice above, because each branch replaces extras whole and would wipe it.
    extras.describePlay = [](const engine::World& world) { return describePlay(world); };
    return extras;
}

} // namespace

int runProgram(int argc, const char* const* argv, std::istream& in, std::ostream& out, std::ostream& err) {
    Options o;
    if (auto done = parseOptions(argc, argv, o, out, err)) return *done;
    // Built before the options are moved away on the next line.
    RunExtras extras = extrasFor(o, out);
    return runGame(std::move(o), std::move(extras), in, out, err);
}

} // namespace app
