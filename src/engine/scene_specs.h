// The first pass over a scene: its file and the prefabs it places become specs (prefabs merged
// with their overrides), with every check that needs no objects.
#pragma once
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/scene_json.h"

namespace engine::scene_file {

struct FieldSpec {
    std::string name;
    const FieldInfo* info; // null for the reserved "enabled"
    Json value;
    Place place;
    // Written in a prefab: references look first inside the instance, whose root is this many
    // levels above the component's object. -1: written in the scene itself.
    int scopeUp = -1;
};

struct ComponentSpec {
    const ComponentInfo* info;
    std::vector<FieldSpec> fields;
    Place place;
};

struct ObjectSpec {
    std::string name;
    std::string tag = "Untagged";
    int layer = 0;
    bool active = true;
    glm::vec3 position{0.0f};
    glm::vec3 rotation{0.0f};
    glm::vec3 scale{1.0f};
    std::vector<ComponentSpec> components;
    std::vector<ObjectSpec> children;
    Place place;
    std::string prefabName; // a prefab's root: its name in the prefab file, which references there use
};

class SpecReader {
public:
    SpecReader(const std::filesystem::path& contentDir, const ComponentRegistry& registry)
        : contentDir_(contentDir), registry_(registry) {}

    std::vector<ObjectSpec> readScene(const Json& scene, const Place& at);

private:
    // depth: levels below the root of the prefab being read, -1 in the scene itself.
    ObjectSpec readObject(const Json& j, const Place& at, int depth);

    ObjectSpec readPrefab(const Json& name, const Place& at);

    // Sets what the object's keys say; on a prefab's instance (or its children) components and
    // children of the same kind / name are overridden instead of added.
    void apply(ObjectSpec& spec, const Json& j, const Place& at, bool overriding, int depth);

    std::string readName(const Json& v, const Place& at);

    void readComponents(ObjectSpec& spec, const Json& list, const Place& at, bool overriding, int depth);

    const ComponentInfo& readKind(const Json& c, const Place& at);

    void readFields(ComponentSpec& spec, const Json& c, const Place& at, int depth);

    void readChildren(ObjectSpec& spec, const Json& list, const Place& at, bool overriding, int depth);

    const std::filesystem::path& contentDir_;
    const ComponentRegistry& registry_;
    std::vector<std::string> prefabStack_;
    std::map<std::string, Json> prefabs_;
};

} // namespace engine::scene_file
