// Materials: a base colour, an optional texture, texture offsets by property name and an
// emission colour for markers. Scenes and components name materials; the library holds them.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include <glm/glm.hpp>

namespace render {

struct Material {
    std::string name;
    glm::vec4 colour{1, 1, 1, 1};
    std::string texture; // empty: plain colour
    glm::vec4 emission{0, 0, 0, 0};
    std::map<std::string, glm::vec2, std::less<>> textureOffsets; // "_MainTex" → offset
};

// The named materials of the content, shared by every renderer that shows them.
class MaterialLibrary {
public:
    void add(Material m) {
        auto name = m.name;
        materials_[name] = std::make_shared<const Material>(std::move(m));
    }
    std::shared_ptr<const Material> find(std::string_view name) const {
        auto it = materials_.find(std::string(name));
        return it == materials_.end() ? nullptr : it->second;
    }
    bool contains(std::string_view name) const { return materials_.count(std::string(name)) > 0; }

private:
    std::unordered_map<std::string, std::shared_ptr<const Material>> materials_;
};

} // namespace render
