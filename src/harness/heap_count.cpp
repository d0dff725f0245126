/*
 * Replaces the global operator new and delete so that each allocation through them passes one
 * function, which bumps an atomic counter and tells an optional watcher. A compile-time switch
 * removes the replacements under the address and thread sanitizers; the query functions remain,
 * and the count then stays at zero.
 */
#include "harness/heap_count.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define CITYDRIVE_COUNT_HEAP 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define CITYDRIVE_COUNT_HEAP 0
#endif
#endif
#ifndef CITYDRIVE_COUNT_HEAP
// Reached when neither sanitizer test above has set the switch.
#define CITYDRIVE_COUNT_HEAP 1
#endif

namespace app {
namespace {

// The replaced operator new has nowhere else to keep its count.
std::atomic<std::uint64_t> allocations{0};
std::atomic<HeapAllocationWatcher> watcher{nullptr};

} // namespace

bool heapCountAvailable() { return CITYDRIVE_COUNT_HEAP != 0; }
std::uint64_t heapAllocations() { return allocations.load(std::memory_order_relaxed); }
void watchHeapAllocations(HeapAllocationWatcher w) { watcher.store(w); }

#if CITYDRIVE_COUNT_HEAP
// Returns null on failure and leaves it to the callers to throw or pass it on. The plain forms
// give alignment 0, which selects malloc.
void* countedAllocation(std::size_t size, std::size_t alignment) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (HeapAllocationWatcher w = watcher.load(std::memory_order_relaxed)) w(size);
    // malloc(0) may return null, which the throwing forms would take for running out of memory.
    if (size == 0) size = 1;
    // The size is rounded up to a multiple of the alignment, as aligned_alloc expects: 100 bytes
    // at 64 become 128.
    void* p = alignment > alignof(std::max_align_t)
                  ? std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment)
                  : std::malloc(size);
    return p;
}
#endif

} // namespace app

#if CITYDRIVE_COUNT_HEAP
void* operator new(std::size_t size) {
    if (void* p = app::countedAllocation(size, 0)) return p;
    throw std::bad_alloc();
}
// Forwards to the single-object form, which does the counting, so an array counts once.
void* operator new[](std::size_t size) { return ::operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return app::countedAllocation(size, 0); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return app::countedAllocation(size, 0); }
void* operator new(std::size_t size, std::align_val_t a) {
    if (void* p = app::countedAllocation(size, std::size_t(a))) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t a) { return ::operator new(size, a); }
// Memory from malloc and from aligned_alloc is released by free alike, so every delete form can be
// the same.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
#endif
