// What every collider shares, as far as the world's trigger calls are concerned. The physics
// layer derives its box, sphere, capsule, mesh colliders and wheels from it.
#pragma once
#include <cstdint>

#include "engine/component.h"

namespace engine {

class Collider : public Component {
public:
    // A trigger volume reports contacts and pushes nothing.
    bool isTrigger = false;

    // Whether the collider puts a shape into the physics world (a wheel casts its own rays).
    virtual bool hasShape() const { return true; }

    // The object holding the rigid body this collider belongs to, if any.
    virtual SceneObject* bodyObject() const { return nullptr; }

    // Enabled, on an active object, not destroyed: only a live collider touches anything.
    bool live() const { return isActiveAndEnabled(); }
    // Changes whenever the collider stops being live, so a contact that was cut off that way
    // is never taken for one that goes on.
    std::uint32_t contactEpoch() const { return contactEpoch_; }

    // Changes on every switch of the collider on or off and on every edit of its shape, so a
    // simulation mirroring it knows to look again.
    unsigned revision() const { return revision_; }
    void changed();

    // Derived colliders that override these call them too.
    void onActiveChanged(bool active) override {
        if (!active) ++contactEpoch_;
        changed();
    }
    void onEnabledChanged(bool enabled) override {
        if (!enabled) ++contactEpoch_;
        changed();
    }

private:
    std::uint32_t contactEpoch_ = 0;
    unsigned revision_ = 0;
};

} // namespace engine
