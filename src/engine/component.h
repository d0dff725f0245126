// The base of every behaviour: the calls the world makes (wake-up, start, tick, physics tick,
// trigger enter/stay/exit), the enabled flag, timed routines, and the way to the world's services.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/handle.h"
#include "engine/routine.h"

namespace engine {

class World;
class SceneObject;
class Transform;
class Time;
class Input;
class Log;
class Random;
class DebugDraw;
class SceneManager;
class PreferenceStore;
class Collider;

// The frame's per-component calls; a component is called in those its class overrides.
enum FramePhase : unsigned { kPhysicsTickPhase = 1u, kTickPhase = 2u, kGuiPhase = 4u, kEveryPhase = 7u };

class Component {
public:
    Component() = default;
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    // The kind's name as scene files spell it.
    virtual std::string_view kind() const { return "Component"; }
    // Which of physicsTick, tick and gui the component's class overrides (all, unless the class
    // says otherwise), so the frame loops skip the components that would do nothing.
    virtual unsigned framePhases() const { return kEveryPhase; }

    virtual void wakeUp() {}
    virtual void start() {}
    virtual void tick() {}
    virtual void physicsTick() {}
    virtual void triggerEnter(Collider& other) {}
    virtual void triggerStay(Collider& other) {}
    virtual void triggerExit(Collider& other) {}
    virtual void onDestroy() {}
    // The immediate-mode GUI pass, once per frame after the timed routines.
    virtual void gui() {}

    // For engine components that must react (colliders drop contacts, sounds stop).
    virtual void onActiveChanged(bool activeInHierarchy) {}
    virtual void onEnabledChanged(bool enabled) {}

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    // Enabled, on an active object, not destroyed.
    bool isActiveAndEnabled() const;

    SceneObject& object() const { return *object_; }
    Transform& transform() const;
    World& world() const;
    Time& time() const;
    Input& input() const;
    Log& log() const;
    Random& random() const;
    DebugDraw& debugDraw() const;
    SceneManager& scenes() const;
    PreferenceStore& prefs() const;

    // Timed routines hosted by this component.
    void startRoutine(Routine routine);
    void startRoutine(std::string_view name);
    void registerRoutine(std::string name, std::function<Routine()> make);
    bool hasRoutine(std::string_view name) const;

    void destroy(SceneObject& target, float delaySeconds = 0.0f) const;
    void destroy(Component& target, float delaySeconds = 0.0f) const;

    bool destroyed() const { return !life_->alive; }
    bool started() const { return started_; }
    bool awake() const { return awake_; }
    const std::shared_ptr<Life>& lifeToken() const { return life_; }
    std::uint64_t serial() const { return serial_; }

private:
    friend class World;
    friend class SceneObject;

    SceneObject* object_ = nullptr;
    bool enabled_ = true;
    bool awake_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    std::uint64_t serial_ = 0;
    std::shared_ptr<Life> life_ = std::make_shared<Life>();
    struct NamedRoutine {
        std::string name;
        std::function<Routine()> make;
    };
    std::vector<NamedRoutine> namedRoutines_;
};

// Gives a component class the name scene files use for it.
#define CITYDRIVE_COMPONENT(Name)                                                                                      \
public:                                                                                                                \
    static constexpr std::string_view kKind = #Name;                                                                   \
    std::string_view kind() const override { return kKind; }                                                           \
    unsigned framePhases() const override {                                                                            \
        /* a class derived from this one without saying so may override any of them */                                 \
        if (typeid(*this) != typeid(Name)) return engine::kEveryPhase;                                                 \
        using Base = void (engine::Component::*)();                                                                    \
        return (std::is_same_v<decltype(&Name::physicsTick), Base> ? 0u : engine::kPhysicsTickPhase) |                 \
               (std::is_same_v<decltype(&Name::tick), Base> ? 0u : engine::kTickPhase) |                               \
               (std::is_same_v<decltype(&Name::gui), Base> ? 0u : engine::kGuiPhase);                                  \
    }                                                                                                                  \
                                                                                                                       \
private:

} // namespace engine
