#include "physics/detail/bullet_memory.h"

#include <LinearMath/btAlignedAllocator.h>
#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <utility>

namespace physics::bullet_memory {

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kKeep = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kKeep = false;
#else
constexpr bool kKeep = true;
#endif
#else
constexpr bool kKeep = true;
#endif

// Blocks are kept in power-of-two classes from 16 bytes to 1 MiB; larger ones come and go.
constexpr std::size_t kSmallest = 16;
constexpr std::size_t kClasses = 17;
constexpr std::size_t kLargeClass = kClasses;
constexpr std::uint32_t kMark = 0xB17B10C5u;
constexpr std::size_t kSlabBytes = 64 * 1024;

// Every block starts with this, so that a block handed back tells its class without a size.
struct alignas(16) Header {
    std::uint32_t mark;
    std::uint32_t sizeClass;
};

struct Free {
    Free* next;
};

// The one place Bullet's allocator hook can reach: the hook is a plain function, shared by every
// simulation in the process, on any thread.
struct Kept {
    std::mutex mutex;
    std::array<Free*, kClasses> bySize{};
};
constinit Kept kept;
constinit bool routed = false;

std::size_t classOf(std::size_t size) {
    const std::size_t rounded = std::bit_ceil(std::max(size, kSmallest));
    const std::size_t index = static_cast<std::size_t>(std::countr_zero(rounded) - std::countr_zero(kSmallest));
    return index < kClasses ? index : kLargeClass;
}

void* fresh(std::size_t size, std::uint32_t sizeClass) {
    auto* header = static_cast<Header*>(::operator new(sizeof(Header) + size));
    header->mark = kMark;
    header->sizeClass = sizeClass;
    return header + 1;
}

Header* mark(std::byte* at, std::size_t sizeClass) {
    auto* header = reinterpret_cast<Header*>(at);
    header->mark = kMark;
    header->sizeClass = static_cast<std::uint32_t>(sizeClass);
    return header;
}

// A class that runs dry gets a whole slab of blocks at once, so that each new high of touching
// cars does not cost an allocation of its own. Called with the lists locked.
void* carve(std::size_t sizeClass) {
    const std::size_t stride = sizeof(Header) + (kSmallest << sizeClass);
    const std::size_t count = std::max<std::size_t>(1, kSlabBytes / stride);
    auto* slab = static_cast<std::byte*>(::operator new(stride* count));
    for (std::size_t i = count - 1; i > 0; --i) {
        auto* block = reinterpret_cast<Free*>(mark(slab + i * stride, sizeClass) + 1);
        block->next = std::exchange(kept.bySize[sizeClass], block);
    }
    return mark(slab, sizeClass) + 1;
}

void* takeFromBullet(std::size_t size) { return take(size); }

} // namespace

void* take(std::size_t size) {
    if (!kKeep) return ::operator new(size);
    const std::size_t c = classOf(size);
    if (c == kLargeClass) return fresh(size, static_cast<std::uint32_t>(c));
    std::lock_guard lock(kept.mutex);
    if (Free* block = kept.bySize[c]) {
        kept.bySize[c] = block->next;
        return block;
    }
    return carve(c);
}

void give(void* block) noexcept {
    if (!block) return;
    if (!kKeep) return ::operator delete(block);
    Header* header = static_cast<Header*>(block) - 1;
    if (header->mark != kMark) return std::free(block); // Bullet's own, from before the hook
    if (header->sizeClass >= kClasses) return ::operator delete(header);
    std::lock_guard lock(kept.mutex);
    Free* f = static_cast<Free*>(block);
    f->next = std::exchange(kept.bySize[header->sizeClass], f);
}

void install() {
    if (!kKeep || routed) return;
    btAlignedAllocSetCustom(takeFromBullet, give);
    routed = true;
}

bool installed() { return routed; }

} // namespace physics::bullet_memory
