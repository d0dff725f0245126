// The second pass over a scene: inside the world's batch, creates every object and component of
// the plans and only then sets the fields, so references to later objects resolve.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "engine/asset_catalogue.h"
#include "engine/detail/scene_plans.h"
#include "engine/world.h"

namespace engine::scene_file {

class SceneBuilder : public FieldContext {
public:
    SceneBuilder(World& world, const ComponentRegistry& registry, const AssetCatalogue& assets,
                 std::size_t buildListSize)
        : world_(world), registry_(registry), assets_(assets), buildListSize_(buildListSize) {}

    void build(const std::vector<ObjectPlan>& roots);

    SceneObject& resolveObject(std::string_view path) override;

    void checkAsset(AssetKind kind, std::string_view name) override;

    void checkCall(SceneObject& target, std::string_view call, std::optional<int> arg) override;

private:
    static bool inside(const SceneObject& o, const SceneObject& root);

    void create(const ObjectPlan& plan, SceneObject* parent);

    void setFields(const ComponentPlan& plan, Component& component);
    // Refuses a component whose scene leaves a reference it cannot do without empty, and warns
    // once about each expected reference left empty.
    void checkReferences(const ComponentPlan& plan, const SceneObject& object);
    static bool referenceLeftOut(const ComponentPlan& plan, const FieldInfo& field);

    World& world_;
    const ComponentRegistry& registry_;
    const AssetCatalogue& assets_;
    std::size_t buildListSize_;
    std::vector<SceneObject*> objects_;
    SceneObject* scope_ = nullptr; // the prefab instance the field being read was written for
    std::map<const SceneObject*, std::string> prefabNames_;
    std::vector<std::pair<const ComponentPlan*, Component*>> made_;
    std::vector<std::string> warnings_; // said once the scene is built
};

} // namespace engine::scene_file
