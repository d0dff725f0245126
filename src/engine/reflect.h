// Component declarations: each component kind declares once, next to its class, the fields a
// scene may set and the operations a scene may call (button clicks, toggle and slider changes).
// The scene loader, the scenario runner and `dump` all go through these declarations.
//
//   class Mision : public engine::Component {
//       CITYDRIVE_COMPONENT(Mision)
//   public:
//       float cuentatras = 0;
//       engine::Handle<engine::SceneObject> objetivo;
//       void AcceptMision();
//       static void describe(engine::ComponentType<Mision>& t) {
//           t.field("cuentatras", &Mision::cuentatras).field("objetivo", &Mision::objetivo)
//            .call("AcceptMision", &Mision::AcceptMision);
//       }
//   };
//
// Values travel as JSON: scene files hold them, `print field` and `dump` show them.
#pragma once
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/object.h"
#include "engine/transform.h"

namespace engine {

using Json = nlohmann::json;

// ---- value types that scenes set beyond the plain ones

// A set of layers, one bit per layer 0..31. Scenes write a number or a list of layer numbers.
struct LayerMask {
    std::uint32_t bits = 0;
    bool contains(int layer) const { return layer >= 0 && layer < 32 && (bits >> layer) & 1u; }
};

// Rotation given in a scene as Euler degrees [x, y, z].
struct Rotation {
    glm::quat value{1, 0, 0, 0};
};

// An asset named in a scene; the loader checks that it exists.
enum class AssetKind { Mesh, Material, Texture, AudioClip };
template <AssetKind K>
struct Asset {
    std::string name;
    bool empty() const { return name.empty(); }
};
using MeshAsset = Asset<AssetKind::Mesh>;
using MaterialAsset = Asset<AssetKind::Material>;
using TextureAsset = Asset<AssetKind::Texture>;
using AudioClipAsset = Asset<AssetKind::AudioClip>;
const char* assetKindName(AssetKind k);

// A button click or a toggle / slider change as wired in a scene: call `call` on the first
// component of `target` that offers it, with `arg` when given.
struct Binding {
    Handle<SceneObject> target;
    std::string call;
    std::optional<int> arg;
};

// ---- reading and writing field values

// What was wrong with a value; `where` is the JSON path below the field ("/2/ref").
class FieldError : public std::runtime_error {
public:
    explicit FieldError(const std::string& what, std::string where = "")
        : std::runtime_error(what), where(std::move(where)) {}
    std::string where;
};

class FieldContext {
public:
    virtual ~FieldContext() = default;
    // The object at a name or path in the scene being read; FieldError when there is none.
    virtual SceneObject& resolveObject(std::string_view path) = 0;
    // FieldError when the asset does not exist.
    virtual void checkAsset(AssetKind kind, std::string_view name) = 0;
    // FieldError unless some component on the target offers the call, taking an integer exactly
    // when arg is given (and a build index in range when the call loads a scene by index).
    virtual void checkCall(SceneObject& target, std::string_view call, std::optional<int> arg) = 0;
};

std::string typeMismatch(const char* expected, const Json& got);

// FieldError unless every number in `j` (the value itself, or each element of a list) is at least
// `min`, or above it when `exclusive`. Values of another type are left to the field's reader.
void checkLowerBound(const Json& j, double min, bool exclusive);
// ... unless every number is from `min` to `max`, both included.
void checkRange(const Json& j, double min, double max);

template <class T, class = void>
struct FieldCodec; // specialised below for every supported type

template <>
struct FieldCodec<bool> {
    static constexpr const char* kName = "bool";
    static void read(const Json& j, bool& v, FieldContext&) {
        if (!j.is_boolean()) throw FieldError(typeMismatch("true or false", j));
        v = j.get<bool>();
    }
    static Json write(const bool& v) { return v; }
};

template <>
struct FieldCodec<int> {
    static constexpr const char* kName = "int";
    static void read(const Json& j, int& v, FieldContext&);
    static Json write(const int& v) { return v; }
};

template <>
struct FieldCodec<float> {
    static constexpr const char* kName = "float";
    static void read(const Json& j, float& v, FieldContext&) {
        if (!j.is_number()) throw FieldError(typeMismatch("a number", j));
        v = j.get<float>();
        if (!std::isfinite(v))
            throw FieldError("expected a finite number, got " + j.dump() + " (too large for a float)");
    }
    static Json write(const float& v) { return v; }
};

template <>
struct FieldCodec<std::string> {
    static constexpr const char* kName = "string";
    static void read(const Json& j, std::string& v, FieldContext&) {
        if (!j.is_string()) throw FieldError(typeMismatch("a string", j));
        v = j.get<std::string>();
    }
    static Json write(const std::string& v) { return v; }
};

template <>
struct FieldCodec<glm::vec3> {
    static constexpr const char* kName = "vector3";
    static void read(const Json& j, glm::vec3& v, FieldContext&);
    static Json write(const glm::vec3& v) { return Json::array({v.x, v.y, v.z}); }
};

template <>
struct FieldCodec<glm::vec2> {
    static constexpr const char* kName = "vector2";
    static void read(const Json& j, glm::vec2& v, FieldContext&);
    static Json write(const glm::vec2& v) { return Json::array({v.x, v.y}); }
};

// Colours are [r, g, b, a] (a may be left out), each 0..1.
template <>
struct FieldCodec<glm::vec4> {
    static constexpr const char* kName = "colour";
    static void read(const Json& j, glm::vec4& v, FieldContext&);
    static Json write(const glm::vec4& v) { return Json::array({v.r, v.g, v.b, v.a}); }
};

template <>
struct FieldCodec<Rotation> {
    static constexpr const char* kName = "rotation";
    static void read(const Json& j, Rotation& v, FieldContext& c);
    static Json write(const Rotation& v);
};

template <>
struct FieldCodec<LayerMask> {
    static constexpr const char* kName = "layer mask";
    static void read(const Json& j, LayerMask& v, FieldContext&);
    static Json write(const LayerMask& v) { return v.bits; }
};

template <AssetKind K>
struct FieldCodec<Asset<K>> {
    static constexpr const char* kName = "asset";
    static void read(const Json& j, Asset<K>& v, FieldContext& c) {
        if (j.is_null()) {
            v.name.clear();
            return;
        }
        if (!j.is_string()) throw FieldError(typeMismatch("an asset name", j));
        v.name = j.get<std::string>();
        c.checkAsset(K, v.name);
    }
    static Json write(const Asset<K>& v) { return v.name.empty() ? Json() : Json(v.name); }
};

// {"ref": "Name"} or {"ref": "Parent/Child"}; null leaves the reference empty.
SceneObject* readObjectRef(const Json& j, FieldContext& c);
Json writeObjectRef(const SceneObject* o);

template <>
struct FieldCodec<Handle<SceneObject>> {
    static constexpr const char* kName = "object reference";
    static void read(const Json& j, Handle<SceneObject>& v, FieldContext& c) {
        v = Handle<SceneObject>(readObjectRef(j, c));
    }
    static Json write(const Handle<SceneObject>& v) { return writeObjectRef(v.get()); }
};

// A reference to the component of the field's kind on the named object.
template <class T>
struct FieldCodec<Handle<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    static constexpr const char* kName = "component reference";
    static void read(const Json& j, Handle<T>& v, FieldContext& c) {
        SceneObject* o = readObjectRef(j, c);
        if (!o) {
            v.reset();
            return;
        }
        v = o->getComponent<T>();
        if (!v) throw FieldError("object '" + o->path() + "' has no component of the kind this field needs", "/ref");
    }
    static Json write(const Handle<T>& v) { return writeObjectRef(v ? &v->object() : nullptr); }
};

template <>
struct FieldCodec<Binding> {
    static constexpr const char* kName = "binding";
    static void read(const Json& j, Binding& v, FieldContext& c);
    static Json write(const Binding& v);
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static constexpr const char* kName = "list";
    static void read(const Json& j, std::vector<T>& v, FieldContext& c) {
        if (!j.is_array()) throw FieldError(typeMismatch("a list", j));
        std::vector<T> out(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            try {
                FieldCodec<T>::read(j[i], out[i], c);
            } catch (FieldError& e) {
                throw FieldError(e.what(), "/" + std::to_string(i) + e.where);
            }
        }
        v = std::move(out);
    }
    static Json write(const std::vector<T>& v) {
        Json a = Json::array();
        for (const T& x : v) a.push_back(FieldCodec<T>::write(x));
        return a;
    }
};

// ---- declarations

struct FieldInfo {
    std::string name;
    std::string typeName;
    std::function<void(Component&, const Json&, FieldContext&)> read;
    std::function<Json(const Component&)> write;
    // Not empty for a reference the component cannot do without: what belongs there.
    std::string required;
    // Not empty for a reference the component can do without but a scene almost surely means to
    // set (left empty, a part of the component silently does nothing): what belongs there.
    std::string expected;
};

// What a call's integer argument means, so that the loader can check it.
enum class CallArg { Int, BuildIndex, Amount /* a sum of coins: 0 or more */ };

struct CallInfo {
    std::string name;
    bool takesInt = false;
    CallArg arg = CallArg::Int;
    std::function<void(Component&, int)> invoke;
};

struct ComponentInfo {
    std::string kind;
    std::function<std::unique_ptr<Component>()> create;
    std::function<bool(const Component&)> isInstance;
    std::vector<FieldInfo> fields;
    std::vector<CallInfo> calls;

    const FieldInfo* field(std::string_view name) const;
    const CallInfo* call(std::string_view name) const;
};

template <class T>
class ComponentType {
public:
    explicit ComponentType(ComponentInfo& info) : info_(info) {}

    template <class V, class C>
    requires std::is_base_of_v<C, T> ComponentType& field(std::string name, V C::*member) {
        info_.fields.push_back(
            FieldInfo{std::move(name),
                      FieldCodec<V>::kName,
                      [member](Component& c, const Json& j, FieldContext& ctx) {
                          FieldCodec<V>::read(j, static_cast<T&>(c).*member, ctx);
                      },
                      [member](const Component& c) { return FieldCodec<V>::write(static_cast<const T&>(c).*member); },
                      {},
                      {}});
        return *this;
    }
    // The field declared last takes only numbers of at least `min` (every element, for vectors and
    // lists); the loader refuses others with the field's place and the range.
    ComponentType& atLeast(double min) {
        return checkedBy([min](const Json& j) { checkLowerBound(j, min, false); });
    }
    // ... only numbers greater than `min`.
    ComponentType& above(double min) {
        return checkedBy([min](const Json& j) { checkLowerBound(j, min, true); });
    }
    // ... only numbers from `min` to `max`: for physical values, the range the simulation stays
    // finite in.
    ComponentType& within(double min, double max) {
        return checkedBy([min, max](const Json& j) { checkRange(j, min, max); });
    }
    // The field declared last is a reference the component cannot do without; `what` says what
    // belongs there, for the loader's refusal of a scene that leaves it empty.
    ComponentType& required(std::string what) {
        info_.fields.back().required = std::move(what);
        return *this;
    }
    // The field declared last is a reference the component can do without, though a scene that
    // leaves it empty has almost surely forgotten it: the loader says so once, naming the object,
    // the field and `what` belongs there, and the scene runs on.
    ComponentType& expected(std::string what) {
        info_.fields.back().expected = std::move(what);
        return *this;
    }

    template <class C>
    requires std::is_base_of_v<C, T> ComponentType& call(std::string name, void (C::*op)()) {
        info_.calls.push_back(
            {std::move(name), false, CallArg::Int, [op](Component& c, int) { (static_cast<T&>(c).*op)(); }});
        return *this;
    }
    template <class C>
    requires std::is_base_of_v<C, T> ComponentType& call(std::string name, void (C::*op)(int),
                                                         CallArg arg = CallArg::Int) {
        info_.calls.push_back({std::move(name), true, arg, [op](Component& c, int a) { (static_cast<T&>(c).*op)(a); }});
        return *this;
    }
    // A declaration may reuse its base class's fields and calls.
    template <class Base>
    ComponentType& inherit() {
        ComponentType<Base> base(info_);
        Base::describe(base);
        return *this;
    }

private:
    // The field declared last is read only once `check` has passed its value.
    template <class Check>
    ComponentType& checkedBy(Check check) {
        FieldInfo& f = info_.fields.back();
        f.read = [read = std::move(f.read), check](Component& c, const Json& j, FieldContext& ctx) {
            check(j);
            read(c, j, ctx);
        };
        return *this;
    }

    ComponentInfo& info_;
};

template <class T>
concept Describable = requires(ComponentType<T>& t) {
    T::describe(t);
};

// The set of component kinds an app knows, by the name scene files use.
class ComponentRegistry {
public:
    template <class T>
    void add() {
        ComponentInfo info;
        info.kind = std::string(T::kKind);
        if constexpr (std::is_default_constructible_v<T>) info.create = [] { return std::make_unique<T>(); };
        info.isInstance = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
        if constexpr (Describable<T>) {
            ComponentType<T> t(info);
            T::describe(t);
        }
        addInfo(std::move(info));
    }
    void addInfo(ComponentInfo info);

    const ComponentInfo* find(std::string_view kind) const;
    const ComponentInfo* infoFor(const Component& c) const { return find(c.kind()); }
    const std::vector<ComponentInfo>& kinds() const { return kinds_; }

    // The first component on the object that offers the call; null when none does.
    std::pair<Component*, const CallInfo*> findCall(SceneObject& target, std::string_view call) const;
    // Runs a binding; false (nothing called) when its target is gone or offers no such call.
    bool invoke(const Binding& b) const;

private:
    std::vector<ComponentInfo> kinds_;
};

} // namespace engine
