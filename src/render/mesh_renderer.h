// Draws a mesh with one material per slot. The slots name shared materials; a renderer's own
// changes to a slot (texture offsets, colour, how strongly it glows) live on the renderer, like a
// material instance.
#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace render {

class MeshRenderer : public engine::Component {
    CITYDRIVE_COMPONENT(MeshRenderer)
public:
    // A primitive ("box", "plane", "cylinder", "sphere", "capsule") or a model file.
    engine::MeshAsset mesh;
    std::vector<engine::MaterialAsset> materials;

    // The first slot, as a plain renderer has one.
    engine::MaterialAsset material() const { return materials.empty() ? engine::MaterialAsset{} : materials[0]; }
    void setMaterial(const engine::MaterialAsset& m);
    void setMaterials(std::vector<engine::MaterialAsset> m) { materials = std::move(m); }

    // This renderer's own instance of a slot's material.
    void setTextureOffset(std::size_t slot, const std::string& property, glm::vec2 offset);
    glm::vec2 textureOffset(std::size_t slot, const std::string& property) const;
    void setColourOverride(std::size_t slot, std::optional<glm::vec4> colour);
    std::optional<glm::vec4> colourOverride(std::size_t slot) const;
    // The slot's material emission times this (1 unless set): a car's lamps off, lit or bright.
    void setEmissionScale(std::size_t slot, float scale);
    float emissionScale(std::size_t slot) const;

    static void describe(engine::ComponentType<MeshRenderer>& t) {
        t.field("mesh", &MeshRenderer::mesh).field("materials", &MeshRenderer::materials);
    }

private:
    struct Instance {
        std::map<std::string, glm::vec2, std::less<>> offsets;
        std::optional<glm::vec4> colour;
        float emissionScale = 1.0f;
    };
    std::vector<Instance> instances_;
    Instance& instance(std::size_t slot);
};

} // namespace render
