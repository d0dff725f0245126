#include "hud/ObjectiveArrow.h"

#include <cmath>

float ObjectiveArrow::headingTo(const glm::vec3& offset) { return glm::degrees(std::atan2(offset.x, offset.z)); }

void ObjectiveArrow::tick() {
    if (!arrow) return;
    auto objective = world().findWithTag("ObjetivoMision");
    const glm::vec3 car = transform().position();
    const glm::vec3 offset = objective ? objective->transform().position() - car : glm::vec3(0.0f);
    const bool show = objective && std::hypot(offset.x, offset.z) > hideWithin;
    arrow->setActive(show);
    if (!show) return;
    arrow->transform().setPositionAndRotation(car + glm::vec3(0.0f, height, 0.0f), engine::quatFromEuler({0.0f, headingTo(offset), 0.0f}));
}
