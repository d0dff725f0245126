#include "garage/register.h"

#include "garage/CambiarColor.h"
#include "garage/CarUserControl.h"
#include "garage/MejorasEnJuego.h"
#include "garage/Mejorando.h"

// The garage's components and the city's car set-up.
void registerGarageKinds(engine::ComponentRegistry& registry) {
    registry.add<CarUserControl>();
    registry.add<CambiarColor>();
    registry.add<MejorasEnJuego>();
    registry.add<Mejorando>();
}
