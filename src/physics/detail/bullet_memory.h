// Where Bullet's memory comes from. Bullet makes and frees small arrays and objects whenever two
// colliders start or stop touching (a compound's child algorithms, its manifold lists) and when a
// collider is switched or made again (shapes, collision objects, broadphase proxies). Handed
// back blocks are kept by size and handed out again (a size that runs dry gets a slab of them),
// so once the city has run a while the physics allocates nothing from the heap. Fresh blocks come
// from operator new, so the game's heap count sees them. Sanitizer builds leave Bullet on its own allocator.
#pragma once
#include <cstddef>

namespace physics::bullet_memory {

// Routes Bullet's allocations through the kept blocks; done once, before any Bullet object is
// made (the simulation's own file does it as the program starts).
void install();
bool installed();

// The same blocks, for the simulation's own objects that come and go with colliders.
void* take(std::size_t size);
void give(void* block) noexcept;

} // namespace physics::bullet_memory
