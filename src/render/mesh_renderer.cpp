/*
 * Keeps a renderer's own changes in a per-slot list beside the shared materials. Setters grow that
 * list on demand through instance(), while getters only look and answer the default (no offset, no
 * colour, scale 1) for a slot past its end.
 */
#include "render/mesh_renderer.h"

namespace render {

void MeshRenderer::setMaterial(const engine::MaterialAsset& m) {
    if (materials.empty()) materials.push_back(m);
    else materials[0] = m;
}

MeshRenderer::Instance& MeshRenderer::instance(std::size_t slot) {
    // Setting slot 2 first also creates slots 0 and 1 with defaults. Growing can move the
    // instances, so the returned reference must not be kept across calls.
    if (instances_.size() <= slot) instances_.resize(slot + 1);
    return instances_[slot];
}

void MeshRenderer::setTextureOffset(std::size_t slot, const std::string& property, glm::vec2 offset) {
    instance(slot).offsets[property] = offset;
}

glm::vec2 MeshRenderer::textureOffset(std::size_t slot, const std::string& property) const {
    if (slot >= instances_.size()) return {0, 0};
    auto it = instances_[slot].offsets.find(property);
    return it == instances_[slot].offsets.end() ? glm::vec2(0, 0) : it->second;
}

void MeshRenderer::setColourOverride(std::size_t slot, std::optional<glm::vec4> colour) {
    instance(slot).colour = colour;
}

std::optional<glm::vec4> MeshRenderer::colourOverride(std::size_t slot) const {
    return slot < instances_.size() ? instances_[slot].colour : std::nullopt;
}

void MeshRenderer::setEmissionScale(std::size_t slot, float scale) { instance(slot).emissionScale = scale; }

float MeshRenderer::emissionScale(std::size_t slot) const {
    return slot < instances_.size() ? instances_[slot].emissionScale : 1.0f;
}

} // namespace render
