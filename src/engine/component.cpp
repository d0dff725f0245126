/*
 * Carries out what the base class offers every component: switching on and off, routines started
 * by name, and shortcuts to the world's services. The shortcuts go through object_ without a null
 * test, so they need a component already attached to an object.
 */
#include "engine/component.h"

#include "engine/world.h"

namespace engine {

Component::~Component() = default;

void Component::setEnabled(bool enabled) {
    // Keeps the callbacks below to real changes of the flag.
    if (enabled_ == enabled) return;
    // Set before the callback, because overrides such as the audio source's ask
    // isActiveAndEnabled() there.
    enabled_ = enabled;
    object_->world().guard(*this, "enable", [&] { onEnabledChanged(enabled); });
    if (enabled) object_->world().componentEnabled(*this);
}

bool Component::isActiveAndEnabled() const {
    // The order matters: the object is asked only once the component is known to be alive and
    // attached.
    return enabled_ && life_->alive && object_ && object_->activeInHierarchy();
}

Transform& Component::transform() const { return object_->transform(); }
World& Component::world() const { return object_->world(); }
Time& Component::time() const { return world().time(); }
Input& Component::input() const { return world().input(); }
Log& Component::log() const { return world().log(); }
Random& Component::random() const { return world().random(); }
DebugDraw& Component::debugDraw() const { return world().debugDraw(); }
SceneManager& Component::scenes() const { return world().scenes(); }
PreferenceStore& Component::prefs() const { return world().prefs(); }

void Component::startRoutine(Routine routine) { world().startRoutine(*this, std::move(routine)); }

void Component::startRoutine(std::string_view name) {
    for (const NamedRoutine& r : namedRoutines_)
        if (r.name == name) return startRoutine(r.make());
    throw EngineError("no routine named '" + std::string(name) + "' on " + std::string(kind()));
}

void Component::registerRoutine(std::string name, std::function<Routine()> make) {
    // Registering a name again replaces its factory, so names stay unique and the lookups can stop
    // at the first match.
    for (NamedRoutine& r : namedRoutines_)
        if (r.name == name) {
            r.make = std::move(make);
            return;
        }
    namedRoutines_.push_back({std::move(name), std::move(make)});
}

bool Component::hasRoutine(std::string_view name) const {
    for (const NamedRoutine& r : namedRoutines_)
        if (r.name == name) return true;
    return false;
}

void Component::destroy(SceneObject& target, float delaySeconds) const { world().destroy(target, delaySeconds); }
void Component::destroy(Component& target, float delaySeconds) const { world().destroy(target, delaySeconds); }

} // namespace engine
