// Small helpers the mission components share for a zone's own marker (mesh renderer), own
// trigger (collider) and the labels they write. Missing parts are skipped.
#pragma once
#include <string>

#include "engine/engine.h"
#include "ui/ui.h"

namespace missions {

void setOwnMarker(engine::SceneObject& zone, bool on);
void setOwnTrigger(engine::SceneObject& zone, bool on);
// The zone marker: every mesh renderer on the zone and its active descendants, then its own.
void setZoneMarker(engine::SceneObject& zone, bool on);
void setText(const engine::Handle<ui::TextLabel>& label, const std::string& text);
void setFontSize(const engine::Handle<ui::TextLabel>& label, int size);
void setActive(const engine::Handle<engine::SceneObject>& object, bool active);

} // namespace missions
