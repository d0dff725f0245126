// A count of the program's own heap allocations (operator new), for the frame benchmark: the
// steady frame should make none. Allocations of C libraries (the GL driver's malloc) are not in it.
// Not counted in sanitizer builds, whose allocator must stay its own.
#pragma once
#include <cstdint>

namespace app {

bool heapCountAvailable();
std::uint64_t heapAllocations();

} // namespace app
