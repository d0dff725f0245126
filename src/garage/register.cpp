#include "garage/register.h"

#include "garage/CambiarColor.h"
#include "garage/MejorasEnJuego.h"
#include "garage/Mejorando.h"

// The garage's components and the city's car set-up (the car control kind registers itself
// through registerCarKinds).
void registerGarageKinds(engine::ComponentRegistry& registry) {
    registry.add<CambiarColor>();
    registry.add<MejorasEnJuego>();
    registry.add<Mejorando>();
}
