#include "engine/collider.h"

#include "engine/world.h"

namespace engine {

void Collider::changed() {
    ++revision_;
    world().noteEdit();
}

} // namespace engine
