#include "engine/routine_frames.h"

#include <array>
#include <new>
#include <utility>

namespace engine::routine_frames {

namespace {

constexpr std::size_t kStep = 64;      // sizes are kept in classes of this many bytes
constexpr std::size_t kLargest = 4096; // larger frames come and go as they are

// AddressSanitizer watches every frame on its own.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kKeep = false;
#else
constexpr bool kKeep = true;
#endif

struct Free {
    Free* next;
};

// Set once a thread's lists are gone (frames that outlive them, in objects destroyed after the
// thread's own, go straight back to the heap).
thread_local bool listsGone = false;

// One list per thread, so no lock: a frame given back on another thread just joins that one's.
struct Lists {
    std::array<Free*, kLargest / kStep> bySize{};
    ~Lists() {
        for (Free*& head : bySize)
            while (head) ::operator delete(std::exchange(head, head->next));
        listsGone = true;
    }
};

Lists& lists() {
    thread_local Lists l;
    return l;
}

std::size_t sizeClass(std::size_t size) { return (size + kStep - 1) / kStep - 1; }

} // namespace

void* take(std::size_t size) {
    if (!kKeep || listsGone || size == 0 || size > kLargest) return ::operator new(size);
    Free*& head = lists().bySize[sizeClass(size)];
    if (!head) return ::operator new((sizeClass(size) + 1) * kStep);
    return std::exchange(head, head->next);
}

void give(void* frame, std::size_t size) noexcept {
    if (!kKeep || listsGone || size == 0 || size > kLargest) {
        ::operator delete(frame);
        return;
    }
    Free*& head = lists().bySize[sizeClass(size)];
    head = new (frame) Free{head};
}

} // namespace engine::routine_frames
