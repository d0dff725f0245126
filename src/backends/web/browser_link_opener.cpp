#include "backends/web/browser_link_opener.h"

#include <emscripten.h>
#include <fmt/format.h>

// The link is handed to window.open as a string, the page's one way to reach another site.
EM_JS(void, citydrive_open_in_new_tab, (const char* url), { window.open(UTF8ToString(url), "_blank", "noopener"); });

namespace platform {

bool BrowserLinkOpener::open(const std::string& url) {
    if (!isWebLink(url)) {
        log_.warning(fmt::format("link not opened: '{}' is not an http or https link", url));
        return false;
    }
    citydrive_open_in_new_tab(url.c_str());
    log_.info(fmt::format("link opened in a new tab: {}", url));
    return true;
}

} // namespace platform
