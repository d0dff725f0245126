// Scene objects: name, tag, layer, own active flag and active-in-hierarchy, a transform, an
// ordered list of children and the components that give the object its behaviour.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/transform.h"

namespace engine {

class World;

class SceneObject {
public:
    SceneObject(World& world, std::string name);
    ~SceneObject();
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    World& world() const { return world_; }
    const std::string& name() const { return name_; }
    void setName(std::string name);
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag);
    bool compareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void setLayer(int layer);

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    SceneObject* parent() const { return parent_; }
    const std::vector<SceneObject*>& children() const { return children_; }
    SceneObject* child(std::string_view name) const;
    // Keeps the world pose unless told otherwise.
    void setParent(SceneObject* parent, bool keepWorldPose = true);
    SceneObject& root();
    std::string path() const; // "Root/Child/Grandchild"
    // A name, or a path "Parent/Child" matched from its end; a leading '/' anchors at a root.
    // `alias` answers to `aliasName` as well as to its own name (a prefab copy's root).
    bool matchesPath(std::string_view path, const SceneObject* alias = nullptr, std::string_view aliasName = {}) const;

    template <class T, class... Args>
    T& addComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        attach(std::move(c));
        return ref;
    }
    // On this object only, whether it is active or not.
    template <class T>
    Handle<T> getComponent() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && c->lifeToken()->alive) return Handle<T>(t);
        return {};
    }
    template <class T>
    void getComponents(std::vector<Handle<T>>& out) const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && c->lifeToken()->alive) out.push_back(Handle<T>(t));
    }
    // This object first, then its active descendants depth first in hierarchy order.
    template <class T>
    Handle<T> getComponentInChildren() const {
        if (auto h = getComponent<T>()) return h;
        for (SceneObject* c : children_)
            if (c->activeSelf())
                if (auto h = c->getComponentInChildren<T>()) return h;
        return {};
    }
    template <class T>
    void getComponentsInChildren(std::vector<Handle<T>>& out, bool includeInactive = false) const {
        getComponents<T>(out);
        for (SceneObject* c : children_)
            if (includeInactive || c->activeSelf()) c->getComponentsInChildren<T>(out, includeInactive);
    }
    // For loaders that create components by kind name.
    Component& adoptComponent(std::unique_ptr<Component> c) {
        Component& ref = *c;
        attach(std::move(c));
        return ref;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    bool destroyed() const { return !life_->alive; }
    const std::shared_ptr<Life>& lifeToken() const { return life_; }
    Handle<SceneObject> handle() { return Handle<SceneObject>(this); }
    std::uint64_t serial() const { return serial_; }
    // Whether a collider with a physics shape sits on this object or below it (once one did, this
    // stays true): moving such an object may change what a ray hits, moving any other never does.
    bool holdsColliders() const { return holdsColliders_; }

private:
    friend class World;
    void attach(std::unique_ptr<Component> c);
    void refreshActiveInHierarchy();
    void markHoldsColliders();

    World& world_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool keptAcrossLoads_ = false;
    bool holdsColliders_ = false;
    bool colliderEditNoted_ = false; // in the world's list of collider edits
    Transform transform_;
    SceneObject* parent_ = nullptr;
    std::vector<SceneObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
    std::shared_ptr<Life> life_ = std::make_shared<Life>();
    std::uint64_t serial_ = 0;
};

} // namespace engine
