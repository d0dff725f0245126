/*
 * Each tick copies the tagged player's x and z and takes yaw alone from its forward vector,
 * ignoring pitch.
 */
#include "hud/MapMarker.h"

#include <cmath>

void MapMarker::tick() {
    if (!car_) car_ = world().findWithTag("Player");
    if (!car_) return;
    const glm::vec3 at = car_->transform().position();
    const glm::vec3 ahead = car_->transform().forward();
    const float heading = std::atan2(ahead.x, ahead.z);
    transform().setPositionAndRotation({at.x, height, at.z}, glm::angleAxis(heading, glm::vec3(0, 1, 0)));
}
