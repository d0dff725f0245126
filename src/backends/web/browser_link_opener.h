// The browser's way to open a link: a new tab, through window.open with "noopener" so the page
// it opens cannot reach back into the game's. Only http and https links, as on the desktop.
#pragma once
#include <string>

#include "engine/log.h"
#include "platform/link_opener.h"

namespace platform {

class BrowserLinkOpener : public LinkOpener {
public:
    explicit BrowserLinkOpener(engine::Log& log) : log_(log) {}

    // True once the browser was asked for the tab; whether it blocked the pop-up the page cannot
    // tell (window.open answers null under "noopener" either way).
    bool open(const std::string& url) override;

private:
    engine::Log& log_;
};

} // namespace platform
