/*
 * Arms the world's CrashHandler service when the component wakes; without that service, or when
 * arming fails, it logs a warning and the scene carries on.
 */
#include "platform/crash/crash_reporter.h"

#include "engine/world.h"
#include "platform/crash/crash_handler.h"

namespace platform {

void CrashReporter::wakeUp() {
    CrashHandler* handler = world().findService<CrashHandler>();
    if (!handler) {
        log().warning("CrashReporter: this run keeps no crash reports");
        return;
    }
    if (handler->armed()) return;
    std::string problem;
    if (!handler->arm(&problem)) log().warning(problem);
}

void registerCrashKinds(engine::ComponentRegistry& registry) { registry.add<CrashReporter>(); }

} // namespace platform
