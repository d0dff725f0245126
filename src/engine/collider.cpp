/*
 * Counts a collider's edit and tells the world, naming the object if shaped.
 */
#include "engine/collider.h"

#include "engine/world.h"

namespace engine {

void Collider::changed() {
    ++revision_;
    world().noteEdit();
    if (hasShape()) world().noteColliderEdit(object());
}

} // namespace engine
