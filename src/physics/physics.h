// The physics layer in one include: Simulation (world, bodies, shapes, wheels, ray casts, trigger
// pairs) and DriveModel (the drive controller's car). Engine-independent; glm values throughout.
#pragma once
#include "physics/body.h"
#include "physics/drive_model.h"
#include "physics/shape.h"
#include "physics/simulation.h"
#include "physics/types.h"
#include "physics/wheel.h"
