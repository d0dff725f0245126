/*
 * Runs a world: it owns the objects and components, drives each frame through fixed phases,
 * switches scenes and destroys what is no longer wanted. frame() advances the clocks, performs a
 * pending scene switch, then runs starts, physics steps, ticks, routines, GUI and drawing, and
 * destroys last. Components wake once their object is active, or at the end of an open batch, and
 * their start waits in a queue until runPendingStarts. Destruction has two stages: destroyNow
 * marks things dead and moves them to graveyard lists, and sweepGraveyard frees them later, so raw
 * pointers held by a running loop stay valid meanwhile.
 */
#include "engine/world.h"

#include <algorithm>
#include <fmt/format.h>

namespace engine {

World::World() { overlaps_.reserve(TriggerDispatcher::kReservedContacts); }

// Coroutine frames go first, while the objects their locals may refer to still exist. Life records
// are shared with handles that can outlive the world, so they are marked before the members are
// freed. No onDestroy call is made here.
World::~World() {
    for (auto& r : routines_)
        if (r.coro) r.coro.destroy();
    routines_.clear();
    auto markFreed = [](SceneObject& o) {
        o.life_->alive = false;
        o.life_->freed = true;
        for (auto& c : o.components_) {
            c->life_->alive = false;
            c->life_->freed = true;
        }
    };
    for (auto& o : objects_) markFreed(*o);
    for (auto& o : deadObjects_) markFreed(*o);
    // These were already marked not alive by killComponent.
    for (auto& c : deadComponents_) c->life_->freed = true;
}

PreferenceStore& World::prefs() const {
    if (!prefs_) throw EngineError("this world has no preference store");
    return *prefs_;
}

// ---------------------------------------------------------------- objects

SceneObject& World::createObject(std::string name, SceneObject* parent) {
    auto owned = std::make_unique<SceneObject>(*this, std::move(name));
    SceneObject& o = *owned;
    o.serial_ = nextSerial_++;
    ++hierarchyRevision_;
    objects_.push_back(std::move(owned));
    // The newest serial is the highest, so appending keeps the tag list in creation order.
    tagIndex_[o.tag_].push_back(&o);
    if (parent) {
        o.parent_ = parent;
        parent->children_.push_back(&o);
        o.activeInHierarchy_ = parent->activeInHierarchy_;
    }
    // endBatch wakes these objects, and discardBatch removes them if the build fails.
    if (batchDepth_ > 0) batch_.push_back(&o);
    return o;
}

Handle<SceneObject> World::find(std::string_view nameOrPath) const {
    // objects_ is in creation order, so the oldest active match wins when names repeat.
    for (const auto& o : objects_)
        if (o->activeInHierarchy() && !o->destroyed() && o->matchesPath(nameOrPath))
            return Handle<SceneObject>(o.get());
    return {};
}

SceneObject* World::findIncludingInactive(std::string_view nameOrPath) const {
    for (const auto& o : objects_)
        if (!o->destroyed() && o->matchesPath(nameOrPath)) return o.get();
    return nullptr;
}

Handle<SceneObject> World::findWithTag(std::string_view tag) const {
    auto it = tagIndex_.find(tag);
    if (it == tagIndex_.end()) return {};
    for (SceneObject* o : it->second)
        if (o->activeInHierarchy() && !o->destroyed()) return Handle<SceneObject>(o);
    return {};
}

void World::findAllWithTag(std::string_view tag, std::vector<Handle<SceneObject>>& out) const {
    auto it = tagIndex_.find(tag);
    if (it == tagIndex_.end()) return;
    // Appends without clearing, so the caller can reuse a buffer or gather several tags in one
    // list.
    for (SceneObject* o : it->second)
        if (o->activeInHierarchy() && !o->destroyed()) out.push_back(Handle<SceneObject>(o));
}

std::vector<Handle<SceneObject>> World::findAllWithTag(std::string_view tag) const {
    std::vector<Handle<SceneObject>> out;
    findAllWithTag(tag, out);
    return out;
}

std::vector<SceneObject*> World::roots() const {
    std::vector<SceneObject*> out;
    for (const auto& o : objects_)
        if (!o->parent() && !o->destroyed()) out.push_back(o.get());
    return out;
}

// Call it after o.tag_ holds the new tag: the old list is found through oldTag and the new one
// through the object.
void World::tagChanged(SceneObject& o, const std::string& oldTag) {
    if (auto it = tagIndex_.find(oldTag); it != tagIndex_.end()) {
        auto& v = it->second;
        v.erase(std::remove(v.begin(), v.end(), &o), v.end());
    }
    // Keep each tag's list in creation order so searches stay deterministic.
    auto& list = tagIndex_[o.tag_];
    // The binary search needs the list sorted by serial: an object with serial 5 goes between 3
    // and 9.
    auto pos = std::lower_bound(list.begin(), list.end(), &o,
                                [](const SceneObject* a, const SceneObject* b) { return a->serial() < b->serial(); });
    list.insert(pos, &o);
}

void World::noteColliderEdit(SceneObject& o) {
    constexpr std::size_t kMostKept = 4096;
    // Counts each edit, even of an object already listed, so a reader can detect a change by
    // comparing revisions.
    ++colliderEditRevision_;
    if (o.colliderEditNoted_) return;
    if (colliderEdits_.size() >= kMostKept) {
        // Past the limit the list is incomplete, and takeColliderEdits reports that by returning
        // false.
        colliderEditsOverflowed_ = true;
        return;
    }
    o.colliderEditNoted_ = true;
    colliderEdits_.push_back(&o);
}

// Hands over the edited objects and starts a new list. False means some edits were not listed, so
// the caller has to look at all colliders. The swap lets both vectors keep their storage between
// calls.
bool World::takeColliderEdits(std::vector<SceneObject*>& out) {
    out.clear();
    out.swap(colliderEdits_);
    for (SceneObject* o : out) o->colliderEditNoted_ = false;
    const bool whole = !colliderEditsOverflowed_;
    colliderEditsOverflowed_ = false;
    return whole;
}

// The mark goes on the root because switchScene decides root by root, so the whole tree around the
// object is kept.
void World::keepAcrossLoads(SceneObject& object) { object.root().keptAcrossLoads_ = true; }

// ---------------------------------------------------------------- component calls

void World::registerComponent(Component& c) {
    c.serial_ = nextSerial_++;
    ++structureRevision_;
    components_.push_back(&c);
    // The phases are read once, here; a component that changes its answer later stays in the same
    // lists.
    const unsigned phases = c.framePhases();
    if (phases & kPhysicsTickPhase) physicsTickers_.push_back(&c);
    if (phases & kTickPhase) tickers_.push_back(&c);
    if (phases & kGuiPhase) guiDrawers_.push_back(&c);
    if (batchDepth_ > 0) return; // endBatch wakes the whole batch
    if (c.object().activeInHierarchy()) {
        wake(c);
        queueStart(c);
    }
}

void World::objectActivated(SceneObject& o) {
    if (batchDepth_ > 0) return;
    // Indexing, with the size read each time, allows a wake-up to add components to this object.
    for (std::size_t i = 0; i < o.components_.size(); ++i) {
        Component& c = *o.components_[i];
        if (!o.activeInHierarchy()) return; // a wake-up may deactivate its own object
        wake(c);
        queueStart(c);
    }
}

// A component that is not awake yet needs nothing here: whatever wakes it later also queues its
// start.
void World::componentEnabled(Component& c) {
    if (c.awake_ && c.object().activeInHierarchy()) queueStart(c);
}

// Wakes a component at most once, whether or not it is enabled. The flag is set before the call so
// that activation from inside wakeUp cannot run it again.
void World::wake(Component& c) {
    if (c.awake_ || c.destroyed()) return;
    c.awake_ = true;
    guard(c, "wake-up", [&] { c.wakeUp(); });
}

void World::queueStart(Component& c) {
    // A disabled component is left out; componentEnabled queues it when it is switched on.
    if (c.started_ || c.startQueued_ || !c.enabled_) return;
    c.startQueued_ = true;
    pendingStarts_.push_back(Handle<Component>(&c));
}

void World::runPendingStarts() {
    while (!pendingStarts_.empty()) {
        // Swapping leaves pendingStarts_ free to collect what these starts create, and the outer
        // loop runs those too before returning.
        startsNow_.swap(pendingStarts_);
        for (Handle<Component>& h : startsNow_) {
            Component* c = h.get();
            // The handle gives null when the component was destroyed while it waited.
            if (!c) continue;
            c->startQueued_ = false;
            if (c->started_ || !c->isActiveAndEnabled()) continue; // queued again when it comes back
            // Set before the call, so start runs once even if it fails or queues something itself.
            c->started_ = true;
            guard(*c, "start", [&] { c->start(); });
        }
        startsNow_.clear();
    }
}

// Batches nest. While one is open, new objects are collected and registered components are not
// woken.
void World::beginBatch() { ++batchDepth_; }

void World::endBatch() {
    // Only the outermost end does the work; an end without a matching begin is ignored.
    if (batchDepth_ == 0 || --batchDepth_ > 0) return;
    std::vector<SceneObject*> batch;
    // The depth is already zero, so objects created by the wake-ups below wake at once and do not
    // join this batch.
    batch.swap(batch_);
    // Every wake-up of the batch, then every start.
    for (SceneObject* o : batch) {
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
            if (!o->activeInHierarchy() || o->destroyed()) break;
            wake(*o->components_[i]);
        }
    }
    // Queued in a second pass, so a start can count on the batch's other active objects having
    // been woken.
    for (SceneObject* o : batch)
        if (o->activeInHierarchy() && !o->destroyed())
            for (auto& c : o->components_) queueStart(*c);
    runPendingStarts();
}

void World::reportCallError(Component& c, const char* call, const char* what) {
    const std::string where = c.object_ ? c.object_->path() : std::string("?");
    std::string line = fmt::format("{} on '{}': {}: {}", c.kind(), where, call, what);
    // A broken tick fails every frame; say so without flooding the log.
    const std::size_t n = ++errorCounts_[line];
    if (n == 1) log_.error(line);
    else if (n == 10 || n == 100 || n == 1000 || n % 10000 == 0)
        log_.error(fmt::format("{} (repeated {} times)", line, n));
}

// ---------------------------------------------------------------- the frame

void World::frame(float unscaledDeltaTime) {
    if (prefs_) prefs_->beginFrame();
    input_.beginFrame();
    debugDraw_.clear();
    time_.beginFrame(unscaledDeltaTime);
    if (scenes_.pending_) {
        SceneEntry next = std::move(*scenes_.pending_);
        // Cleared before the switch, so a load requested by the new scene's wake-up or start
        // survives until the next frame.
        scenes_.pending_.reset();
        switchScene(next);
    }
    runPendingStarts();
    physicsPhase();
    // Components created during physics get their start before the first tick of this frame.
    runPendingStarts();
    tickPhase();
    routinePhase();
    guiPhase();
    if (draw_) {
        // The unspent part of a physics step: 0.005 s left of a 0.02 s step gives 0.25.
        const float alpha = static_cast<float>(std::clamp(accumulator_ / Time::kPhysicsStep, 0.0, 1.0));
        if (physics_) physics_->beginDraw(alpha);
        draw_();
        if (physics_) physics_->endDraw();
    }
    endOfFrame();
}

void World::runFrames(int frames, float unscaledDeltaTime) {
    for (int i = 0; i < frames; ++i) frame(unscaledDeltaTime);
}

// Spends frame time in fixed steps and carries the rest over: 0.05 s from an empty accumulator
// gives two steps of 0.02 and leaves 0.01. The small tolerance keeps rounding from delaying a step
// that is due.
void World::physicsPhase() {
    const double step = Time::kPhysicsStep;
    accumulator_ += time_.deltaTime_;
    int steps = 0;
    while (accumulator_ + 1e-9 >= step && steps < kMaxPhysicsStepsPerFrame) {
        accumulator_ -= step;
        ++steps;
        // While this is set, Time::deltaTime() returns the physics step. It stays set through the
        // trigger calls below.
        time_.inPhysics_ = true;
        runPendingStarts();
        // The count is fixed first, so a component added by a tick waits for the next step.
        // Indexing is needed because such an addition can reallocate the list.
        const std::size_t n = physicsTickers_.size();
        for (std::size_t i = 0; i < n; ++i) {
            Component* c = physicsTickers_[i];
            if (c->started_ && c->isActiveAndEnabled()) guard(*c, "physics tick", [&] { c->physicsTick(); });
        }
        if (physics_) {
            physics_->step(Time::kPhysicsStep);
            overlaps_.clear();
            physics_->overlaps(overlaps_);
            triggers_.update(overlaps_);
        }
        time_.inPhysics_ = false;
    }
    // Without this, a frame that needs more steps than allowed would pass its debt on to later
    // frames. At most one step is carried over.
    if (steps == kMaxPhysicsStepsPerFrame && accumulator_ > step) accumulator_ = step; // drop the backlog
}

void World::tickPhase() {
    // Components added during this loop first tick in the next frame. Destroyed ones stay in the
    // list until the end of the frame, so the indexes do not shift.
    const std::size_t n = tickers_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = tickers_[i];
        if (c->started_ && c->isActiveAndEnabled()) guard(*c, "tick", [&] { c->tick(); });
    }
}

void World::guiPhase() {
    if (!guiBegin_) return; // no immediate-mode GUI in this world
    guiBegin_();
    const std::size_t n = guiDrawers_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = guiDrawers_[i];
        if (c->started_ && c->isActiveAndEnabled()) guard(*c, "gui", [&] { c->gui(); });
    }
    if (guiEnd_) guiEnd_();
}

// ---------------------------------------------------------------- routines

void World::startRoutine(Component& host, Routine routine) {
    // Ownership of the coroutine passes to this function; each path below either destroys it or
    // stores it in routines_.
    Routine::Coro coro = routine.release();
    if (!coro) return;
    if (host.destroyed()) {
        coro.destroy();
        return;
    }
    // The first step runs inside the call that starts it; its error belongs to that call.
    coro.resume();
    if (auto err = coro.promise().error) {
        coro.destroy();
        std::rethrow_exception(err);
    }
    if (coro.done()) {
        coro.destroy();
        return;
    }
    RoutineEntry e{coro, Handle<Component>(&host), RoutineWait::Kind::None, 0.0, 0, false};
    // Reads the wait that the first step left in the promise.
    schedule(e);
    routines_.push_back(std::move(e));
}

// Turns the wait into an absolute time on the matching clock: a scaled wait of 0.5 at time 2.0 is
// due at 2.5. Other kinds are due in the next frame.
void World::schedule(RoutineEntry& e) {
    const RoutineWait& w = e.coro.promise().wait;
    e.kind = w.kind;
    e.frame = time_.frameCount();
    switch (w.kind) {
    case RoutineWait::Kind::Scaled: e.until = time_.time() + w.amount; break;
    case RoutineWait::Kind::Real: e.until = time_.unscaledTime() + w.amount; break;
    default: e.until = 0.0; break;
    }
}

// Takes an index because the routine may start others while it runs, which can reallocate
// routines_ and leave a reference dangling.
void World::resume(std::size_t index) {
    Routine::Coro coro = routines_[index].coro;
    Component* host = routines_[index].host.get();
    coro.resume();
    RoutineEntry& e = routines_[index]; // resuming may have started more routines
    if (auto err = coro.promise().error) {
        if (host)
            reportCallError(*host, "routine",
                            [&] {
                                try {
                                    std::rethrow_exception(err);
                                } catch (const std::exception& ex) {
                                    return std::string(ex.what());
                                } catch (...) {
                                    return std::string("unknown error");
                                }
                            }()
                                .c_str());
        // An error ends the routine. The entry is only marked; routinePhase frees the coroutine
        // after its loop.
        e.done = true;
        return;
    }
    if (coro.done()) {
        e.done = true;
        return;
    }
    schedule(e);
}

void World::routinePhase() {
    // Routines started during this loop have already run their first step and are not visited
    // until the next frame.
    const std::size_t n = routines_.size();
    for (std::size_t i = 0; i < n; ++i) {
        RoutineEntry& e = routines_[i];
        if (e.done) continue;
        if (!e.host) {
            e.done = true;
            continue;
        }
        if (time_.frameCount() <= e.frame) continue; // every wait lasts into a later frame
        bool due = true;
        if (e.kind == RoutineWait::Kind::Scaled) due = time_.time() + 1e-9 >= e.until;
        else if (e.kind == RoutineWait::Kind::Real) due = time_.unscaledTime() + 1e-9 >= e.until;
        if (due) resume(i);
    }
    auto finished = std::remove_if(routines_.begin(), routines_.end(), [](RoutineEntry& e) {
        // The frame is freed while its entry is still intact, before the removal overwrites it
        // with a later one.
        if (e.done && e.coro) e.coro.destroy();
        return e.done;
    });
    routines_.erase(finished, routines_.end());
}

// Marks the entries without destroying the coroutines, because a routine may be destroying its own
// host and still be running.
void World::endRoutinesOf(const Component& host) {
    for (RoutineEntry& e : routines_)
        if (e.host.raw() == &host && !e.done) e.done = true;
}

// ---------------------------------------------------------------- destruction

void World::queueDestroy(PendingDestroy d) {
    for (PendingDestroy& p : pendingDestroys_)
        if ((d.object && p.object == d.object) || (d.component && p.component == d.component)) {
            p.due = std::min(p.due, d.due);
            return;
        }
    pendingDestroys_.push_back(std::move(d));
}

void World::destroy(SceneObject& target, float delaySeconds) {
    if (target.destroyed()) return;
    // The delay counts on the scaled clock, so it stands still at time scale zero. A negative
    // delay counts as zero, and the target lives at least until an end of frame.
    queueDestroy({Handle<SceneObject>(&target), {}, time_.time() + std::max(0.0f, delaySeconds)});
}

void World::destroy(Component& target, float delaySeconds) {
    if (target.destroyed()) return;
    queueDestroy({{}, Handle<Component>(&target), time_.time() + std::max(0.0f, delaySeconds)});
}

void World::killComponent(Component& c) {
    if (c.destroyed()) return;
    endRoutinesOf(c);
    // Called while the component is still marked alive, so handles to it resolve during onDestroy.
    guard(c, "destroy", [&] { c.onDestroy(); });
    c.life_->alive = false;
    structureChanged_ = true;
    ++structureRevision_;
}

void World::destroyNow(Component& c) {
    if (c.destroyed()) return;
    killComponent(c);
    auto& list = c.object().components_;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &c; });
    if (it != list.end()) {
        // Kept rather than freed, since the component may be destroying itself from one of its own
        // calls.
        deadComponents_.push_back(std::move(*it));
        list.erase(it);
    }
}

void World::destroyNow(SceneObject& o) {
    if (o.destroyed()) return;
    // Iterates over a copy because each child removes itself from children_. Children go before
    // their parent's own components.
    for (SceneObject* child : std::vector<SceneObject*>(o.children_)) destroyNow(*child);
    for (auto& c : o.components_) killComponent(*c);
    o.life_->alive = false;
    o.activeInHierarchy_ = false;
    ++hierarchyRevision_;
    if (o.colliderEditNoted_) {
        // The list holds raw pointers and would otherwise still name this object after it is
        // freed.
        std::erase(colliderEdits_, &o);
        o.colliderEditNoted_ = false;
        colliderEditsOverflowed_ = true; // its colliders went with it: look at everything
    }
    if (auto it = tagIndex_.find(o.tag_); it != tagIndex_.end()) {
        auto& v = it->second;
        v.erase(std::remove(v.begin(), v.end(), &o), v.end());
    }
    if (o.parent_ && !o.parent_->destroyed()) {
        auto& siblings = o.parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), &o), siblings.end());
    }
    auto it = std::find_if(objects_.begin(), objects_.end(), [&](const auto& p) { return p.get() == &o; });
    if (it != objects_.end()) {
        // The components stay inside the object and are freed together with it.
        deadObjects_.push_back(std::move(*it));
        objects_.erase(it);
    }
    structureChanged_ = true;
}

void World::endOfFrame() {
    if (!pendingDestroys_.empty()) {
        const double now = time_.time() + 1e-9;
        std::vector<PendingDestroy> due;
        // Future requests move to the front and due ones to the back. The partition is not stable,
        // so things due in the same frame are not destroyed in the order of the requests.
        auto keep = std::partition(pendingDestroys_.begin(), pendingDestroys_.end(),
                                   [&](const PendingDestroy& d) { return d.due > now; });
        std::move(keep, pendingDestroys_.end(), std::back_inserter(due));
        // Taken out before destroying, as onDestroy may call destroy() and add to the list; such
        // requests wait for a later end of frame.
        pendingDestroys_.erase(keep, pendingDestroys_.end());
        for (PendingDestroy& d : due) {
            if (SceneObject* o = d.object.get()) destroyNow(*o);
            if (Component* c = d.component.get()) destroyNow(*c);
        }
    }
    if (structureChanged_) {
        dropDestroyedComponents();
        structureChanged_ = false;
    }
    sweepGraveyard();
    if (prefs_) prefs_->endFrame();
}

// These lists hold raw pointers, so this has to run before sweepGraveyard frees the components.
void World::dropDestroyedComponents() {
    auto gone = [](Component* c) { return c->destroyed(); };
    std::erase_if(components_, gone);
    std::erase_if(physicsTickers_, gone);
    std::erase_if(tickers_, gone);
    std::erase_if(guiDrawers_, gone);
}

// Frees dead objects and components. A use count of 1 means no handle shares the life record. An
// object waits until its components are unreferenced too, as they are freed with it. With
// everything set, handles are ignored and find the record marked as freed.
void World::sweepGraveyard(bool everything) {
    auto unreferenced = [](const SceneObject& o) {
        if (o.life_.use_count() > 1) return false;
        for (auto& c : o.components_)
            if (c->life_.use_count() > 1) return false;
        return true;
    };
    for (auto& o : deadObjects_)
        if (o && (everything || unreferenced(*o))) {
            o->life_->freed = true;
            for (auto& c : o->components_) c->life_->freed = true;
            o.reset();
        }
    std::erase(deadObjects_, nullptr);
    for (auto& c : deadComponents_)
        if (c && (everything || c->life_.use_count() == 1)) {
            c->life_->freed = true;
            c.reset();
        }
    std::erase(deadComponents_, nullptr);
}

// Ends routines whose creator is dead although their host may live on, such as one on a kept
// object. It frees coroutines and erases entries at once, so it must not run inside the loop of
// routinePhase.
void World::endRoutinesOfDeadCreators() {
    for (RoutineEntry& e : routines_) {
        const auto& creator = e.coro.promise().creator;
        if (!e.done && creator && !creator->alive) e.done = true;
    }
    std::erase_if(routines_, [](RoutineEntry& e) {
        if (e.done && e.coro) e.coro.destroy();
        return e.done;
    });
}

// ---------------------------------------------------------------- scenes

bool World::switchScene(const SceneEntry& entry, std::string* error) {
    auto refuse = [&](const std::string& msg) {
        log_.error(fmt::format("scene '{}' refused: {}", entry.name.empty() ? entry.file : entry.name, msg));
        if (error) *error = msg;
        return false;
    };
    SceneManager::Instantiate build;
    try {
        if (!scenes_.prepare_) throw SceneError("no scene loader is set up");
        // Reading and checking come before any change to the world, so a refusal here has nothing
        // to undo.
        build = scenes_.prepare_(entry);
    } catch (const std::exception& e) {
        return refuse(e.what());
    }
    // The new scene is built beside the running one and woken only once it is whole, so a
    // failure part-way leaves the running scene as it was.
    std::vector<SceneObject*> previous = roots();
    beginBatch();
    try {
        if (build) build(*this);
    } catch (const std::exception& e) {
        discardBatch();
        return refuse(e.what());
    }
    for (SceneObject* root : previous)
        if (!root->keptAcrossLoads_) destroyNow(*root);
    // Drops requests whose target went with the old scene; timers on kept objects remain.
    pendingDestroys_.erase(std::remove_if(pendingDestroys_.begin(), pendingDestroys_.end(),
                                          [](const PendingDestroy& d) { return !d.object && !d.component; }),
                           pendingDestroys_.end());
    dropDestroyedComponents();
    structureChanged_ = false;
    // What the old scene left is freed now, even where its own components still hold handles to
    // each other; a handle kept across the load then reads as gone instead of keeping it all alive.
    endRoutinesOfDeadCreators();
    sweepGraveyard(true);
    // Set before the batch ends, so the new scene's wake-ups and starts already see its name.
    scenes_.activeName_ = entry.name;
    endBatch();
    return true;
}

void World::discardBatch() {
    std::vector<SceneObject*> batch;
    batch.swap(batch_);
    // Reset outright, because a builder that threw may have left nested batches open.
    batchDepth_ = 0;
    // Never woken, so they get no destroy call either.
    for (SceneObject* o : batch) {
        // killComponent returns at once for a component that is not alive, which is what skips
        // onDestroy.
        for (auto& c : o->components_) c->life_->alive = false;
    }
    for (SceneObject* o : batch) {
        // A parent in the batch takes its children along. An object attached to one that existed
        // before needs its own call.
        const bool parentInBatch = o->parent_ && std::find(batch.begin(), batch.end(), o->parent_) != batch.end();
        if (!o->destroyed() && !parentInBatch) destroyNow(*o);
    }
    // The components were registered in the phase lists when they were added, and must leave them
    // before a later sweep frees the memory.
    dropDestroyedComponents();
}

} // namespace engine
