// Turns the overlapping pairs reported after each physics step into trigger enter, stay and exit
// calls. A contact that ends because a collider was disabled, deactivated or destroyed ends
// without an exit; one that starts again afterwards is a new enter.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/handle.h"
#include "engine/physics_backend.h"

namespace engine {

class Collider;
class SceneObject;

class TriggerDispatcher {
public:
    // Room for the trigger contacts of a busy city from the first step: a list that grew in the
    // middle of play would allocate in that frame.
    static constexpr std::size_t kReservedContacts = 1024;

    TriggerDispatcher() {
        contacts_.reserve(kReservedContacts);
        next_.reserve(kReservedContacts);
        pending_.reserve(2 * kReservedContacts);
    }
    void update(const std::vector<ContactPair>& current);
    void clear() { contacts_.clear(); }
    std::size_t contactCount() const { return contacts_.size(); }

private:
    struct Contact {
        std::uint64_t keyA, keyB;
        Handle<Collider> a, b;
        std::uint32_t epochA, epochB;
        bool seen;
    };
    enum class Call { Enter, Stay, Exit };
    struct Pending {
        Call call;
        Handle<Collider> a, b;
    };
    static void deliver(Call call, Collider& self, Collider& other);
    static void deliverToObject(Call call, SceneObject& receiver, Collider& other);
    static void deliverBoth(Call call, Collider& a, Collider& b);
    Contact* findContact(std::uint64_t keyA, std::uint64_t keyB);

    std::vector<Contact> contacts_; // ordered by key
    std::vector<Contact> next_;
    std::vector<Pending> pending_; // reused each step, so a steady frame allocates nothing
};

} // namespace engine
