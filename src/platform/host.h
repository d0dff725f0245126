// What differs between the hosts the game runs on, one file of definitions per host: the desktop's
// (platform/host_desktop.cpp) and a browser page's (backends/web/host_web.cpp).
#pragma once
#include <memory>

#include "engine/log.h"
#include "platform/link_opener.h"

namespace platform {

// The calling thread's id; safe to call from a signal handler.
long currentThreadId();

// Whether the game may start threads of its own (a page built without them may not).
bool threadsAvailable();

// The player's own browser for the links the game opens: the system's on the desktop, a new tab
// beside a page.
std::unique_ptr<LinkOpener> playersBrowser(engine::Log& log);

// What the exit panel's Quit means. On the desktop the program ends (the window closes, exit code
// 0); a page cannot close its tab, so in a browser the game goes back to its title instead.
bool quitEndsTheProgram();

} // namespace platform
