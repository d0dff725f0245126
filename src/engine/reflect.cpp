/*
 * Converts JSON fields to typed values and back, and runs the operations that bindings name. The
 * readers throw FieldError with a reason and, for a part of a value, its place, such as "/2" for a
 * list's third element. A binding is checked when read, against its resolved target, and its
 * operation is looked up again on the target's components when invoked.
 */
#include "engine/reflect.h"

#include "engine/world.h"

#include <cmath>
#include <fmt/format.h>
#include <limits>

namespace engine {

const char* assetKindName(AssetKind k) {
    switch (k) {
    case AssetKind::Mesh: return "mesh";
    case AssetKind::Material: return "material";
    case AssetKind::Texture: return "texture";
    case AssetKind::AudioClip: return "audio clip";
    }
    return "asset";
}

std::string typeMismatch(const char* expected, const Json& got) {
    const char* kind = got.is_null()      ? "null"
                       : got.is_boolean() ? "a boolean"
                       : got.is_number()  ? "a number"
                       : got.is_string()  ? "a string"
                       : got.is_array()   ? "a list"
                                          : "an object";
    return std::string("expected ") + expected + ", got " + kind;
}

namespace {
// Calls check(number, where) for the value itself, or for each element of a list.
template <class Check>
void forEachNumber(const Json& j, Check check) {
    // Anything that is not a number is passed over, including lists within a list, so the bounds
    // checks built on this do not complain about types.
    if (!j.is_array()) {
        if (j.is_number()) check(j, "");
        return;
    }
    for (std::size_t i = 0; i < j.size(); ++i)
        if (j[i].is_number()) check(j[i], "/" + std::to_string(i));
}
} // namespace

void checkLowerBound(const Json& j, double min, bool exclusive) {
    forEachNumber(j, [&](const Json& n, const std::string& where) {
        const double d = n.get<double>();
        // With min 0, a value of 0 passes the inclusive test and fails the exclusive one.
        if (exclusive ? d > min : d >= min) return;
        throw FieldError(fmt::format("expected a number {} {}, got {}", exclusive ? ">" : ">=", min, n.dump()), where);
    });
}

void checkRange(const Json& j, double min, double max) {
    forEachNumber(j, [&](const Json& n, const std::string& where) {
        const double d = n.get<double>();
        if (d >= min && d <= max) return;
        throw FieldError(fmt::format("expected a number from {} to {}, got {}", min, max, n.dump()), where);
    });
}

void FieldCodec<int>::read(const Json& j, int& v, FieldContext&) {
    if (!j.is_number()) throw FieldError(typeMismatch("a whole number", j));
    const double d = j.get<double>();
    // Going through double lets 3.0 pass as 3 while 3.5 is refused. The range is tested before the
    // cast, because converting an out-of-range double to int is undefined; a double holds every
    // 32-bit integer exactly.
    if (std::floor(d) != d || d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max())
        throw FieldError("expected a whole number within 32 bits, got " + j.dump());
    v = static_cast<int>(d);
}

namespace {
// The callers' counts must not exceed 4, the size of the vector filled here. A list of the wrong
// length is reported with the expected form.
glm::vec4 readNumbers(const Json& j, std::size_t minCount, std::size_t maxCount, const char* expected) {
    if (!j.is_array() || j.size() < minCount || j.size() > maxCount) throw FieldError(typeMismatch(expected, j));
    // The last component starts at 1, so a colour given as three numbers comes out with alpha 1;
    // the vec2 and vec3 readers drop the unused components.
    glm::vec4 out(0, 0, 0, 1);
    for (std::size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) throw FieldError(typeMismatch("a number", j[i]), "/" + std::to_string(i));
        out[static_cast<int>(i)] = j[i].get<float>();
        // A number such as 1e39 is valid JSON and fits a double, but not a float.
        if (!std::isfinite(out[static_cast<int>(i)]))
            throw FieldError("expected a finite number, got " + j[i].dump() + " (too large for a float)",
                             "/" + std::to_string(i));
    }
    return out;
}
} // namespace

void FieldCodec<glm::vec3>::read(const Json& j, glm::vec3& v, FieldContext&) {
    v = glm::vec3(readNumbers(j, 3, 3, "[x, y, z]"));
}

void FieldCodec<glm::vec2>::read(const Json& j, glm::vec2& v, FieldContext&) {
    v = glm::vec2(readNumbers(j, 2, 2, "[x, y]"));
}

void FieldCodec<glm::vec4>::read(const Json& j, glm::vec4& v, FieldContext&) {
    v = readNumbers(j, 3, 4, "a colour [r, g, b, a]");
}

void FieldCodec<Rotation>::read(const Json& j, Rotation& v, FieldContext&) {
    v.value = quatFromEuler(glm::vec3(readNumbers(j, 3, 3, "Euler angles [x, y, z] in degrees")));
}

Json FieldCodec<Rotation>::write(const Rotation& v) {
    // Several sets of Euler angles describe one rotation, so the angles written may differ from
    // those once read.
    const glm::vec3 e = eulerFromQuat(v.value);
    return Json::array({e.x, e.y, e.z});
}

void FieldCodec<LayerMask>::read(const Json& j, LayerMask& v, FieldContext&) {
    // The second test admits non-negative values stored as signed integers. A negative number
    // falls through to the list check and is refused there as a type mismatch.
    if (j.is_number_unsigned() || (j.is_number_integer() && j.get<long long>() >= 0)) {
        const auto bits = j.get<unsigned long long>();
        if (bits > 0xffffffffull) throw FieldError("expected a layer mask within 32 bits, got " + j.dump());
        v.bits = static_cast<std::uint32_t>(bits);
        return;
    }
    if (!j.is_array()) throw FieldError(typeMismatch("a layer mask (a number, or a list of layers 0-31)", j));
    // Each listed layer sets one bit: [0, 3] gives 1 + 8 = 9. Repeating a layer changes nothing,
    // and an empty list gives a mask of 0.
    std::uint32_t bits = 0;
    for (std::size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number_integer() || j[i].get<int>() < 0 || j[i].get<int>() > 31)
            throw FieldError("expected a layer number 0-31, got " + j[i].dump(), "/" + std::to_string(i));
        bits |= 1u << j[i].get<int>();
    }
    v.bits = bits;
}

SceneObject* readObjectRef(const Json& j, FieldContext& c) {
    if (j.is_null()) return nullptr;
    // contains must come before the indexing, because nlohmann::json does not define reading a
    // missing key from a const object. The size test refuses extra keys beside "ref".
    if (!j.is_object() || !j.contains("ref") || !j["ref"].is_string() || j.size() != 1)
        throw FieldError(typeMismatch("a reference {\"ref\": \"Name\"}", j));
    return &c.resolveObject(j["ref"].get<std::string>());
}

// The path starts at the root object's name, as in "Car/Wheel". No object becomes null, which
// readObjectRef turns back into nullptr.
Json writeObjectRef(const SceneObject* o) { return o ? Json{{"ref", o->path()}} : Json(); }

void FieldCodec<Binding>::read(const Json& j, Binding& v, FieldContext& c) {
    if (!j.is_object()) throw FieldError(typeMismatch("a binding {\"target\", \"call\", \"arg\"}", j));
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "target" && it.key() != "call" && it.key() != "arg")
            throw FieldError("unknown key '" + it.key() + "' in a binding (expected target, call, arg)",
                             "/" + it.key());
    if (!j.contains("target") || !j["target"].is_string())
        throw FieldError("a binding needs \"target\": the name of an object", "/target");
    if (!j.contains("call") || !j["call"].is_string())
        throw FieldError("a binding needs \"call\": the name of an operation", "/call");
    // Filled aside and moved into v at the end, so a read that throws leaves v as it was.
    Binding b;
    try {
        b.target = Handle<SceneObject>(&c.resolveObject(j["target"].get<std::string>()));
    } catch (FieldError& e) {
        // Thrown again to add the place, so that the message points at the key within the binding.
        throw FieldError(e.what(), "/target");
    }
    b.call = j["call"].get<std::string>();
    if (j.contains("arg")) {
        int arg = 0;
        try {
            // The argument follows the rules for int fields: 2.0 is accepted, 2.5 is not.
            FieldCodec<int>::read(j["arg"], arg, c);
        } catch (FieldError& e) {
            throw FieldError(e.what(), "/arg");
        }
        b.arg = arg;
    }
    try {
        // Comes last because it needs both the resolved target and the argument, if there is one.
        c.checkCall(*b.target, b.call, b.arg);
    } catch (FieldError& e) {
        throw FieldError(e.what(), e.where.empty() ? "/call" : e.where); // checkCall may blame "/arg"
    }
    v = std::move(b);
}

Json FieldCodec<Binding>::write(const Binding& v) {
    Json j{{"target", v.target ? v.target->path() : std::string()}, {"call", v.call}};
    // An unset argument is left out rather than written as 0, so it is still unset when read back.
    if (v.arg) j["arg"] = *v.arg;
    return j;
}

const FieldInfo* ComponentInfo::field(std::string_view name) const {
    for (const FieldInfo& f : fields)
        if (f.name == name) return &f;
    return nullptr;
}

const CallInfo* ComponentInfo::call(std::string_view name) const {
    for (const CallInfo& c : calls)
        if (c.name == name) return &c;
    return nullptr;
}

// Adding a kind again replaces its entry in place, so addInfo does not create duplicates and the
// kind keeps its position.
void ComponentRegistry::addInfo(ComponentInfo info) {
    for (ComponentInfo& k : kinds_)
        if (k.kind == info.kind) {
            k = std::move(info);
            return;
        }
    kinds_.push_back(std::move(info));
}

const ComponentInfo* ComponentRegistry::find(std::string_view kind) const {
    for (const ComponentInfo& k : kinds_)
        if (k.kind == kind) return &k;
    return nullptr;
}

std::pair<Component*, const CallInfo*> ComponentRegistry::findCall(SceneObject& target, std::string_view call) const {
    for (const auto& c : target.components()) {
        // Destroyed components can still be in the list. Among the live ones the first that offers
        // the call wins, so a later component with a call of the same name is not reached.
        if (c->destroyed()) continue;
        if (const ComponentInfo* info = infoFor(*c))
            if (const CallInfo* ci = info->call(call)) return {c.get(), ci};
    }
    return {nullptr, nullptr};
}

// False means nothing was run: the target is gone, or no live component on it offers the call.
// True means the call was handed to guard, not that it succeeded.
bool ComponentRegistry::invoke(const Binding& b) const {
    SceneObject* target = b.target.get();
    if (!target) return false;
    auto [component, call] = findCall(*target, b.call);
    if (!component) return false;
    // The lambda copies component and call by name because C++17 does not let it capture
    // structured bindings directly. A binding without an argument passes 0.
    target->world().guard(*component, b.call.c_str(),
                          [&, component = component, call = call] { call->invoke(*component, b.arg.value_or(0)); });
    return true;
}

} // namespace engine
