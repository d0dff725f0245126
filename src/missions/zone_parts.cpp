/*
 * Checks each handle or component lookup before using it, so callers can pass unset fields. The
 * two "own" helpers touch just the given object, while setZoneMarker also reaches its children.
 */
#include "missions/zone_parts.h"

#include <vector>

#include "render/render.h"

namespace missions {

void setOwnMarker(engine::SceneObject& zone, bool on) {
    if (auto r = zone.getComponent<render::MeshRenderer>()) r->setEnabled(on);
}

void setOwnTrigger(engine::SceneObject& zone, bool on) {
    if (auto c = zone.getComponent<engine::Collider>()) c->setEnabled(on);
}

void setZoneMarker(engine::SceneObject& zone, bool on) {
    std::vector<engine::Handle<render::MeshRenderer>> renderers;
    zone.getComponentsInChildren<render::MeshRenderer>(renderers);
    for (auto& r : renderers)
        if (r) r->setEnabled(on);
    // Repeats the same value if the search above already covered this renderer, so the outcome
    // does not depend on the order.
    setOwnMarker(zone, on);
}

void setText(const engine::Handle<ui::TextLabel>& label, const std::string& text) {
    if (label) label->text = text;
}

void setFontSize(const engine::Handle<ui::TextLabel>& label, int size) {
    if (label) label->fontSize = size;
}

void setActive(const engine::Handle<engine::SceneObject>& object, bool active) {
    if (object) object->setActive(active);
}

} // namespace missions
