/*
 * Places the arrow above the car each tick and turns it toward the objective, or hides it.
 * Headings are degrees about the up axis, with +z as 0 and +x as 90.
 */
#include "hud/ObjectiveArrow.h"

#include <cmath>

float ObjectiveArrow::headingTo(const glm::vec3& offset) { return glm::degrees(std::atan2(offset.x, offset.z)); }

glm::quat ObjectiveArrow::pose(float carHeading, float objectiveHeading) const {
    const glm::vec3 up{0, 1, 0}, right{1, 0, 0};
    // The rightmost turn acts first: bearing within the plate, then the tip, then the car's
    // heading. With car 90, objective 120 and no tilt, 30 then 90 gives 120.
    return glm::angleAxis(glm::radians(carHeading), up) * glm::angleAxis(glm::radians(-tilt), right) *
           glm::angleAxis(glm::radians(objectiveHeading - carHeading), up);
}

void ObjectiveArrow::tick() {
    if (!arrow) return;
    auto objective = world().findWithTag("ObjetivoMision");
    const glm::vec3 car = transform().position();
    const glm::vec3 offset = objective ? objective->transform().position() - car : glm::vec3(0.0f);
    // Height is ignored, and a distance of exactly hideWithin still hides the arrow.
    const bool show = objective && std::hypot(offset.x, offset.z) > hideWithin;
    arrow->setActive(show);
    if (!show) return;
    const float carHeading = headingTo(transform().forward());
    arrow->transform().setPositionAndRotation(car + glm::vec3(0.0f, height, 0.0f), pose(carHeading, headingTo(offset)));
}
