// The in-memory preference store.
#include "platform/memory_store.h"

namespace platform {

void MemoryStore::flush() {
    values_.markSaved();
    ++flushCount_;
}

void MemoryStore::endFrame() { values_.markSaved(); }

} // namespace platform
