// Materials: a base colour, an optional texture, texture offsets by property name and an
// emission colour for markers and lamps. Scenes and components name materials; the library holds them.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include <glm/glm.hpp>

#include "render/string_key.h"

namespace render {

struct Material {
    std::string name;
    glm::vec4 colour{1, 1, 1, 1};
    std::string texture;            // empty: plain colour
    glm::vec4 emission{0, 0, 0, 0}; // light of its own, tinted by the texture's colour where there is one
    std::map<std::string, glm::vec2, std::less<>> textureOffsets; // "_MainTex" → offset
    // The texture keeps its size in metres however the object is scaled: the mesh's texture
    // coordinates, stretched with the object, are divided back by the stretch and then by tile
    // (the metres one repeat covers across and up a face). Zero: the mesh's own coordinates.
    glm::vec2 tile{0, 0};
};

// The named materials of the content, shared by every renderer that shows them.
class MaterialLibrary {
public:
    void add(Material m) {
        auto name = m.name;
        materials_[name] = std::make_shared<const Material>(std::move(m));
    }
    std::shared_ptr<const Material> find(std::string_view name) const {
        auto it = materials_.find(name);
        return it == materials_.end() ? nullptr : it->second;
    }
    bool contains(std::string_view name) const { return materials_.find(name) != materials_.end(); }

private:
    StringMap<std::shared_ptr<const Material>> materials_;
};

} // namespace render
