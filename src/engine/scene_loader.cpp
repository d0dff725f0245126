#include "engine/scene_loader.h"

#include <algorithm>
#include <fmt/format.h>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "engine/json_message.h"
#include "engine/world.h"

namespace engine {

namespace {

// Where a value sits: the file (shared by every place in it) and the JSON pointer inside.
struct Place {
    std::shared_ptr<const std::string> file;
    std::string pointer;

    Place operator/(std::string_view key) const { return {file, pointer + "/" + escape(key)}; }
    Place operator/(std::size_t index) const { return {file, pointer + "/" + std::to_string(index)}; }

    static std::string escape(std::string_view key) {
        std::string out;
        for (char c : key) {
            if (c == '~') out += "~0";
            else if (c == '/') out += "~1";
            else out += c;
        }
        return out;
    }
};

[[noreturn]] void refuse(const Place& at, const std::string& what) {
    if (at.pointer.empty()) throw SceneError(fmt::format("{}: {}", *at.file, what));
    throw SceneError(fmt::format("{}: {}: {}", *at.file, at.pointer, what));
}

std::string displayPath(const std::filesystem::path& p) { return p.lexically_normal().generic_string(); }

// JSON keeps the last of two equal keys and drops the other without a word; a scene author would
// never see which value counted. This finds the first such key and where it is.
class DuplicateKeyFinder : public nlohmann::json_sax<Json> {
public:
    std::string duplicate; // the JSON pointer of the repeated key, once found

    bool null() override { return value(); }
    bool boolean(bool) override { return value(); }
    bool number_integer(number_integer_t) override { return value(); }
    bool number_unsigned(number_unsigned_t) override { return value(); }
    bool number_float(number_float_t, const string_t&) override { return value(); }
    bool string(string_t&) override { return value(); }
    bool binary(binary_t&) override { return value(); }
    bool start_object(std::size_t) override {
        value();
        frames_.push_back({true, {}, ""});
        return true;
    }
    bool key(string_t& k) override {
        Frame& f = frames_.back();
        f.current = k;
        if (!f.keys.insert(k).second) {
            for (const Frame& fr : frames_) duplicate += "/" + Place::escape(fr.current);
            return false;
        }
        return true;
    }
    bool end_object() override { return pop(); }
    bool start_array(std::size_t) override {
        value();
        frames_.push_back({false, {}, ""});
        return true;
    }
    bool end_array() override { return pop(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    struct Frame {
        bool object;
        std::set<std::string> keys;
        std::string current;
        std::size_t next = 0;
    };
    bool value() {
        if (!frames_.empty() && !frames_.back().object) frames_.back().current = std::to_string(frames_.back().next++);
        return true;
    }
    bool pop() {
        frames_.pop_back();
        return true;
    }
    std::vector<Frame> frames_;
};

Json readJsonFile(const std::filesystem::path& path) {
    // A device or a pipe named as a scene would be read without end.
    std::error_code ec;
    if (std::filesystem::exists(path, ec) && !std::filesystem::is_regular_file(path, ec))
        throw SceneError(fmt::format("{}: is not a file (a folder, a device or a pipe); a scene is a .json file", displayPath(path)));
    std::ifstream in(path, std::ios::binary);
    if (!in) throw SceneError(fmt::format("{}: cannot be read (no such file, or no permission)", displayPath(path)));
    std::stringstream text;
    text << in.rdbuf();
    Json j;
    try {
        j = Json::parse(text.str());
    } catch (const Json::exception& e) { // a syntax error, or a number too large to hold
        throw SceneError(fmt::format("{}: not valid JSON: {}", displayPath(path), jsonParseMessage(e)));
    }
    DuplicateKeyFinder finder;
    Json::sax_parse(text.str(), &finder);
    if (!finder.duplicate.empty())
        throw SceneError(fmt::format("{}: {}: this key is given twice in the same object; keep one",
                                     displayPath(path), finder.duplicate));
    return j;
}

// A name inside one of content's folders: no absolute paths, no way out through "..".
bool staysInside(const std::string& name) {
    const std::filesystem::path p(name);
    if (name.empty() || p.is_absolute() || p.has_root_name()) return false;
    for (const auto& part : p)
        if (part == "..") return false;
    return true;
}

std::size_t editDistance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diag = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t up = row[j];
            const bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) ==
                              std::tolower(static_cast<unsigned char>(b[j - 1]));
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diag + (same ? 0 : 1)});
            diag = up;
        }
    }
    return row[b.size()];
}

std::string closest(std::string_view wrong, const std::vector<std::string>& names) {
    std::string best;
    std::size_t bestDistance = 3; // further than this is no useful hint
    for (const std::string& n : names)
        if (std::size_t d = editDistance(wrong, n); d < bestDistance) {
            best = n;
            bestDistance = d;
        }
    return best;
}

std::string joined(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
    return out.empty() ? "none" : out;
}

// ---------------------------------------------------------------- what the files say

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

constexpr const char* kObjectKeys = "name, tag, layer, active, position, rotation, scale, components, children, prefab";
constexpr int kMaxPrefabDepth = 16;

class NoObjects : public FieldContext {
public:
    SceneObject& resolveObject(std::string_view) override { throw FieldError("no references here"); }
    void checkAsset(AssetKind, std::string_view) override {}
    void checkCall(SceneObject&, std::string_view, std::optional<int>) override {}
};

// The first pass: files into specs, with every check that needs no objects.
class SpecReader {
public:
    SpecReader(const std::filesystem::path& contentDir, const ComponentRegistry& registry)
        : contentDir_(contentDir), registry_(registry) {}

    std::vector<ObjectSpec> readScene(const Json& scene, const Place& at) {
        if (!scene.is_object()) refuse(at, typeMismatch("a scene {\"name\": ..., \"objects\": [...]}", scene));
        for (auto it = scene.begin(); it != scene.end(); ++it)
            if (it.key() != "name" && it.key() != "objects")
                refuse(at / it.key(), fmt::format("unknown key '{}' in a scene (expected name, objects)", it.key()));
        if (!scene.contains("name") || !scene["name"].is_string() || scene["name"].get<std::string>().empty())
            refuse(at / "name", "a scene needs \"name\": a non-empty string");
        std::vector<ObjectSpec> roots;
        if (!scene.contains("objects")) return roots;
        const Json& objects = scene["objects"];
        if (!objects.is_array()) refuse(at / "objects", typeMismatch("a list of objects", objects));
        for (std::size_t i = 0; i < objects.size(); ++i) roots.push_back(readObject(objects[i], at / "objects" / i, -1));
        return roots;
    }

private:
    // depth: levels below the root of the prefab being read, -1 in the scene itself.
    ObjectSpec readObject(const Json& j, const Place& at, int depth) {
        if (!j.is_object()) refuse(at, typeMismatch("an object {\"name\": ...}", j));
        ObjectSpec spec;
        const bool instance = j.contains("prefab");
        if (instance) {
            spec = readPrefab(j["prefab"], at / "prefab");
        } else if (!j.contains("name")) {
            refuse(at / "name", "an object needs \"name\" (or \"prefab\")");
        }
        spec.place = at;
        apply(spec, j, at, instance, depth);
        return spec;
    }

    ObjectSpec readPrefab(const Json& name, const Place& at) {
        if (!name.is_string()) refuse(at, typeMismatch("a prefab file name", name));
        std::string file = name.get<std::string>();
        if (!staysInside(file)) refuse(at, fmt::format("prefab '{}' must be a file name inside {}", file, displayPath(contentDir_ / "prefabs")));
        if (std::filesystem::path(file).extension().empty()) file += ".json";
        const std::filesystem::path path = contentDir_ / "prefabs" / file;
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec))
            refuse(at, fmt::format("no prefab '{}' (expected the file {})", name.get<std::string>(), displayPath(path)));
        if (std::find(prefabStack_.begin(), prefabStack_.end(), file) != prefabStack_.end() ||
            prefabStack_.size() >= kMaxPrefabDepth) {
            std::string chain;
            for (const std::string& p : prefabStack_) chain += p + " → ";
            refuse(at, fmt::format("prefab '{}' contains itself ({}{})", file, chain, file));
        }
        prefabStack_.push_back(file);
        auto& cached = prefabs_[file];
        if (cached.is_null()) cached = readJsonFile(path);
        ObjectSpec spec = readObject(cached, Place{std::make_shared<const std::string>(displayPath(path)), ""}, 0);
        spec.prefabName = spec.name;
        prefabStack_.pop_back();
        return spec;
    }

    // Sets what the object's keys say; on a prefab's instance (or its children) components and
    // children of the same kind / name are overridden instead of added.
    void apply(ObjectSpec& spec, const Json& j, const Place& at, bool overriding, int depth) {
        NoObjects none;
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& key = it.key();
            const Json& v = it.value();
            const Place here = at / key;
            try {
                if (key == "prefab") continue;
                if (key == "name") spec.name = readName(v, here);
                else if (key == "tag") {
                    if (!v.is_string() || v.get<std::string>().empty()) refuse(here, typeMismatch("a non-empty tag", v));
                    spec.tag = v.get<std::string>();
                } else if (key == "layer") {
                    FieldCodec<int>::read(v, spec.layer, none);
                    if (spec.layer < 0 || spec.layer > 31) refuse(here, fmt::format("expected a layer 0-31, got {}", spec.layer));
                } else if (key == "active") FieldCodec<bool>::read(v, spec.active, none);
                else if (key == "position") FieldCodec<glm::vec3>::read(v, spec.position, none);
                else if (key == "rotation") FieldCodec<glm::vec3>::read(v, spec.rotation, none);
                else if (key == "scale") FieldCodec<glm::vec3>::read(v, spec.scale, none);
                else if (key == "components") readComponents(spec, v, here, overriding, depth);
                else if (key == "children") readChildren(spec, v, here, overriding, depth < 0 ? -1 : depth + 1);
                else refuse(here, fmt::format("unknown key '{}' in an object (expected {})", key, kObjectKeys));
            } catch (const FieldError& e) {
                refuse(Place{here.file, here.pointer + e.where}, e.what());
            }
        }
    }

    std::string readName(const Json& v, const Place& at) {
        if (!v.is_string() || v.get<std::string>().empty()) refuse(at, typeMismatch("a non-empty name", v));
        const std::string name = v.get<std::string>();
        if (name.find('/') != std::string::npos) refuse(at, fmt::format("a name cannot contain '/' (paths use it): '{}'", name));
        return name;
    }

    void readComponents(ObjectSpec& spec, const Json& list, const Place& at, bool overriding, int depth) {
        if (!list.is_array()) refuse(at, typeMismatch("a list of components", list));
        std::map<const ComponentInfo*, std::size_t> seen; // overrides match the prefab's nth of a kind
        for (std::size_t i = 0; i < list.size(); ++i) {
            const Json& c = list[i];
            const Place here = at / i;
            const ComponentInfo& info = readKind(c, here);
            ComponentSpec* target = nullptr;
            if (overriding) {
                std::size_t nth = seen[&info]++;
                for (ComponentSpec& existing : spec.components)
                    if (existing.info == &info && nth-- == 0) {
                        target = &existing;
                        break;
                    }
            }
            if (!target) {
                spec.components.push_back(ComponentSpec{&info, {}, here});
                target = &spec.components.back();
            }
            readFields(*target, c, here, depth);
        }
    }

    const ComponentInfo& readKind(const Json& c, const Place& at) {
        if (!c.is_object()) refuse(at, typeMismatch("a component {\"type\": \"Kind\", ...fields}", c));
        if (!c.contains("type") || !c["type"].is_string()) refuse(at / "type", "a component needs \"type\": the name of its kind");
        const std::string kind = c["type"].get<std::string>();
        const ComponentInfo* info = registry_.find(kind);
        if (!info) {
            std::vector<std::string> kinds;
            for (const ComponentInfo& k : registry_.kinds()) kinds.push_back(k.kind);
            const std::string hint = closest(kind, kinds);
            refuse(at / "type", hint.empty() ? fmt::format("unknown component kind '{}'", kind)
                                             : fmt::format("unknown component kind '{}' (did you mean '{}'?)", kind, hint));
        }
        if (!info->create) refuse(at / "type", fmt::format("component kind '{}' cannot be created from a scene", kind));
        return *info;
    }

    void readFields(ComponentSpec& spec, const Json& c, const Place& at, int depth) {
        for (auto it = c.begin(); it != c.end(); ++it) {
            const std::string& name = it.key();
            if (name == "type") continue;
            const FieldInfo* field = spec.info->field(name);
            if (!field && name == "enabled") {
                if (!it.value().is_boolean()) refuse(at / name, typeMismatch("true or false", it.value()));
            } else if (!field) {
                std::vector<std::string> names;
                for (const FieldInfo& f : spec.info->fields) names.push_back(f.name);
                refuse(at / name, fmt::format("{} has no field '{}' (its fields: {})", spec.info->kind, name, joined(names)));
            }
            FieldSpec value{name, field, it.value(), at / name, depth};
            auto same = std::find_if(spec.fields.begin(), spec.fields.end(), [&](const FieldSpec& f) { return f.name == name; });
            if (same != spec.fields.end()) *same = std::move(value);
            else spec.fields.push_back(std::move(value));
        }
    }

    void readChildren(ObjectSpec& spec, const Json& list, const Place& at, bool overriding, int depth) {
        if (!list.is_array()) refuse(at, typeMismatch("a list of objects", list));
        std::vector<const ObjectSpec*> matched;
        for (std::size_t i = 0; i < list.size(); ++i) {
            const Json& c = list[i];
            ObjectSpec* existing = nullptr;
            if (overriding && c.is_object() && !c.contains("prefab") && c.contains("name") && c["name"].is_string())
                for (ObjectSpec& child : spec.children)
                    if (child.name == c["name"].get<std::string>() &&
                        std::find(matched.begin(), matched.end(), &child) == matched.end()) {
                        existing = &child;
                        break;
                    }
            if (existing) {
                matched.push_back(existing);
                apply(*existing, c, at / i, true, depth);
            } else {
                spec.children.push_back(readObject(c, at / i, depth));
            }
        }
    }

    const std::filesystem::path& contentDir_;
    const ComponentRegistry& registry_;
    std::vector<std::string> prefabStack_;
    std::map<std::string, Json> prefabs_;
};

// ---------------------------------------------------------------- the second pass

class SceneBuilder : public FieldContext {
public:
    SceneBuilder(World& world, const ComponentRegistry& registry, const AssetCatalogue& assets, std::size_t buildListSize)
        : world_(world), registry_(registry), assets_(assets), buildListSize_(buildListSize) {}

    void build(const std::vector<ObjectSpec>& roots) {
        for (const ObjectSpec& r : roots) create(r, nullptr);
        for (auto& [spec, component] : made_) setFields(*spec, *component);
    }

    SceneObject& resolveObject(std::string_view path) override {
        if (scope_) {
            auto alias = prefabNames_.find(scope_);
            const std::string_view scopeName = alias == prefabNames_.end() ? std::string_view() : alias->second;
            for (SceneObject* o : objects_)
                if (inside(*o, *scope_) && matches(*o, path, scope_, scopeName)) return *o;
        }
        for (SceneObject* o : objects_)
            if (matches(*o, path)) return *o;
        throw FieldError(fmt::format("no object '{}' in this scene", path), "/ref");
    }

    void checkAsset(AssetKind kind, std::string_view name) override {
        if (assets_.find(kind, name)) return;
        std::string exts;
        for (const std::string& e : AssetCatalogue::extensions(kind)) exts += (exts.empty() ? "" : "|") + e;
        std::string hint = closest(name, assets_.names(kind));
        throw FieldError(fmt::format("no {} named '{}' (expected a file {}{{{}}} in content/{}/){}", assetKindName(kind), name,
                                     name, exts, AssetCatalogue::folder(kind),
                                     hint.empty() ? "" : fmt::format("; did you mean '{}'?", hint)));
    }

    void checkCall(SceneObject& target, std::string_view call, std::optional<int> arg) override {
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
        if (info->arg == CallArg::BuildIndex && (*arg < 0 || static_cast<std::size_t>(*arg) >= buildListSize_))
            throw FieldError(fmt::format("build index {} is out of range: the build list has {} scenes", *arg, buildListSize_),
                             "/arg");
    }

private:
    // A name, or a path "Parent/Child" matched from its end; a leading '/' anchors at a root. Inside
    // a prefab's copy, its root also answers to the name it has in the prefab file.
    static bool matches(const SceneObject& o, std::string_view path, const SceneObject* scope = nullptr,
                        std::string_view scopeName = {}) {
        const bool anchored = !path.empty() && path.front() == '/';
        if (anchored) path.remove_prefix(1);
        const SceneObject* cur = &o;
        while (true) {
            const std::size_t slash = path.rfind('/');
            const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
            if (!cur || (cur->name() != last && !(cur == scope && !scopeName.empty() && scopeName == last))) return false;
            if (slash == std::string_view::npos) return !anchored || cur->parent() == nullptr;
            path = path.substr(0, slash);
            cur = cur->parent();
        }
    }

    static bool inside(const SceneObject& o, const SceneObject& root) {
        for (const SceneObject* p = &o; p; p = p->parent())
            if (p == &root) return true;
        return false;
    }

    void create(const ObjectSpec& spec, SceneObject* parent) {
        SceneObject& o = world_.createObject(spec.name, parent);
        objects_.push_back(&o);
        if (!spec.prefabName.empty()) prefabNames_[&o] = spec.prefabName;
        o.setTag(spec.tag);
        o.setLayer(spec.layer);
        o.transform().setLocalPosition(spec.position);
        o.transform().setLocalEulerAngles(spec.rotation);
        o.transform().setLocalScale(spec.scale);
        for (const ComponentSpec& c : spec.components) made_.emplace_back(&c, &o.adoptComponent(c.info->create()));
        for (const ObjectSpec& child : spec.children) create(child, &o);
        o.setActive(spec.active);
    }

    void setFields(const ComponentSpec& spec, Component& component) {
        for (const FieldSpec& f : spec.fields) {
            if (!f.info) {
                component.setEnabled(f.value.get<bool>());
                continue;
            }
            scope_ = &component.object();
            for (int up = 0; up < f.scopeUp && scope_->parent(); ++up) scope_ = scope_->parent();
            if (f.scopeUp < 0) scope_ = nullptr;
            try {
                f.info->read(component, f.value, *this);
            } catch (const FieldError& e) {
                refuse(Place{f.place.file, f.place.pointer + e.where}, fmt::format("{}.{}: {}", spec.info->kind, f.name, e.what()));
            }
        }
    }

    World& world_;
    const ComponentRegistry& registry_;
    const AssetCatalogue& assets_;
    std::size_t buildListSize_;
    std::vector<SceneObject*> objects_;
    SceneObject* scope_ = nullptr; // the prefab instance the field being read was written for
    std::map<const SceneObject*, std::string> prefabNames_;
    std::vector<std::pair<const ComponentSpec*, Component*>> made_;
};

std::string sceneName(const Json& scene, const Place& at) {
    if (!scene.is_object() || !scene.contains("name") || !scene["name"].is_string() ||
        scene["name"].get<std::string>().empty())
        refuse(at / "name", "a scene needs \"name\": a non-empty string");
    return scene["name"].get<std::string>();
}

} // namespace

// ---------------------------------------------------------------- SceneLoader

SceneLoader::SceneLoader(std::filesystem::path contentDir, const AssetCatalogue& assets)
    : contentDir_(std::move(contentDir)), assets_(assets) {}

const std::vector<SceneEntry>& SceneLoader::readBuildList() {
    buildList_.clear();
    const std::filesystem::path scenes = contentDir_ / "scenes";
    const std::filesystem::path path = scenes / "build.json";
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return buildList_;
    const Json j = readJsonFile(path);
    const Place at{std::make_shared<const std::string>(displayPath(path)), ""};
    if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array())
        refuse(at / "scenes", "a build list needs \"scenes\": a list of scene files, index 0 first");
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "scenes") refuse(at / it.key(), fmt::format("unknown key '{}' in the build list (expected scenes)", it.key()));
    std::vector<SceneEntry> list;
    for (std::size_t i = 0; i < j["scenes"].size(); ++i) {
        const Json& f = j["scenes"][i];
        const Place here = at / "scenes" / i;
        if (!f.is_string()) refuse(here, typeMismatch("a scene file name", f));
        if (!staysInside(f.get<std::string>())) refuse(here, fmt::format("'{}' must be a file name inside {}", f.get<std::string>(), displayPath(scenes)));
        const std::filesystem::path file = scenes / f.get<std::string>();
        if (!std::filesystem::is_regular_file(file, ec)) refuse(here, fmt::format("no scene file {}", displayPath(file)));
        SceneEntry entry = entryForFile(file);
        for (std::size_t k = 0; k < list.size(); ++k)
            if (list[k].name == entry.name)
                refuse(here, fmt::format("a second scene named '{}' (scene {} has that name)", entry.name, k));
        list.push_back(std::move(entry));
    }
    buildList_ = std::move(list);
    return buildList_;
}

SceneEntry SceneLoader::entryForFile(const std::filesystem::path& file) const {
    const Json j = readJsonFile(file);
    return {sceneName(j, Place{std::make_shared<const std::string>(displayPath(file)), ""}), displayPath(file)};
}

SceneManager::Instantiate SceneLoader::prepare(const SceneEntry& entry, const ComponentRegistry& registry) const {
    if (entry.file.empty()) throw SceneError(fmt::format("scene '{}' has no file", entry.name));
    const Json j = readJsonFile(entry.file);
    auto roots = std::make_shared<std::vector<ObjectSpec>>(
        SpecReader(contentDir_, registry).readScene(j, Place{std::make_shared<const std::string>(entry.file), ""}));
    const std::size_t buildListSize = buildList_.size();
    const AssetCatalogue& assets = assets_;
    return [roots, &registry, &assets, buildListSize](World& world) {
        SceneBuilder(world, registry, assets, buildListSize).build(*roots);
    };
}

void SceneLoader::install(World& world) {
    world.scenes().setBuildList(readBuildList());
    world.scenes().setPrepare([this, &world](const SceneEntry& entry) {
        return prepare(entry, world.service<ComponentRegistry>());
    });
}

} // namespace engine
