// A small component for scenarios that check the wiring of scene controls: buttons, toggles and
// sliders bound to it count what reached it, and scenarios read the counts with `print field`.
// Known only to runs of a scenario (registerScenarioKinds), never to the game's own registry.
#pragma once
#include <string>

#include "engine/engine.h"

namespace app {

class ScenarioProbe : public engine::Component {
    CITYDRIVE_COMPONENT(ScenarioProbe)
public:
    int calls = 0; // every operation below counts once
    int total = 0; // the sum of the arguments given to Add
    int lastArg = 0;

    void Ping() {
        ++calls;
        log().info("probe: ping");
    }
    void Add(int amount) {
        ++calls;
        log().info("probe: add " + std::to_string(amount));
        total += amount;
        lastArg = amount;
    }
    void Reset() {
        calls = 0;
        total = 0;
        lastArg = 0;
    }

    static void describe(engine::ComponentType<ScenarioProbe>& t) {
        t.field("calls", &ScenarioProbe::calls)
            .field("total", &ScenarioProbe::total)
            .field("lastArg", &ScenarioProbe::lastArg)
            .call("Ping", &ScenarioProbe::Ping)
            .call("Add", &ScenarioProbe::Add)
            .call("Reset", &ScenarioProbe::Reset);
    }
};

// Before a scenario's first scene loads.
inline void registerScenarioKinds(engine::ComponentRegistry& registry) { registry.add<ScenarioProbe>(); }

} // namespace app
