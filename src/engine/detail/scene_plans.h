// The first pass over a scene: its file and the prefabs it places become plans (prefabs merged
// with their overrides), with every check that needs no objects.
#pragma once
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/detail/scene_json.h"

namespace engine::scene_file {

struct FieldPlan {
    std::string name;
    const FieldInfo* info; // null for the reserved "enabled"
    Json value;
    Place place;
    // Written in a prefab: references look first inside the instance, whose root is this many
    // levels above the component's object. -1: written in the scene itself.
    int scopeUp = -1;
};

struct ComponentPlan {
    const ComponentInfo* info;
    std::vector<FieldPlan> fields;
    Place place;
};

struct ObjectPlan {
    std::string name;
    std::string tag = "Untagged";
    int layer = 0;
    bool active = true;
    glm::vec3 position{0.0f};
    glm::vec3 rotation{0.0f};
    glm::vec3 scale{1.0f};
    std::vector<ComponentPlan> components;
    std::vector<ObjectPlan> children;
    Place place;
    std::string prefabName; // a prefab's root: its name in the prefab file, which references there use
};

class PlanReader {
public:
    PlanReader(const std::filesystem::path& contentDir, const ComponentRegistry& registry)
        : contentDir_(contentDir), registry_(registry) {}

    std::vector<ObjectPlan> readScene(const Json& scene, const Place& at);

private:
    // depth: levels below the root of the prefab being read, -1 in the scene itself.
    ObjectPlan readObject(const Json& j, const Place& at, int depth);

    ObjectPlan readPrefab(const Json& name, const Place& at);

    // Sets what the object's keys say; on a prefab's instance (or its children) components and
    // children of the same kind / name are overridden instead of added.
    void apply(ObjectPlan& plan, const Json& j, const Place& at, bool overriding, int depth);

    std::string readName(const Json& v, const Place& at);

    void readComponents(ObjectPlan& plan, const Json& list, const Place& at, bool overriding, int depth);

    const ComponentInfo& readKind(const Json& c, const Place& at);

    void readFields(ComponentPlan& plan, const Json& c, const Place& at, int depth);

    void readChildren(ObjectPlan& plan, const Json& list, const Place& at, bool overriding, int depth);

    const std::filesystem::path& contentDir_;
    const ComponentRegistry& registry_;
    std::vector<std::string> prefabStack_;
    int nesting_ = 0; // objects being read, one inside the other
    std::size_t objectCount_ = 0;
    std::map<std::string, Json> prefabs_;
};

} // namespace engine::scene_file
