// Opening a web link in the system's browser. Only http and https links are ever opened; the
// headless build records them instead, so scenarios can read which link the game asked for.
#pragma once
#include <string>
#include <string_view>

namespace platform {

// An absolute http or https link with a host and no spaces, control or non-ASCII characters.
bool isWebLink(std::string_view url);

class LinkOpener {
public:
    virtual ~LinkOpener() = default;
    // False, opening nothing, when the link is refused or the opener could not be started.
    virtual bool open(const std::string& url) = 0;
};

} // namespace platform
