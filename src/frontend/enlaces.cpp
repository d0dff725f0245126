/*
 * Looks both services up on each call, and passes the opener's own answer back.
 */
#include "frontend/enlaces.h"

#include "platform/link_opener.h"

namespace frontend {

bool abrirEnlace(engine::World& world, EnlaceConfigurado cual) {
    const auto* links = world.findService<platform::LinksConfig>();
    auto* opener = world.findService<platform::LinkOpener>();
    if (!links || !opener) {
        world.log().warning("link not opened: this world has no links configuration or link opener");
        return false;
    }
    // cual is a pointer to member, so the caller picks which LinksConfig string is read here.
    return opener->open(links->*cual);
}

} // namespace frontend
