/*
 * Copies the world pose of each physics wheel onto its visible wheel; an incomplete pair is
 * skipped without stopping the others.
 */
#include "ai/WheelMeshes.h"

void WheelMeshes::tick() {
    for (const WheelInstance& w : _vehicleWheels) {
        if (!w.complete()) continue;
        glm::vec3 position;
        glm::quat rotation;
        w._wheelCollider->getWorldPose(position, rotation);
        engine::Transform& mesh = w._wheelMesh->transform();
        mesh.setPosition(position);
        mesh.setRotation(rotation);
    }
}
