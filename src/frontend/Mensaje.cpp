#include "frontend/Mensaje.h"

// Never reset: a message shown again after hiding itself hides itself on its first tick.
void Mensaje::tick() {
    Tiempo += time().deltaTime();
    if (Tiempo > kDuracion) object().setActive(false);
}
