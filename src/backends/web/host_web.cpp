#include "platform/host.h"

#include "backends/web/browser_link_opener.h"

namespace platform {

long currentThreadId() { return 1; } // a page runs the game on one thread

bool threadsAvailable() { return false; } // the page is built without them

std::unique_ptr<LinkOpener> playersBrowser(engine::Log& log) { return std::make_unique<BrowserLinkOpener>(log); }

bool quitEndsTheProgram() { return false; } // a page cannot close its tab

} // namespace platform
