/*
 * Adds the wallet component to the registry it is given.
 */
#include "state/register.h"

#include "state/DineroActual.h"

void registerStateKinds(engine::ComponentRegistry& registry) { registry.add<DineroActual>(); }
