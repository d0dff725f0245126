/*
 * Invokes each binding in order through the world's registry; one that cannot be called, or a
 * missing registry, logs a warning and the rest still run.
 */
#include "ui/detail/bindings.h"

#include <fmt/format.h>

namespace ui {

void runBindings(engine::World& world, const std::vector<engine::Binding>& bindings) {
    auto* registry = world.findService<engine::ComponentRegistry>();
    for (const engine::Binding& b : bindings) {
        if (!registry || !registry->invoke(b))
            world.log().warning(fmt::format("binding to {}.{} found nothing to call",
                                            b.target.empty() ? std::string("?") : b.target.raw()->name(), b.call));
    }
}

} // namespace ui
