// The world: the objects of the running scene (and those kept across loads), the frame loop that
// makes the component calls in their fixed order, searches, destruction, timed routines, and the
// services components reach through their component (time, input, log, store, physics, ...).
//
// A frame: pending scene switch → physics ticks (0..n fixed steps; each: physics tick of every
// enabled component, the simulation step, trigger calls) → ticks → timed routines → gui pass →
// drawing → end-of-frame destruction and store commit.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/debug_draw.h"
#include "engine/error.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/physics_backend.h"
#include "engine/prefs.h"
#include "engine/random.h"
#include "engine/scenes.h"
#include "engine/time.h"
#include "engine/triggers.h"

namespace engine {

class World {
public:
    static constexpr int kMaxPhysicsStepsPerFrame = 8;

    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    Time& time() { return time_; }
    Input& input() { return input_; }
    Log& log() { return log_; }
    Random& random() { return random_; }
    DebugDraw& debugDraw() { return debugDraw_; }
    SceneManager& scenes() { return scenes_; }
    PreferenceStore& prefs() const;
    void setPrefs(PreferenceStore* store) { prefs_ = store; }
    bool hasPrefs() const { return prefs_ != nullptr; }
    void setPhysics(PhysicsBackend* backend) { physics_ = backend; }
    PhysicsBackend* physics() const { return physics_; }
    // Called once per frame after the routines, before end-of-frame destruction.
    void setDrawHook(std::function<void()> draw) { draw_ = std::move(draw); }
    // Around the gui pass (the immediate-mode GUI starts and ends its pass there).
    void setGuiHooks(std::function<void()> begin, std::function<void()> end) {
        guiBegin_ = std::move(begin);
        guiEnd_ = std::move(end);
    }

    // Services beyond the built-in ones, one per type, owned elsewhere.
    template <class T>
    void provide(T& service) {
        services_[std::type_index(typeid(T))] = &service;
    }
    // For a service that goes before the world does.
    template <class T>
    void withdraw() {
        services_.erase(std::type_index(typeid(T)));
    }
    template <class T>
    T* findService() const {
        auto it = services_.find(std::type_index(typeid(T)));
        return it == services_.end() ? nullptr : static_cast<T*>(it->second);
    }
    template <class T>
    T& service() const {
        if (T* s = findService<T>()) return *s;
        throw EngineError(std::string("this world has no service ") + typeid(T).name());
    }

    // ---- objects
    SceneObject& createObject(std::string name, SceneObject* parent = nullptr);
    // Active objects only; a name, or a path "Parent/Child" (a leading '/' anchors at a root).
    Handle<SceneObject> find(std::string_view nameOrPath) const;
    // Inactive objects too; for tools and the scenario runner.
    SceneObject* findIncludingInactive(std::string_view nameOrPath) const;
    Handle<SceneObject> findWithTag(std::string_view tag) const;
    void findAllWithTag(std::string_view tag, std::vector<Handle<SceneObject>>& out) const;
    std::vector<Handle<SceneObject>> findAllWithTag(std::string_view tag) const;
    template <class T>
    Handle<T> findObjectOfType() const {
        for (Component* c : components_)
            if (visibleToSearch(c))
                if (auto* t = dynamic_cast<T*>(c)) return Handle<T>(t);
        return {};
    }
    template <class T>
    void findObjectsOfType(std::vector<Handle<T>>& out) const {
        for (Component* c : components_)
            if (visibleToSearch(c))
                if (auto* t = dynamic_cast<T*>(c)) out.push_back(Handle<T>(t));
    }
    // Every live object in creation order (scene-file order, depth first, for loaded scenes).
    const std::vector<std::unique_ptr<SceneObject>>& objects() const { return objects_; }
    std::vector<SceneObject*> roots() const;

    // At the end of the frame in which the delay (game time) has passed; twice does nothing.
    void destroy(SceneObject& target, float delaySeconds = 0.0f);
    void destroy(Component& target, float delaySeconds = 0.0f);
    // The object's root survives scene loads, its routines included.
    void keepAcrossLoads(SceneObject& object);

    // ---- scenes
    // Objects created between these two calls get every wake-up before any start.
    void beginBatch();
    void endBatch();
    // Drops every object created since beginBatch, unwoken.
    void discardBatch();
    // Switches scene right now (the frame loop does it for asynchronous loads). False, with the
    // running scene untouched, when the scene is refused; the reason goes to *error and the log.
    bool switchScene(const SceneEntry& entry, std::string* error = nullptr);

    // ---- the frame loop
    void frame(float unscaledDeltaTime);
    void runFrames(int frames, float unscaledDeltaTime = 1.0f / 60.0f);

    // The component-call boundary: an error is logged with the component and call, and the
    // frame goes on.
    template <class F>
    void guard(Component& c, const char* call, F&& f) {
        try {
            f();
        } catch (const std::exception& e) {
            reportCallError(c, call, e.what());
        }
    }

    std::size_t routineCount() const { return routines_.size(); }
    // Changes whenever an object appears, goes, is renamed, switched on or off, or changes
    // parent: a `find` that failed can succeed only once this has changed.
    std::uint64_t hierarchyRevision() const { return hierarchyRevision_; }
    void noteHierarchyChange() { ++hierarchyRevision_; }
    // Changes whenever a component is added or destroyed or an object changes parent, so
    // systems that mirror the scene (physics, drawing) know when to look again.
    std::uint64_t structureRevision() const { return structureRevision_; }
    // Changes on every edit of any object's pose and of any collider's shape or switch, so a
    // mirror can tell in one look that nothing it copies has changed.
    std::uint64_t editRevision() const { return editRevision_; }
    void noteEdit() { ++editRevision_; }
    // Edits that may change what a ray hits: an object holding colliders moved, or a collider
    // switched or reshaped. Noted per object, so a mirror looks again only at those.
    void noteColliderEdit(SceneObject& o);
    std::uint64_t colliderEditRevision() const { return colliderEditRevision_; }
    // The objects noted since the last call, each once, in the order noted; false when more were
    // noted than the list keeps, and then anything may have changed.
    bool takeColliderEdits(std::vector<SceneObject*>& out);
    TriggerDispatcher& triggers() { return triggers_; }

private:
    friend class SceneObject;
    friend class Component;

    struct RoutineEntry {
        Routine::Coro coro;
        Handle<Component> host;
        RoutineWait::Kind kind;
        double until;
        std::uint64_t frame;
        bool done;
    };
    struct PendingDestroy {
        Handle<SceneObject> object;
        Handle<Component> component;
        double due;
    };
    struct StringHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };

    static bool visibleToSearch(const Component* c) { return !c->destroyed() && c->object().activeInHierarchy(); }

    void registerComponent(Component& c);
    void objectActivated(SceneObject& o);
    void componentEnabled(Component& c);
    void wake(Component& c);
    void queueStart(Component& c);
    void runPendingStarts();
    void tagChanged(SceneObject& o, const std::string& oldTag);
    void parentChanged() {
        ++structureRevision_;
        ++hierarchyRevision_;
    }

    void physicsPhase();
    void tickPhase();
    void routinePhase();
    void guiPhase();
    void endOfFrame();

    void startRoutine(Component& host, Routine routine);
    void resume(std::size_t index);
    void schedule(RoutineEntry& e);
    void endRoutinesOf(const Component& host);

    void destroyNow(SceneObject& o);
    void destroyNow(Component& c);
    void killComponent(Component& c);
    void queueDestroy(PendingDestroy d);
    void dropDestroyedComponents(); // from the call list, before their memory may go
    void sweepGraveyard(bool everything = false);
    void endRoutinesOfDeadCreators();
    void reportCallError(Component& c, const char* call, const char* what);

    Time time_;
    Input input_;
    Log log_;
    Random random_;
    DebugDraw debugDraw_;
    SceneManager scenes_{*this};
    TriggerDispatcher triggers_;
    PreferenceStore* prefs_ = nullptr;
    PhysicsBackend* physics_ = nullptr;
    std::function<void()> draw_, guiBegin_, guiEnd_;
    std::unordered_map<std::type_index, void*> services_;

    std::vector<std::unique_ptr<SceneObject>> objects_;
    std::vector<Component*> components_; // creation order; the order of every call
    // The components each frame loop calls, in creation order.
    std::vector<Component*> physicsTickers_, tickers_, guiDrawers_;
    std::unordered_map<std::string, std::vector<SceneObject*>, StringHash, std::equal_to<>> tagIndex_;
    std::vector<Handle<Component>> pendingStarts_;
    std::vector<Handle<Component>> startsNow_;
    std::vector<RoutineEntry> routines_;
    std::vector<PendingDestroy> pendingDestroys_;
    std::vector<std::unique_ptr<SceneObject>> deadObjects_;
    std::vector<std::unique_ptr<Component>> deadComponents_;
    std::vector<ContactPair> overlaps_;
    std::vector<SceneObject*> batch_;
    std::unordered_map<std::string, std::size_t> errorCounts_;
    int batchDepth_ = 0;
    double accumulator_ = 0.0;
    std::uint64_t nextSerial_ = 1;
    std::uint64_t structureRevision_ = 0;
    std::uint64_t editRevision_ = 0;
    std::uint64_t colliderEditRevision_ = 0;
    std::uint64_t hierarchyRevision_ = 0;
    std::vector<SceneObject*> colliderEdits_; // live objects only: destruction takes them out
    bool colliderEditsOverflowed_ = false;
    bool structureChanged_ = false;
};

} // namespace engine
