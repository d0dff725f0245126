/*
 * Compares the overlapping pairs of this physics step with those of the last one and calls the
 * trigger handlers for the differences. update() filters and sorts the new pairs, matches them
 * against contacts_, queues the calls, swaps the lists and only then delivers. Each call goes to
 * both sides, and on each side to the collider's object and to its body object if that is another
 * one.
 */
#include "engine/triggers.h"

#include <algorithm>

#include "engine/collider.h"
#include "engine/object.h"
#include "engine/world.h"

namespace engine {

void TriggerDispatcher::update(const std::vector<ContactPair>& current) {
    next_.clear();
    for (const ContactPair& p : current) {
        if (!p.a || !p.b || p.a == p.b) continue;
        if (!p.a->live() || !p.b->live()) continue;
        if (!p.a->isTrigger && !p.b->isTrigger) continue;
        // At least one side needs a body object; two colliders without one make no contact.
        if (!p.a->bodyObject() && !p.b->bodyObject()) continue;
        Collider* a = p.a;
        Collider* b = p.b;
        // Ordering by serial gives (a, b) and (b, a) the same key, so the unique pass below can
        // drop repeats.
        if (a->serial() > b->serial()) std::swap(a, b);
        next_.push_back({a->serial(), b->serial(), Handle<Collider>(a), Handle<Collider>(b), a->contactEpoch(),
                         b->contactEpoch(), false});
    }
    std::sort(next_.begin(), next_.end(),
              [](const Contact& x, const Contact& y) { return x.keyA != y.keyA ? x.keyA < y.keyA : x.keyB < y.keyB; });
    next_.erase(std::unique(next_.begin(), next_.end(),
                            [](const Contact& x, const Contact& y) { return x.keyA == y.keyA && x.keyB == y.keyB; }),
                next_.end());

    // Decide every call before making any, so handlers that change colliders cannot confuse the
    // bookkeeping of this step.
    std::vector<Pending>& calls = pending_;
    calls.clear();
    for (Contact& c : next_) {
        Contact* old = findContact(c.keyA, c.keyB);
        // A changed epoch means the old contact was cut and this is a new one, so it enters again.
        // The old one is still marked seen below, which keeps it from also sending an exit.
        const bool continues = old && old->epochA == c.epochA && old->epochB == c.epochB;
        if (old) old->seen = true;
        calls.push_back({continues ? Call::Stay : Call::Enter, c.a, c.b});
    }
    for (Contact& old : contacts_) {
        if (old.seen) continue;
        const bool cutOff = !old.a || !old.b || !old.a->live() || !old.b->live() ||
                            old.a->contactEpoch() != old.epochA || old.b->contactEpoch() != old.epochB;
        if (!cutOff) calls.push_back({Call::Exit, old.a, old.b});
    }
    // Must come before delivery, so that handlers already see the new contact count, and after the
    // exits, which read the old list.
    contacts_.swap(next_);

    for (Pending& p : calls) {
        // An earlier handler in this loop may have destroyed either collider.
        if (!p.a || !p.b) continue;
        deliverBoth(p.call, *p.a, *p.b);
    }
    calls.clear();
}

TriggerDispatcher::Contact* TriggerDispatcher::findContact(std::uint64_t keyA, std::uint64_t keyB) {
    // Relies on contacts_ being sorted by keyA, then keyB, as update() leaves it.
    auto it = std::lower_bound(contacts_.begin(), contacts_.end(), std::pair{keyA, keyB},
                               [](const Contact& c, const std::pair<std::uint64_t, std::uint64_t>& k) {
                                   return c.keyA != k.first ? c.keyA < k.first : c.keyB < k.second;
                               });
    if (it != contacts_.end() && it->keyA == keyA && it->keyB == keyB) return &*it;
    return nullptr;
}

void TriggerDispatcher::deliverBoth(Call call, Collider& a, Collider& b) {
    deliver(call, a, b);
    deliver(call, b, a);
}

void TriggerDispatcher::deliver(Call call, Collider& self, Collider& other) {
    if (self.destroyed() || other.destroyed()) return;
    SceneObject& own = self.object();
    deliverToObject(call, own, other);
    SceneObject* body = self.bodyObject();
    if (body && body != &own) deliverToObject(call, *body, other);
}

void TriggerDispatcher::deliverToObject(Call call, SceneObject& receiver, Collider& other) {
    if (!receiver.activeInHierarchy() || receiver.destroyed()) return;
    World& world = receiver.world();
    // Components added by a handler wait for the next step.
    const std::size_t n = receiver.components().size();
    // The size is read again on each round because a handler may remove components at once, which
    // shortens the list.
    for (std::size_t i = 0; i < n && i < receiver.components().size(); ++i) {
        Component* c = receiver.components()[i].get();
        if (!c->isActiveAndEnabled() || other.destroyed()) continue;
        switch (call) {
        case Call::Enter: world.guard(*c, "trigger enter", [&] { c->triggerEnter(other); }); break;
        case Call::Stay: world.guard(*c, "trigger stay", [&] { c->triggerStay(other); }); break;
        case Call::Exit: world.guard(*c, "trigger exit", [&] { c->triggerExit(other); }); break;
        }
    }
}

} // namespace engine
