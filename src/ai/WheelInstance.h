// One pair of a vehicle's wheels: the physics wheel whose pose is copied and the visible wheel
// object that takes it. A plain record; scenes write it as
// {"_wheelCollider": {"ref": "Car/WheelFL"}, "_wheelMesh": {"ref": "Car/MeshFL"}}.
#pragma once
#include "engine/engine.h"
#include "physics/physics.h"

class WheelInstance {
public:
    engine::Handle<physics::PhysicsWheel> _wheelCollider;
    engine::Handle<engine::SceneObject> _wheelMesh;

    // Both references set and both targets still there.
    bool complete() const { return static_cast<bool>(_wheelCollider) && static_cast<bool>(_wheelMesh); }
};

template <>
struct engine::FieldCodec<WheelInstance> {
    static constexpr const char* kName = "wheel instance";
    static void read(const Json& j, WheelInstance& v, FieldContext& c);
    static Json write(const WheelInstance& v);
};
