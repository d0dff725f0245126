// The scene's crash reporter: a component every scene carries that starts the run's crash handler
// (the world's platform::CrashHandler service, which the app provides). Starting it again in the
// next scene changes nothing; it stays armed until the app ends.
#pragma once
#include "engine/reflect.h"

namespace platform {

class CrashReporter : public engine::Component {
    CITYDRIVE_COMPONENT(CrashReporter)
public:
    void wakeUp() override;
    static void describe(engine::ComponentType<CrashReporter>&) {}
};

void registerCrashKinds(engine::ComponentRegistry& registry);

} // namespace platform
