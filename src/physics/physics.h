// The physics layer's one public header: the components a scene puts on objects (rigid bodies,
// colliders, wheels, the drive controller and the cars' sounds: engine, tyres, impacts, traffic)
// and the system that steps them. The engine-independent simulation under them (world, bodies,
// shapes, wheels, ray casts, trigger pairs, the drive model) and Bullet stay inside the layer,
// in physics/detail/.
#pragma once
#include "physics/box_collider.h"
#include "physics/capsule_collider.h"
#include "physics/drive_controller.h"
#include "physics/engine_sound.h"
#include "physics/impact_sound.h"
#include "physics/mesh_collider.h"
#include "physics/physics_system.h"
#include "physics/physics_wheel.h"
#include "physics/rigid_body.h"
#include "physics/sphere_collider.h"
#include "physics/traffic_engine_sound.h"
#include "physics/tyre_sound.h"
