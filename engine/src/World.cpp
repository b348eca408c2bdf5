#include "rl/World.h"

#include "WorldRecords.h"
#include "rl/Facilities.h"
#include "rl/Log.h"
#include "rl/Reflection.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cmath>

namespace rl {

std::string describeException(std::exception_ptr error) {
    try {
        if (error) {
            std::rethrow_exception(error);
        }
    } catch (const MissingReference& e) {
        return std::string("missing reference: ") + e.what();
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
    return "no error";
}

namespace {
std::atomic<std::uint64_t> componentErrors{0};
}

std::uint64_t componentErrorCount() {
    return componentErrors.load();
}

void reportComponentError(const Component& component, const char* what, std::exception_ptr error) {
    ++componentErrors;
    std::string where = component.className();
    if (const GameObject* go = component.gameObject()) {
        where += " on '" + go->path() + "'";
    }
    logError(where + ", " + what + ": " + describeException(error));
}

World::World(WorldOptions options) : options_(std::move(options)) {
    clock_ = options_.clock ? std::move(options_.clock) : std::make_unique<VirtualClock>();
    random_.reseed(options_.seed);
    time_.fixedDeltaTime = options_.fixedDeltaTime;
    active_ = std::make_unique<Scene>("", -1);
    active_->loaded_ = true;
    facilities_ = std::make_unique<Facilities>();
    addSystem(&facilities_->frameSystem());
}

World::~World() {
    tearingDown_ = true;
    for (GameObject* o : changed_) {
        o->changeNoted_ = false;
    }
    changed_.clear();
    if (active_) {
        unloadScene(*active_);
    }
    unloadScene(persistent_);
    // Routines of objects that were never destroyed (a scene half built when its builder threw).
    std::vector<Routine::promise_type*> left;
    for (const RoutineEntry& e : routines_) {
        if (e.promise) {
            left.push_back(e.promise);
        }
    }
    routines_.clear();
    routineSlots_.clear();
    for (Routine::promise_type* p : left) {
        Routine::Handle::from_promise(*p).destroy();
    }
    invokes_.clear();
    // Anything left (objects of a scene that was being built when a builder threw) goes quietly.
    hierarchyChanged();
    for (auto& o : objects_) {
        if (!o) {
            continue;
        }
        o->destroyed_ = true;
        for (auto& c : o->components_) {
            c->destroyed_ = true;
            c->gameObject_ = nullptr;
            c->world_ = nullptr;
        }
    }
    objects_.clear();
}

void World::setTimeScale(float scale) {
    if (!(scale >= 0.0f) || !std::isfinite(scale)) {
        logWarning("time scale must be a finite number of at least 0; kept at " +
                   std::to_string(time_.timeScale));
        return;
    }
    time_.timeScale = scale;
}

void World::setClock(std::unique_ptr<Clock> clock) {
    if (clock) {
        clock_ = std::move(clock);
    }
}

// ---------------------------------------------------------------------------------------------------
// Frames

void World::addSystem(WorldSystem* system) {
    if (system && std::find(systems_.begin(), systems_.end(), system) == systems_.end()) {
        systems_.push_back(system);
    }
}

void World::removeSystem(WorldSystem* system) {
    systems_.erase(std::remove(systems_.begin(), systems_.end(), system), systems_.end());
}

void World::advanceTime() {
    double dt = clock_->nextFrameSeconds() + pendingReal_;
    pendingReal_ = 0;
    if (!(dt >= 0) || !std::isfinite(dt)) {
        dt = 0;
    }
    time_.frameCount += 1;
    time_.unscaledDeltaTime = static_cast<float>(dt);
    time_.unscaledTime += dt;
    const double capped = std::min(dt, static_cast<double>(time_.maximumDeltaTime));
    const double scaled = capped * static_cast<double>(time_.timeScale);
    time_.deltaTime = static_cast<float>(scaled);
    time_.time += scaled;
    if (time_.frameCount == 1) {
        time_.smoothDeltaTime = time_.deltaTime;
    } else {
        time_.smoothDeltaTime += (time_.deltaTime - time_.smoothDeltaTime) * 0.2f;
    }
    fixedAccumulator_ += scaled;
    logger().setFrame(time_.frameCount);
}

void World::startPass() {
    // Components that start may enable others; those start in the same pass.
    for (int round = 0; round < 16 && !startQueue_.empty(); ++round) {
        std::vector<Component*> batch;
        batch.swap(startQueue_);
        for (Component* c : batch) {
            c->inStartQueue_ = false;
            if (c->destroyed_ || c->started_) {
                continue;
            }
            if (!c->enabled_ || !c->gameObject_ || !c->gameObject_->activeInHierarchy_) {
                continue; // it goes back in the queue when it is enabled again
            }
            c->started_ = true;
            c->refreshCallable();
            safeCall(*c, "Start", [&] { c->Start(); });
        }
    }
}

template <void (Component::*Fn)()> void World::dispatch(CallList& list, const char* name) {
    // Components that join the list during the walk (woken by a call) have not started: they wait
    // aside until the walk is over, so the walk reads the list where it lay when it began.
    // A tombstone is never called, so a few of them cost the plain walk only their look; the gaps
    // are closed once they make up an eighth of the list.
    if (list.holes * 8 > list.items.size()) {
        dispatchClosing<Fn>(list, name);
        return;
    }
    list.walking = true;
    const std::uintptr_t* at = list.items.data();
    const std::uintptr_t* const end = at + list.items.size();
    for (; at != end; ++at) {
        const std::uintptr_t word = *at;
        if (word & kNotCalled) [[unlikely]] {
            continue;
        }
        Component* c = reinterpret_cast<Component*>(word);
        assert(c->callable_ && !c->destroyed_ && c->started_ && c->enabled_ && c->objectActive_);
        assert(c->objectActive_ == c->gameObject_->activeInHierarchy_);
        try {
            (c->*Fn)();
        } catch (...) {
            reportComponentError(*c, name, std::current_exception());
        }
    }
    list.walking = false;
    if (!list.joining.empty()) {
        // Their places were given as items.size() and on: they stay right.
        list.items.insert(list.items.end(), list.joining.begin(), list.joining.end());
        list.joining.clear();
    }
}

// The walk that closes the gaps on its way. A component destroyed during the walk (a scene switched
// in at once) leaves a tombstone where it stands now.
template <void (Component::*Fn)()> void World::dispatchClosing(CallList& list, const char* name) {
    std::vector<std::uintptr_t>& items = list.items;
    const std::size_t n = items.size();
    list.walking = true;
    std::size_t kept = 0;
    std::size_t closed = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::uintptr_t word = items[i];
        if (word == kTombstone) {
            ++closed;
            continue;
        }
        Component* c = reinterpret_cast<Component*>(word & ~kNotCalled);
        if (kept != i) {
            items[kept] = word;
            c->listIndex_[list.which] = static_cast<std::uint32_t>(kept);
        }
        ++kept;
        if (!(word & kNotCalled)) {
            try {
                (c->*Fn)();
            } catch (...) {
                reportComponentError(*c, name, std::current_exception());
            }
        }
    }
    list.walking = false;
    items.resize(kept);
    for (const std::uintptr_t word : list.joining) {
        if (word == kTombstone) {
            ++closed;
            continue;
        }
        reinterpret_cast<Component*>(word & ~kNotCalled)->listIndex_[list.which] =
            static_cast<std::uint32_t>(items.size());
        items.push_back(word);
    }
    list.joining.clear();
    list.holes -= closed;
}

void World::compactCallList(CallList& list) {
    if (list.holes == 0 || list.walking) {
        return;
    }
    std::size_t kept = 0;
    for (const std::uintptr_t word : list.items) {
        if (word != kTombstone) {
            reinterpret_cast<Component*>(word & ~kNotCalled)->listIndex_[list.which] =
                static_cast<std::uint32_t>(kept);
            list.items[kept++] = word;
        }
    }
    list.items.resize(kept);
    list.holes = 0;
}

void World::fixedPass() {
    const double step = static_cast<double>(time_.fixedDeltaTime);
    if (!(step > 0)) {
        return;
    }
    const float frameDelta = time_.deltaTime;
    time_.deltaTime = time_.fixedDeltaTime;
    int steps = 0;
    while (fixedAccumulator_ + kTimeSlack >= step && steps < options_.maxFixedStepsPerFrame) {
        fixedAccumulator_ -= step;
        time_.fixedTime += step;
        ++steps;
        dispatch<&Component::FixedUpdate>(fixedList_, "FixedUpdate");
        for (WorldSystem* s : systems_) {
            s->fixedStep(*this, time_.fixedDeltaTime);
        }
        // Most frames nobody waits for a physics step: skip the walk over every routine then.
        if (fixedStepWaiters_) {
            fixedStepRoutines();
        }
    }
    if (steps == options_.maxFixedStepsPerFrame && fixedAccumulator_ >= step) {
        fixedAccumulator_ = 0; // too far behind: drop the backlog rather than spiral
    }
    time_.deltaTime = frameDelta;
}

void World::destroyPass() {
    // Components first, then objects: what a destroyed object's OnDestroy destroys goes in this pass.
    const bool batching = batchingRootRemoval_;
    batchingRootRemoval_ = true;
    for (int round = 0; round < 8 && (!componentDestroyQueue_.empty() || !destroyQueue_.empty()); ++round) {
        std::vector<Component*> components;
        components.swap(componentDestroyQueue_);
        for (Component* c : components) {
            destroyComponentNow(c);
        }
        std::vector<GameObject*> objects;
        objects.swap(destroyQueue_);
        for (GameObject* o : objects) {
            destroyNow(o);
        }
    }
    batchingRootRemoval_ = batching;
    dropDestroyedRoots();
    if (!listsDirty_) {
        return;
    }
    listsDirty_ = false;
    // The call lists lost their destroyed components already (tombstones, closed by the next walk);
    // a list that is not walked for a while (no physics step at time scale 0) is closed here once it
    // is half gaps.
    for (CallList* list : {&updateList_, &lateList_, &fixedList_}) {
        if (list->holes * 2 > list->items.size()) {
            compactCallList(*list);
        }
    }
    startQueue_.erase(
        std::remove_if(startQueue_.begin(), startQueue_.end(), [](Component* c) { return c->destroyed_; }),
        startQueue_.end());
    for (auto& r : invokes_) {
        if (r->owner->destroyed_) {
            r->cancelled = true;
        }
    }
    invokes_.erase(
        std::remove_if(invokes_.begin(), invokes_.end(), [](const auto& r) { return r->cancelled; }),
        invokes_.end());
    // Free what is gone: destroyed components leave their objects, destroyed objects leave the world.
    // Both in the order the objects were made, as a walk over every object would meet them.
    std::vector<std::shared_ptr<Object>> graveyard;
    auto byMaking = [](const GameObject* a, const GameObject* b) {
        return a->objectIndex_ < b->objectIndex_;
    };
    if (!lostComponents_.empty()) {
        std::sort(lostComponents_.begin(), lostComponents_.end(), byMaking);
        lostComponents_.erase(std::unique(lostComponents_.begin(), lostComponents_.end()),
                              lostComponents_.end());
        for (GameObject* o : lostComponents_) {
            if (o->destroyed_) {
                continue; // its components go with it, below
            }
            auto& cs = o->components_;
            for (auto& c : cs) {
                if (c->destroyed_) {
                    c->gameObject_ = nullptr;
                    graveyard.push_back(c);
                }
            }
            cs.erase(std::remove_if(cs.begin(), cs.end(), [](const auto& c) { return c->destroyed_; }),
                     cs.end());
        }
        lostComponents_.clear();
    }
    if (!goneObjects_.empty()) {
        if (goneObjects_.size() * 8 > objects_.size()) {
            // Many of them (a scene unloaded): the list of objects has them in the order they were made.
            goneObjects_.clear();
            for (const auto& o : objects_) {
                if (o && o->destroyed_) {
                    goneObjects_.push_back(o.get());
                }
            }
        } else {
            std::sort(goneObjects_.begin(), goneObjects_.end(), byMaking);
            goneObjects_.erase(std::unique(goneObjects_.begin(), goneObjects_.end()), goneObjects_.end());
        }
        for (GameObject* o : goneObjects_) {
            assert(o->destroyed_ && objects_[o->objectIndex_].get() == o);
            if (o->changeNoted_) {
                std::erase(changed_, o);
                o->changeNoted_ = false;
            }
            for (auto& c : o->components_) {
                c->gameObject_ = nullptr;
            }
            o->transform_.forgetPlace();
            o->children_.clear();
            o->parent_ = nullptr;
            graveyard.push_back(std::move(objects_[o->objectIndex_]));
            ++objectHoles_;
        }
        goneObjects_.clear();
        if (objectHoles_ * 8 > objects_.size()) {
            compactObjects();
        }
    }
#ifndef NDEBUG
    for (const auto& o : objects_) {
        assert((!o || !o->destroyed_) && "a destroyed object the destroy pass didn't hear of");
    }
#endif
    graveyard.clear();
}

void World::compactObjects() {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < objects_.size(); ++i) {
        if (objects_[i]) {
            objects_[i]->objectIndex_ = static_cast<std::uint32_t>(kept);
            if (kept != i) {
                objects_[kept] = std::move(objects_[i]);
            }
            ++kept;
        }
    }
    objects_.resize(kept);
    objectHoles_ = 0;
}

void World::frame() {
    if (inFrame_) {
        logError("a frame can't be run from inside a frame");
        return;
    }
    if (paused_ && !runInBackground) {
        // In the background the game stands still; only real time goes on.
        double dt = clock_->nextFrameSeconds();
        if (!(dt >= 0) || !std::isfinite(dt)) {
            dt = 0;
        }
        pendingReal_ += dt;
        const std::vector<WorldSystem*> systems = systems_; // a system may leave while told
        for (WorldSystem* s : systems) {
            s->backgroundFrame(*this, dt);
        }
        return;
    }
    inFrame_ = true;
    advanceTime();
    applyPendingSceneSwitch();
    mainThread_.drain();
    startPass();
    for (WorldSystem* s : systems_) {
        s->beginFrame(*this);
    }
    fixedPass();
    dispatch<&Component::Update>(updateList_, "Update");
    routinePass();
    invokePass();
    asyncLoadPass();
    for (WorldSystem* s : systems_) {
        s->update(*this);
    }
    dispatch<&Component::LateUpdate>(lateList_, "LateUpdate");
    for (WorldSystem* s : systems_) {
        s->endFrame(*this);
    }
    endOfFrameRoutines();
    destroyPass();
    inFrame_ = false;
}

void World::runFrames(std::int64_t count) {
    for (std::int64_t i = 0; i < count; ++i) {
        frame();
    }
}

void World::runSeconds(double seconds) {
    const double target = time_.unscaledTime + pendingReal_ + seconds - kTimeSlack;
    while (time_.unscaledTime + pendingReal_ < target) {
        frame();
    }
}

void World::setApplicationPaused(bool paused) {
    if (paused_ == paused) {
        return;
    }
    paused_ = paused;
    std::vector<Component*> targets;
    for (GameObject* root : allRoots()) {
        std::vector<GameObject*> tree;
        collectTree(*root, tree);
        for (GameObject* o : tree) {
            if (!o->activeInHierarchy_ || !o->awakened_) {
                continue;
            }
            for (auto& c : o->components_) {
                if (c->awake_ && !c->destroyed_) {
                    targets.push_back(c.get());
                }
            }
        }
    }
    for (Component* c : targets) {
        if (!c->destroyed_) {
            safeCall(*c, "OnApplicationPause", [&] { c->OnApplicationPause(paused); });
        }
    }
}

} // namespace rl
