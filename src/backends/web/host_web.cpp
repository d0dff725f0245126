#include "platform/host.h"

#include <emscripten.h>

#include "backends/web/browser_link_opener.h"

namespace platform {

long currentThreadId() { return 1; } // a page runs the game on one thread

bool threadsAvailable() { return false; } // the page is built without them

std::unique_ptr<LinkOpener> playersBrowser(engine::Log& log) { return std::make_unique<BrowserLinkOpener>(log); }

// The package holds only each track's first and last Ogg pages (tools/web_site.py); pre.js fetches
// the whole file when first asked and writes it over them (Module.citydriveStreamReady).
std::function<bool(const std::filesystem::path&)> musicFileGate() {
    return [](const std::filesystem::path& file) {
        const std::string path = file.generic_string();
        return EM_ASM_INT({ return Module.citydriveStreamReady(UTF8ToString($0)) ? 1 : 0; }, path.c_str()) == 1;
    };
}

bool quitEndsTheProgram() { return false; } // a page cannot close its tab

} // namespace platform
