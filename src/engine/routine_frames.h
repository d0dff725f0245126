// Memory for the frames of timed routines. A car starts a routine each time it reverses or
// respawns, so the frames of finished routines are kept, by size, for the next ones: once the
// game has run a while, starting a routine allocates nothing.
#pragma once
#include <cstddef>

namespace engine::routine_frames {

void* take(std::size_t size);
void give(void* frame, std::size_t size) noexcept;

} // namespace engine::routine_frames
