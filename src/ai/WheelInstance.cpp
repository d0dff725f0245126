/*
 * Reads and writes a wheel pair as a JSON object with two references, checking the member names
 * before either one is read.
 */
#include "ai/WheelInstance.h"

namespace {

template <class T>
void readMember(const engine::Json& j, const char* key, T& out, engine::FieldContext& c) {
    auto it = j.find(key);
    if (it == j.end()) {
        // A member left out resets the reference to its default, so no earlier value survives.
        out = T();
        return;
    }
    try {
        engine::FieldCodec<T>::read(*it, out, c);
    } catch (engine::FieldError& e) {
        // The member's name goes in front of the inner location, so an error within the mesh
        // reference is placed at /_wheelMesh followed by the inner path.
        throw engine::FieldError(e.what(), std::string("/") + key + e.where);
    }
}

} // namespace

void engine::FieldCodec<WheelInstance>::read(const Json& j, WheelInstance& v, FieldContext& c) {
    if (!j.is_object()) throw FieldError(typeMismatch("an object with _wheelCollider and _wheelMesh", j));
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "_wheelCollider" && it.key() != "_wheelMesh")
            throw FieldError("unknown member '" + it.key() + "' (expected _wheelCollider or _wheelMesh)",
                             "/" + it.key());
    readMember(j, "_wheelCollider", v._wheelCollider, c);
    readMember(j, "_wheelMesh", v._wheelMesh, c);
}

engine::Json engine::FieldCodec<WheelInstance>::write(const WheelInstance& v) {
    return Json{{"_wheelCollider", FieldCodec<Handle<physics::PhysicsWheel>>::write(v._wheelCollider)},
                {"_wheelMesh", FieldCodec<Handle<SceneObject>>::write(v._wheelMesh)}};
}
