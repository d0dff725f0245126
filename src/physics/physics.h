// The physics layer's one public header: the components a scene puts on objects (rigid bodies,
// colliders, wheels, the drive controller and the cars' sounds: engine, tyres, impacts, traffic),
// the system that steps them, and the engine-independent simulation under them (world, bodies,
// shapes, wheels, ray casts, trigger pairs, the drive model). Bullet stays inside the layer.
#pragma once
#include "physics/body.h"
#include "physics/box_collider.h"
#include "physics/capsule_collider.h"
#include "physics/drive_controller.h"
#include "physics/drive_model.h"
#include "physics/engine_sound.h"
#include "physics/impact_sound.h"
#include "physics/mesh_collider.h"
#include "physics/physics_system.h"
#include "physics/physics_wheel.h"
#include "physics/rigid_body.h"
#include "physics/shape.h"
#include "physics/simulation.h"
#include "physics/sphere_collider.h"
#include "physics/traffic_engine_sound.h"
#include "physics/tyre_sound.h"
#include "physics/types.h"
#include "physics/wheel.h"
