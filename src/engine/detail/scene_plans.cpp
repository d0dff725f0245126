/*
 * Walks a scene's JSON and turns it into a tree of ObjectPlans, throwing at the first fault found.
 * readObject starts a plan from defaults, or from readPrefab for an instance, and apply lays the
 * object's own keys over it, going back to readObject for children. A prefab's file takes the same
 * path as the scene, so prefabs can nest. The prefab stack, the nesting level and the object count
 * are shared by the whole recursion and bound it. Component fields stay undecoded JSON here, kept
 * with the place and scope they were written in.
 */
#include "engine/detail/scene_plans.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

#include "engine/content_file.h"

namespace engine::scene_file {

namespace {

constexpr const char* kObjectKeys = "name, tag, layer, active, position, rotation, scale, components, children, prefab";
// Prefabs open one inside another: with 16 on the stack, the next one is refused.
constexpr int kMaxPrefabDepth = 16;
// Where objects may stand and how far they may be scaled: the city spans 1.2 km and its scales lie
// between 0.02 and 1400; far beyond, a float holds too little of a position for the physics.
constexpr double kMaxCoordinate = 1.0e6; // metres from the origin, on each axis
constexpr double kMinScale = 1.0e-4, kMaxScale = 1.0e5;

// The codecs want a context even for an object's own keys, but no object exists in this pass. A
// reference therefore throws a FieldError, which apply turns into a refusal with its place.
class NoObjects : public FieldContext {
public:
    SceneObject& resolveObject(std::string_view) override { throw FieldError("no references here"); }
    void checkAsset(AssetKind, std::string_view) override {}
    void checkCall(SceneObject&, std::string_view, std::optional<int>) override {}
};

} // namespace

// Unknown keys are refused before the name is looked at. A scene without "objects" is valid and
// gives no plans.
std::vector<ObjectPlan> PlanReader::readScene(const Json& scene, const Place& at) {
    if (!scene.is_object()) refuse(at, typeMismatch("a scene {\"name\": ..., \"objects\": [...]}", scene));
    for (auto it = scene.begin(); it != scene.end(); ++it)
        if (it.key() != "name" && it.key() != "objects")
            refuse(at / it.key(), fmt::format("unknown key '{}' in a scene (expected name, objects)", it.key()));
    // contains() has to come first: scene is const, and operator[] on a const Json must not be
    // given a missing key.
    if (!scene.contains("name") || !scene["name"].is_string() || scene["name"].get<std::string>().empty())
        refuse(at / "name", "a scene needs \"name\": a non-empty string");
    std::vector<ObjectPlan> roots;
    if (!scene.contains("objects")) return roots;
    const Json& objects = scene["objects"];
    if (!objects.is_array()) refuse(at / "objects", typeMismatch("a list of objects", objects));
    // The -1 marks everything below as written in the scene itself; readPrefab starts again at 0
    // for a prefab's file.
    for (std::size_t i = 0; i < objects.size(); ++i) roots.push_back(readObject(objects[i], at / "objects" / i, -1));
    return roots;
}

ObjectPlan PlanReader::readObject(const Json& j, const Place& at, int depth) {
    if (!j.is_object()) refuse(at, typeMismatch("an object {\"name\": ...}", j));
    // Counted before anything below is read, so prefabs that place many others stop at the budget
    // instead of first growing a huge tree.
    if (++objectCount_ > kMaxSceneObjects)
        refuse(at,
               fmt::format("the scene holds more than {} objects once its prefabs are placed (the budget for a scene)",
                           kMaxSceneObjects));
    // Tested before this object is counted in: with kMaxObjectNesting objects open, one more
    // inside them is refused.
    if (nesting_ >= kMaxObjectNesting)
        refuse(at, fmt::format("objects nested deeper than {} levels (children inside children, prefabs included)",
                               kMaxObjectNesting));
    // Counts this object as open until the function is left, by return or by a throw.
    struct Level {
        int& n;
        explicit Level(int& count) : n(++count) {}
        ~Level() { --n; }
    } level(nesting_);
    ObjectPlan plan;
    // The prefab is read first, wherever its key stands, so that the instance's other keys land on
    // top of it. Without a prefab the name is required, as there is nothing to inherit it from.
    const bool instance = j.contains("prefab");
    if (instance) {
        plan = readPrefab(j["prefab"], at / "prefab");
    } else if (!j.contains("name")) {
        refuse(at / "name", "an object needs \"name\" (or \"prefab\")");
    }
    // Replaces the place in the prefab's file that the plan came with: messages about the object
    // then point to the instance. Components inherited from the prefab keep their own places.
    plan.place = at;
    apply(plan, j, at, instance, depth);
    return plan;
}

// Gives a fresh plan of the prefab's root, before the instance's keys are applied. The name is
// checked as text before the disk is touched.
ObjectPlan PlanReader::readPrefab(const Json& name, const Place& at) {
    if (!name.is_string()) refuse(at, typeMismatch("a prefab file name", name));
    std::string file = name.get<std::string>();
    if (!staysInside(file))
        refuse(at,
               fmt::format("prefab '{}' must be a file name inside {}", file, displayPath(contentDir_ / "prefabs")));
    // "crate" becomes "crate.json", while "crate.v2" already has an extension and is looked for as
    // it stands.
    if (std::filesystem::path(file).extension().empty()) file += ".json";
    const std::filesystem::path path = contentDir_ / "prefabs" / file;
    // With an error code, exists() returns false on a failure instead of throwing, so that too
    // ends in the refusal below.
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) // anything there but a plain file is refused by the reader, by its kind
        refuse(at, fmt::format("no prefab '{}' (expected the file {})", name.get<std::string>(), displayPath(path)));
    if (const std::string outside = outsideRootProblem(contentDir_, path); !outside.empty())
        refuse(at, fmt::format("prefab '{}' {}", file, outside));
    // The stack holds the files being read now, outermost first. If a.json places b.json and that
    // places a.json again, the chain reads "a.json → b.json → a.json".
    if (std::find(prefabStack_.begin(), prefabStack_.end(), file) != prefabStack_.end() ||
        prefabStack_.size() >= kMaxPrefabDepth) {
        std::string chain;
        for (const std::string& p : prefabStack_) chain += p + " → ";
        refuse(at, fmt::format("prefab '{}' contains itself ({}{})", file, chain, file));
    }
    prefabStack_.push_back(file);
    // The parsed JSON is kept, not the plan, so each instance gets its own plan to override. The
    // reference is in use while nested prefabs add entries to the map; std::map leaves it valid.
    auto& cached = prefabs_[file];
    if (cached.is_null()) cached = readJsonFile(path);
    --nesting_; // the prefab's root is the instance's object, counted already
    // The empty pointer makes places below count from the top of the prefab's file, and depth 0
    // makes its root the scope of its references.
    ObjectPlan plan = readObject(cached, Place{std::make_shared<const std::string>(displayPath(path)), ""}, 0);
    ++nesting_;
    // Must be taken before the instance's name is applied. If the root is itself an instance, this
    // outer prefab's name replaces the inner one's.
    plan.prefabName = plan.name;
    // Once off the stack, the same prefab can be placed again beside this instance.
    prefabStack_.pop_back();
    return plan;
}

// A key that is absent leaves the plan's value alone, be it the default or the prefab's. depth
// belongs to the text being read, not to the plan: an override in the scene passes -1 even for an
// object from a prefab. Children get one more than their parent, so a prefab's root is 0 and its
// grandchildren 2, but -1 stays -1.
void PlanReader::apply(ObjectPlan& plan, const Json& j, const Place& at, bool overriding, int depth) {
    NoObjects none;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        const Json& v = it.value();
        const Place here = at / key;
        try {
            // readObject has already used this key to build the plan.
            if (key == "prefab") continue;
            if (key == "name") plan.name = readName(v, here);
            else if (key == "tag") {
                if (!v.is_string() || v.get<std::string>().empty()) refuse(here, typeMismatch("a non-empty tag", v));
                plan.tag = v.get<std::string>();
            } else if (key == "layer") {
                FieldCodec<int>::read(v, plan.layer, none);
                if (plan.layer < 0 || plan.layer > 31)
                    refuse(here, fmt::format("expected a layer 0-31, got {}", plan.layer));
            } else if (key == "active") FieldCodec<bool>::read(v, plan.active, none);
            else if (key == "position") {
                FieldCodec<glm::vec3>::read(v, plan.position, none);
                checkRange(v, -kMaxCoordinate, kMaxCoordinate);
            } else if (key == "rotation") FieldCodec<glm::vec3>::read(v, plan.rotation, none);
            else if (key == "scale") {
                FieldCodec<glm::vec3>::read(v, plan.scale, none);
                // Checked axis by axis so the refusal names the one at fault, such as /scale/1.
                // Zero goes first, as it would otherwise get the plain range message.
                for (int axis = 0; axis < 3; ++axis) {
                    const Place there = here / static_cast<std::size_t>(axis);
                    if (plan.scale[axis] == 0.0f)
                        refuse(there, "a scale of 0 flattens the object to nothing; expected a number other than 0");
                    // The limits hold for the size without its sign: -2 passes, 0.00005 and
                    // -200000 do not. The message prints the number as the file has it, not the
                    // rounded float.
                    if (std::fabs(plan.scale[axis]) < kMinScale || std::fabs(plan.scale[axis]) > kMaxScale)
                        refuse(there, fmt::format("expected a scale from {} to {} (or the same below 0), got {}",
                                                  kMinScale, kMaxScale, v[static_cast<std::size_t>(axis)].dump()));
                }
            } else if (key == "components") readComponents(plan, v, here, overriding, depth);
            else if (key == "children") readChildren(plan, v, here, overriding, depth < 0 ? -1 : depth + 1);
            else refuse(here, fmt::format("unknown key '{}' in an object (expected {})", key, kObjectKeys));
        } catch (const FieldError& e) {
            // e.where is the path below this key, so the joined pointer leads to the exact value.
            refuse(Place{here.file, here.pointer + e.where}, e.what());
        }
    }
}

std::string PlanReader::readName(const Json& v, const Place& at) {
    if (!v.is_string() || v.get<std::string>().empty()) refuse(at, typeMismatch("a non-empty name", v));
    const std::string name = v.get<std::string>();
    if (name.find('/') != std::string::npos)
        refuse(at, fmt::format("a name cannot contain '/' (paths use it): '{}'", name));
    return name;
}

// When not overriding, each entry becomes a new component, even a second of the same kind. When
// overriding, an entry without a counterpart is added.
void PlanReader::readComponents(ObjectPlan& plan, const Json& list, const Place& at, bool overriding, int depth) {
    if (!list.is_array()) refuse(at, typeMismatch("a list of components", list));
    std::map<const ComponentInfo*, std::size_t> seen; // overrides match the prefab's nth of a kind
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Json& c = list[i];
        const Place here = at / i;
        const ComponentInfo& info = readKind(c, here);
        ComponentPlan* target = nullptr;
        if (overriding) {
            // With A, B, A in the prefab, a second override for A starts with nth at 1: the first
            // A lowers it to 0, B leaves it alone, and the last A matches. A third would find
            // none.
            std::size_t nth = seen[&info]++;
            for (ComponentPlan& existing : plan.components)
                if (existing.info == &info && nth-- == 0) {
                    target = &existing;
                    break;
                }
        }
        if (!target) {
            // target is taken after the push_back, which may move the whole list.
            plan.components.push_back(ComponentPlan{&info, {}, here});
            target = &plan.components.back();
        }
        readFields(*target, c, here, depth);
    }
}

// Plans keep the address of the returned info and compare kinds by it, so it has to stay where it
// is while they are in use.
const ComponentInfo& PlanReader::readKind(const Json& c, const Place& at) {
    if (!c.is_object()) refuse(at, typeMismatch("a component {\"type\": \"Kind\", ...fields}", c));
    if (!c.contains("type") || !c["type"].is_string())
        refuse(at / "type", "a component needs \"type\": the name of its kind");
    const std::string kind = c["type"].get<std::string>();
    const ComponentInfo* info = registry_.find(kind);
    if (!info) {
        std::vector<std::string> kinds;
        for (const ComponentInfo& k : registry_.kinds()) kinds.push_back(k.kind);
        // closest accepts at most two edits: "Ligth" is two changed letters from "Light" and would
        // get the hint.
        const std::string hint = closest(kind, kinds);
        refuse(at / "type", hint.empty() ? fmt::format("unknown component kind '{}'", kind)
                                         : fmt::format("unknown component kind '{}' (did you mean '{}'?)", kind, hint));
    }
    if (!info->create) refuse(at / "type", fmt::format("component kind '{}' cannot be created from a scene", kind));
    return *info;
}

void PlanReader::readFields(ComponentPlan& plan, const Json& c, const Place& at, int depth) {
    for (auto it = c.begin(); it != c.end(); ++it) {
        const std::string& name = it.key();
        if (name == "type") continue;
        const FieldInfo* field = plan.info->field(name);
        // Reached only if the kind declares no "enabled" of its own. No codec stands behind the
        // reserved one, so its type is checked here and its info stays null.
        if (!field && name == "enabled") {
            if (!it.value().is_boolean()) refuse(at / name, typeMismatch("true or false", it.value()));
        } else if (!field) {
            std::vector<std::string> names;
            for (const FieldInfo& f : plan.info->fields) names.push_back(f.name);
            refuse(at / name,
                   fmt::format("{} has no field '{}' (its fields: {})", plan.info->kind, name, joined(names)));
        }
        FieldPlan value{name, field, it.value(), at / name, depth};
        auto same =
            std::find_if(plan.fields.begin(), plan.fields.end(), [&](const FieldPlan& f) { return f.name == name; });
        // An override replaces value, place and scope together, so a reference rewritten in the
        // scene is no longer looked up from the prefab's root. The field keeps its position in the
        // list.
        if (same != plan.fields.end()) *same = std::move(value);
        else plan.fields.push_back(std::move(value));
    }
}

void PlanReader::readChildren(ObjectPlan& plan, const Json& list, const Place& at, bool overriding, int depth) {
    if (!list.is_array()) refuse(at, typeMismatch("a list of objects", list));
    std::vector<const ObjectPlan*> matched;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Json& c = list[i];
        ObjectPlan* existing = nullptr;
        // Only a named entry without a prefab can override a child; one that places a prefab is
        // added as a new child, even under a name already in use.
        if (overriding && c.is_object() && !c.contains("prefab") && c.contains("name") && c["name"].is_string())
            for (ObjectPlan& child : plan.children)
                if (child.name == c["name"].get<std::string>() &&
                    std::find(matched.begin(), matched.end(), &child) == matched.end()) {
                    existing = &child;
                    break;
                }
        if (existing) {
            matched.push_back(existing);
            // This child was counted and named when its prefab was read, so its keys go straight
            // onto the plan. Passing true makes its own components and children merge as well.
            apply(*existing, c, at / i, true, depth);
        } else {
            plan.children.push_back(readObject(c, at / i, depth));
        }
    }
}

} // namespace engine::scene_file
