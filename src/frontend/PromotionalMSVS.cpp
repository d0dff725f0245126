/*
 * Draws the button anew on each gui call and does nothing in a world that has no ImmediateGui
 * service.
 */
#include "frontend/PromotionalMSVS.h"

#include "frontend/configured_links.h"
#include "ui/ui.h"

void PromotionalMSVS::gui() {
    auto* imgui = world().findService<ui::ImmediateGui>();
    if (!imgui) return;
    if (imgui->button(20.0f, 20.0f, 400.0f, 50.0f, kTexto))
        frontend::openConfiguredLink(world(), &platform::LinksConfig::promotionalPage);
}
