/*
 * Turns object plans into live objects in two passes. build first creates the whole tree with its
 * components, noting each with its plan in made_, then fills in the fields, so a reference may
 * name an object that comes later in the scene. Each field's reader is handed this builder, whose
 * resolveObject, checkAsset and checkCall throw FieldError when a name or argument does not fit;
 * setFields catches it and adds the place in the file. resolveObject depends on the scope_ that
 * setFields sets just before each read.
 */
#include "engine/detail/scene_builder.h"
#include "engine/printable_text.h"

#include <algorithm>
#include <fmt/format.h>

namespace engine::scene_file {

void SceneBuilder::build(const std::vector<ObjectPlan>& roots) {
    for (const ObjectPlan& r : roots) create(r, nullptr);
    for (auto& [plan, component] : made_) setFields(*plan, *component);
    for (const std::string& w : warnings_) world_.log().warning(w); // only for a scene that is built whole
}

// Looks within scope_ first, then in the whole scene, so a nearer match wins over one elsewhere.
// In both rounds the first match in creation order is taken: parents before children, siblings in
// plan order.
SceneObject& SceneBuilder::resolveObject(std::string_view path) {
    if (scope_) {
        auto alias = prefabNames_.find(scope_);
        const std::string_view scopeName = alias == prefabNames_.end() ? std::string_view() : alias->second;
        for (SceneObject* o : objects_)
            if (inside(*o, *scope_) && o->matchesPath(path, scope_, scopeName)) return *o;
    }
    for (SceneObject* o : objects_)
        if (o->matchesPath(path)) return *o;
    throw FieldError(fmt::format("no object '{}' in this scene", printable(path)),
                     "/ref"); // a NUL would end the message
}

void SceneBuilder::checkAsset(AssetKind kind, std::string_view name) {
    if (const std::filesystem::path* file = assets_.find(kind, name)) {
        // A file can be in the catalogue and still be refused, when outsideProblem has a phrase
        // for it.
        if (const std::string* outside = assets_.outsideProblem(kind, name))
            throw FieldError(
                fmt::format("{} '{}': {} {}", assetKindName(kind), name, file->generic_string(), *outside));
        return;
    }
    std::string exts;
    for (const std::string& e : AssetCatalogue::extensions(kind)) exts += (exts.empty() ? "" : "|") + e;
    std::string hint = closest(name, assets_.names(kind));
    throw FieldError(fmt::format("no {} named '{}' (expected a file {}{{{}}} in content/{}/){}", assetKindName(kind),
                                 name, name, exts, AssetCatalogue::folder(kind),
                                 hint.empty() ? "" : fmt::format("; did you mean '{}'?", hint)));
}

void SceneBuilder::checkCall(SceneObject& target, std::string_view call, std::optional<int> arg) {
    auto [component, info] = registry_.findCall(target, call);
    if (!component) {
        std::vector<std::string> offered;
        for (const auto& c : target.components())
            if (const ComponentInfo* ci = registry_.infoFor(*c))
                for (const CallInfo& k : ci->calls) offered.push_back(ci->kind + "." + k.name);
        throw FieldError(fmt::format("'{}' has no component that offers the operation '{}' (offered there: {})",
                                     target.path(), call, joined(offered)));
    }
    if (info->takesInt && !arg)
        throw FieldError(fmt::format("{}.{} needs an integer \"arg\"", component->kind(), call), "/arg");
    if (!info->takesInt && arg)
        throw FieldError(fmt::format("{}.{} takes no argument; remove \"arg\"", component->kind(), call), "/arg");
    // The negative test comes before the cast, which would turn -1 into a huge index. With 5
    // scenes, 0 to 4 pass.
    if (info->arg == CallArg::BuildIndex && (*arg < 0 || static_cast<std::size_t>(*arg) >= buildListSize_))
        throw FieldError(
            fmt::format("build index {} is out of range: the build list has {} scenes", *arg, buildListSize_), "/arg");
    if (info->arg == CallArg::Amount && *arg < 0)
        throw FieldError(
            fmt::format("{}.{} takes a sum of coins: expected a number >= 0, got {}", component->kind(), call, *arg),
            "/arg");
}

// Walks up from o and counts root as inside itself, so a path can also name the scope's own
// object.
bool SceneBuilder::inside(const SceneObject& o, const SceneObject& root) {
    for (const SceneObject* p = &o; p; p = p->parent())
        if (p == &root) return true;
    return false;
}

void SceneBuilder::create(const ObjectPlan& plan, SceneObject* parent) {
    SceneObject& o = world_.createObject(plan.name, parent);
    objects_.push_back(&o);
    if (!plan.prefabName.empty()) prefabNames_[&o] = plan.prefabName;
    o.setTag(plan.tag);
    o.setLayer(plan.layer);
    o.transform().setLocalPosition(plan.position);
    o.transform().setLocalEulerAngles(plan.rotation);
    o.transform().setLocalScale(plan.scale);
    // made_ keeps the plan's address, so the plans must stay in place until the second pass is
    // over.
    for (const ComponentPlan& c : plan.components) made_.emplace_back(&c, &o.adoptComponent(c.info->create()));
    for (const ObjectPlan& child : plan.children) create(child, &o);
    // Comes last, once the components and the whole subtree are attached.
    o.setActive(plan.active);
}

// A reference counts as left out when it is absent, null or an empty list.
bool SceneBuilder::referenceLeftOut(const ComponentPlan& plan, const FieldInfo& field) {
    // Matches by address: a field's plan must point at the same FieldInfo that the component's
    // kind lists.
    auto set =
        std::find_if(plan.fields.begin(), plan.fields.end(), [&](const FieldPlan& f) { return f.info == &field; });
    return set == plan.fields.end() || set->value.is_null() || (set->value.is_array() && set->value.empty());
}

void SceneBuilder::checkReferences(const ComponentPlan& plan, const SceneObject& object) {
    for (const FieldInfo& field : plan.info->fields) {
        // A field with neither text is optional, and nothing is said when it is left empty.
        if ((field.required.empty() && field.expected.empty()) || !referenceLeftOut(plan, field)) continue;
        const Place at = plan.place / field.name;
        if (!field.required.empty())
            refuse(at, fmt::format("{}.{}: needs a reference ({{\"ref\": \"Name\"}}): {}", plan.info->kind, field.name,
                                   field.required));
        warnings_.push_back(fmt::format("{}: {}: {}.{} on '{}' is left empty; it is meant to hold {}", *at.file,
                                        at.pointer, plan.info->kind, field.name, object.path(), field.expected));
    }
}

void SceneBuilder::setFields(const ComponentPlan& plan, Component& component) {
    checkReferences(plan, component.object());
    for (const FieldPlan& f : plan.fields) {
        // An entry without info is the component's enabled flag.
        if (!f.info) {
            component.setEnabled(f.value.get<bool>());
            continue;
        }
        scope_ = &component.object();
        // 0 searches from the component's own object, 2 from its grandparent, or from the topmost
        // object if the tree is shallower; a negative value searches the whole scene.
        for (int up = 0; up < f.scopeUp && scope_->parent(); ++up) scope_ = scope_->parent();
        if (f.scopeUp < 0) scope_ = nullptr;
        try {
            f.info->read(component, f.value, *this);
        } catch (const FieldError& e) {
            // e.where narrows the place to a part of the value: a field at /a/target with "/ref"
            // is reported at /a/target/ref.
            refuse(Place{f.place.file, f.place.pointer + e.where},
                   fmt::format("{}.{}: {}", plan.info->kind, f.name, e.what()));
        }
    }
}

} // namespace engine::scene_file
