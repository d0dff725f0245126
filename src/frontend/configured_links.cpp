/*
 * Looks up the links and the opener in the world on each call; the member pointer then picks which
 * configured string goes to the opener, whose answer is returned.
 */
#include "frontend/configured_links.h"

#include "platform/link_opener.h"

namespace frontend {

bool openConfiguredLink(engine::World& world, ConfiguredLink which) {
    const auto* links = world.findService<platform::LinksConfig>();
    auto* opener = world.findService<platform::LinkOpener>();
    if (!links || !opener) {
        world.log().warning("link not opened: this world has no links configuration or link opener");
        return false;
    }
    return opener->open(links->*which);
}

} // namespace frontend
