/*
 * Applies the three angles once per physics step, leaving the transform untouched when all are
 * zero.
 */
#include "ai/GeneralRotation.h"

void GeneralRotation::physicsTick() {
    if (rotationSpeedX == 0.0f && rotationSpeedY == 0.0f && rotationSpeedZ == 0.0f) return;
    transform().rotate({rotationSpeedX, rotationSpeedY, rotationSpeedZ});
}
