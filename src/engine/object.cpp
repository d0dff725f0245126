/*
 * Edits a scene tree and keeps the state derived from it in step. Active state flows down, each
 * object combining its own flag with its parent's, while the collider mark flows up to the root.
 * Changes that matter elsewhere are passed on to the World.
 */
#include "engine/object.h"

#include <algorithm>

#include "engine/collider.h"
#include "engine/world.h"

namespace engine {

SceneObject::SceneObject(World& world, std::string name) : world_(world), name_(std::move(name)), transform_(*this) {}

SceneObject::~SceneObject() = default;

void SceneObject::setName(std::string name) {
    name_ = std::move(name);
    world_.noteHierarchyChange();
}

void SceneObject::setTag(std::string tag) {
    if (tag == tag_) return;
    // The old tag is kept aside so that tagChanged gets it while the object already carries the
    // new one.
    std::string old = std::move(tag_);
    tag_ = std::move(tag);
    world_.tagChanged(*this, old);
}

void SceneObject::setLayer(int layer) {
    if (layer < 0 || layer > 31) throw EngineError("layer " + std::to_string(layer) + " is outside 0..31");
    if (layer == layer_) return;
    layer_ = layer;
    if (holdsColliders_) world_.noteColliderEdit(*this);
}

void SceneObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    refreshActiveInHierarchy();
}

void SceneObject::refreshActiveInHierarchy() {
    // The parent's flag is read here, so it must be settled before its children are refreshed.
    const bool now = activeSelf_ && (!parent_ || parent_->activeInHierarchy_) && !destroyed();
    // An unchanged result ends the walk, as nothing below can differ. Switching an object on under
    // an inactive parent stops here.
    if (now == activeInHierarchy_) {
        return;
    }
    activeInHierarchy_ = now;
    world_.noteHierarchyChange();
    for (auto& c : components_) world_.guard(*c, "activation", [&] { c->onActiveChanged(now); });
    if (now) world_.objectActivated(*this);
    for (SceneObject* child : children_) child->refreshActiveInHierarchy();
}

SceneObject* SceneObject::child(std::string_view name) const {
    for (SceneObject* c : children_)
        if (c->name_ == name) return c;
    return nullptr;
}

void SceneObject::setParent(SceneObject* parent, bool keepWorldPose) {
    if (parent == parent_) return;
    // Meeting this object on the way up would mean a loop, in which root() and path() would not
    // end. A null parent skips the walk and makes the object a root.
    for (SceneObject* p = parent; p; p = p->parent_)
        if (p == this) throw EngineError("cannot make '" + name_ + "' a child of its own descendant");
    // Read before the links change, because the world pose depends on the parent chain.
    const glm::vec3 pos = transform_.position();
    const glm::quat rot = transform_.rotation();
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    // The former ancestors keep their mark, since it is not taken back.
    if (holdsColliders_ && parent_) parent_->markHoldsColliders();
    if (keepWorldPose) transform_.setPositionAndRotation(pos, rot);
    else transform_.changed(); // the world pose follows the new parent
    world_.parentChanged();
    refreshActiveInHierarchy();
}

SceneObject& SceneObject::root() {
    SceneObject* o = this;
    while (o->parent_) o = o->parent_;
    return *o;
}

std::string SceneObject::path() const { return parent_ ? parent_->path() + "/" + name_ : name_; }

bool SceneObject::matchesPath(std::string_view path, const SceneObject* alias, std::string_view aliasName) const {
    const bool anchored = !path.empty() && path.front() == '/';
    if (anchored) path.remove_prefix(1);
    const SceneObject* cur = this;
    // Compares names from the end of the path upwards: for "/Car/Wheel" this object must be
    // "Wheel", its parent "Car", and that parent a root. Without the slash, "Car" may sit at any
    // depth.
    while (true) {
        const std::size_t slash = path.rfind('/');
        const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
        const bool named = cur && (cur->name() == last || (cur == alias && !aliasName.empty() && aliasName == last));
        if (!named) return false;
        if (slash == std::string_view::npos) return !anchored || cur->parent() == nullptr;
        path = path.substr(0, slash);
        cur = cur->parent();
    }
}

void SceneObject::markHoldsColliders() {
    // Can stop at the first marked object, because marking runs up to the root and so everything
    // above it is marked too.
    for (SceneObject* o = this; o && !o->holdsColliders_; o = o->parent_) o->holdsColliders_ = true;
}

void SceneObject::attach(std::unique_ptr<Component> c) {
    c->object_ = this;
    if (auto* collider = dynamic_cast<Collider*>(c.get()); collider && collider->hasShape()) markHoldsColliders();
    // Taken before the move, which leaves c empty; the component itself stays where it is.
    Component& ref = *c;
    components_.push_back(std::move(c));
    world_.registerComponent(ref);
}

} // namespace engine
