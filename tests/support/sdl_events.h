// Input for the window tests: SDL events pushed into the queue the game window reads, as a
// keyboard would put them there.
#pragma once
#include <SDL2/SDL.h>

namespace testing_support {

inline void pushKey(SDL_Keycode key, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = key;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&e);
}

} // namespace testing_support
