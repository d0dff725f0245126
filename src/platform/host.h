// What differs between the hosts the game runs on, one file of definitions per host: the desktop's
// (platform/host_desktop.cpp) and a browser page's (backends/web/host_web.cpp).
#pragma once
#include <filesystem>
#include <functional>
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

// Whether a long track's whole file is there to be played, asked before it streams (asking may start
// its fetch): none on the desktop, where every file is; a page leaves the music out of its first
// download and fetches a track the first time it plays.
std::function<bool(const std::filesystem::path& file)> musicFileGate();

// What the exit panel's Quit means. On the desktop the program ends (the window closes, exit code
// 0); a page cannot close its tab, so in a browser the game goes back to its title instead.
bool quitEndsTheProgram();

} // namespace platform
