/*
 * Makes one add call per concrete mission component. ControladorMision has none because it is
 * abstract and comes in through its two derived classes; a new component needs its own line.
 */
#include "missions/register.h"

#include "missions/AbandonarMision.h"
#include "missions/ConseguirMonedas.h"
#include "missions/GuardarMisiones.h"
#include "missions/Mision.h"
#include "missions/Misioness.h"
#include "missions/MonedasGanadas.h"
#include "missions/Objetivos.h"

void registerMissionsKinds(engine::ComponentRegistry& registry) {
    registry.add<GuardarMisiones>();
    registry.add<Mision>();
    registry.add<Misioness>();
    registry.add<Objetivos>();
    registry.add<ConseguirMonedas>();
    registry.add<MonedasGanadas>();
    registry.add<AbandonarMision>();
}
