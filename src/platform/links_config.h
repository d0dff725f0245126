// The two links the game opens in the browser (content/config/links.json): the game's store page,
// offered after a good rating, and the page behind the promotional button.
#pragma once
#include <string>

namespace platform {

struct LinksConfig {
    std::string storePage;
    std::string promotionalPage;
};

// Both throw engine::EngineError naming the source and the JSON path of the bad value, e.g.
// "content/config/links.json: /store_page: expected an http or https link".
LinksConfig loadLinksConfig(const std::string& path);
LinksConfig parseLinksConfig(const std::string& text, const std::string& sourceName);

} // namespace platform
