// The seam through which a physics simulation plugs into the frame loop: it steps, and it reports
// which colliders overlap afterwards. The world turns that into trigger enter/stay/exit calls.
#pragma once
#include <vector>

namespace engine {

class Collider;

struct ContactPair {
    Collider* a;
    Collider* b;
};

class PhysicsBackend {
public:
    virtual ~PhysicsBackend() = default;
    virtual void step(float dt) = 0;
    // Pairs of live colliders that overlap after the last step, at least one of each pair a
    // trigger; in a deterministic order.
    virtual void overlaps(std::vector<ContactPair>& out) = 0;

    // Around drawing: the backend may show its bodies between the last two steps (alpha 0..1 of
    // the way from the previous step to the last) and must put the true poses back afterwards, so
    // motion looks smooth at any display rate while game code only ever sees stepped poses.
    virtual void beginDraw(float alpha) {}
    virtual void endDraw() {}
};

} // namespace engine
