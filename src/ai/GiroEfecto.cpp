#include "ai/GiroEfecto.h"

void GiroEfecto::physicsTick() {
    // The rate is formed in integers first, as the scene's whole-number setting intends.
    const float degreesPerSecond = static_cast<float>(masRotacion * 50);
    transform().rotate({0.0f, time().deltaTime() * degreesPerSecond, 0.0f});
}
