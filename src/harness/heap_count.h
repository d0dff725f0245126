// A count of the program's own heap allocations (operator new), for the frame benchmark: the
// steady frame should make none. Allocations of C libraries (the GL driver's malloc) are not in it.
// Not counted in sanitizer builds, whose allocator must stay its own.
#pragma once
#include <cstddef>
#include <cstdint>

namespace app {

bool heapCountAvailable();
std::uint64_t heapAllocations();

// Called on every counted allocation while set (a benchmark looking for where a frame allocates);
// it must not allocate itself. Null to stop.
using HeapAllocationWatcher = void (*)(std::size_t size);
void watchHeapAllocations(HeapAllocationWatcher watcher);

} // namespace app
