/*
 * Fills one component registry by calling each module's registration in turn. Session's
 * constructor runs it before readContent installs the scene loader. A module whose kinds scene
 * files are to name needs its include and its call here.
 */
#include "app/registration.h"

#include "ai/register.h"
#include "frontend/register.h"
#include "car/register.h"
#include "garage/register.h"
#include "hud/register.h"
#include "missions/register.h"
#include "physics/register.h"
#include "platform/crash/crash_reporter.h"
#include "render/register.h"
#include "state/register.h"
#include "ui/register.h"

namespace app {

void registerComponentKinds(engine::ComponentRegistry& registry) {
    ui::registerUiKinds(registry);
    render::registerRenderKinds(registry);
    physics::registerPhysicsKinds(registry);
    platform::registerCrashKinds(registry);
    registerStateKinds(registry);
    registerMissionsKinds(registry);
    registerCarKinds(registry);
    registerGarageKinds(registry);
    registerHudKinds(registry);
    registerFrontendKinds(registry);
    registerAiKinds(registry);
}

} // namespace app
