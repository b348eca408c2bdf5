#pragma once

#include "rl/AsyncOperation.h"
#include "rl/Clock.h"
#include "rl/Component.h"
#include "rl/GameObject.h"
#include "rl/MainThreadQueue.h"
#include "rl/Random.h"
#include "rl/Routine.h"
#include "rl/Scene.h"
#include "rl/Time.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace rl {

class World;
class Facilities;
class Navigation;

// Logs what a component's call threw, naming the component's class and object.
void reportComponentError(const Component& component, const char* what, std::exception_ptr error);
// How many exceptions components have thrown in this process (each reported as above); the monkey and
// the soak tests watch it.
std::uint64_t componentErrorCount();
std::string describeException(std::exception_ptr error);

// A piece of the platform that runs at fixed points of every frame: physics, input, navigation,
// drawing, audio. Systems are owned by whoever adds them and must outlive their registration.
class WorldSystem {
public:
    virtual ~WorldSystem() = default;
    // Before the first physics step of a frame: read devices, fill in input.
    virtual void beginFrame(World&) {}
    // One physics step of Time::fixedDeltaTime, after the components' FixedUpdate.
    virtual void fixedStep(World&, float /*dt*/) {}
    // After the per-frame calls and routines, before LateUpdate.
    virtual void update(World&) {}
    // After LateUpdate: draw, play, record.
    virtual void endFrame(World&) {}
    // An object is about to be destroyed (the system drops whatever it keeps for it).
    virtual void objectDestroyed(World&, GameObject&) {}
    // A frame passed while the application is in the background: nothing else runs, only real time
    // goes on (these seconds reach Time::unscaledTime on the first frame after the return). What
    // covers the game meanwhile (a full-screen ad) counts its time here.
    virtual void backgroundFrame(World&, double /*realSeconds*/) {}
};

struct WorldOptions {
    std::unique_ptr<Clock> clock; // default: a virtual clock at 1/60 s
    std::uint64_t seed = 1;
    float fixedDeltaTime = 0.02f;
    int sceneLoadFrames = 6; // how many frames an asynchronous scene load takes to reach 0.9
    int maxFixedStepsPerFrame = 20;
};

// The runtime of one game: its objects and their components, scenes, time, routines, delayed calls and
// systems, advanced one frame at a time on the main thread. Nothing in it assumes a window or its
// absence; the front end adds systems and picks the clock.
//
// One frame, in order:
//   1. time advances; a scene switch asked for earlier happens
//   2. work posted to the main thread runs
//   3. Start of components that are due
//   4. systems' beginFrame work (input), so that physics steps and Update see this frame's input
//   5. physics steps: FixedUpdate, then the physics systems (contacts reach components there); Update
//   6. routines that are due resume; delayed calls that are due run
//   7. asynchronous loads advance; systems' update; LateUpdate
//   8. systems' endFrame, then routines waiting for the end of the frame
//   9. objects destroyed during the frame go
class World {
public:
    explicit World(WorldOptions options = {});
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // Time
    const Time& time() const { return time_; }
    Time& mutableTime() { return time_; }
    float timeScale() const { return time_.timeScale; }
    void setTimeScale(float scale);
    Clock& clock() { return *clock_; }
    void setClock(std::unique_ptr<Clock> clock);

    Random& random() { return random_; }
    MainThreadQueue& mainThread() { return mainThread_; }

    // Objects
    // A new, active object in the active scene (or the scene being built), at the root or under parent.
    GameObject* createObject(std::string name, GameObject* parent = nullptr);
    // A copy of a template object and everything under it, named "<name>(Clone)".
    GameObject* instantiate(const GameObject& original, GameObject* parent = nullptr);
    // Destroys at the end of the frame (the object and everything under it).
    void destroy(GameObject* object);
    void destroy(Component* component);
    // The object survives scene changes (it must be a root; a child's root is moved instead).
    void dontDestroyOnLoad(GameObject* object);
    bool isPersistent(const GameObject* object) const;

    // Active objects only, in scene order.
    // The first active object with the tag, in the order of the scene tree. The answer is kept until
    // an object is made, destroyed, moved in the tree, switched on or off or given another tag, so the
    // arrow and the guidance line can ask every frame without walking the city each time.
    GameObject* findWithTag(std::string_view tag) const;
    // Something of the tree's shape, its active objects, their tags or their components (made,
    // destroyed, switched on or off) changed: the world and the objects call this themselves. The
    // version is new across every world of the process, so an answer kept under it can't be taken for
    // one of another world.
    // (A change only marks the version old; the next question takes a new one, so a frame that makes
    // and destroys many objects takes one, not one each.)
    void hierarchyChanged() { hierarchyStale_ = true; }
    std::uint64_t hierarchyVersion() const {
        if (hierarchyStale_) {
            renewHierarchyVersion();
        }
        return hierarchyVersion_;
    }
    std::vector<GameObject*> findGameObjectsWithTag(std::string_view tag) const;
    // An active object by name, or by a path from a root ("Canvas/Panel/Button").
    GameObject* find(std::string_view nameOrPath) const;
    template <class T> T* findObjectOfType(bool includeInactive = false) const;
    template <class T> std::vector<T*> findObjectsOfType(bool includeInactive = false) const;
    // The live components of one exact class (not of classes derived from it), on or off, in no set
    // order: a component joins when it is put on an object and leaves when it is destroyed. For finding
    // the few components of a kind among a city's thousands without walking the tree.
    const std::vector<Component*>& componentsOfClass(const std::type_info& type) const;
    // Every root of every loaded scene, the survivors' first.
    std::vector<GameObject*> allRoots() const;
    // Watched objects (Transform::watch) whose place, parents or layer changed since the last call,
    // each once, in the order they first changed; objects destroyed since are left out.
    std::vector<GameObject*> takeChangedObjects();
    void noteChanged(GameObject& object);

    // Scenes
    void registerScene(SceneDefinition definition);
    const SceneDefinition* sceneDefinition(std::string_view name) const;
    const SceneDefinition* sceneDefinition(int buildIndex) const;
    // Switches at the start of the next frame. False (with a logged error) for an unknown scene.
    bool loadScene(std::string_view name);
    bool loadScene(int buildIndex);
    // Loads over several frames; progress stops at 0.9 while the operation's allowSceneActivation is
    // false. Null (with a logged error) for an unknown scene.
    std::shared_ptr<AsyncOperation> loadSceneAsync(std::string_view name);
    std::shared_ptr<AsyncOperation> loadSceneAsync(int buildIndex);
    // The first asynchronous load of that scene that has not switched in yet, or null: two parts of a
    // scene that both load the next one can share a load instead of switching it in twice.
    std::shared_ptr<AsyncOperation> pendingSceneLoad(std::string_view name) const;
    Scene* activeScene() const { return active_.get(); }
    // Builds and switches to a scene at once (tests, the scenario runner's start). False on failure.
    bool switchSceneNow(std::string_view name);

    // Frames
    void frame();
    void runFrames(std::int64_t count);
    // Runs frames until at least this many seconds of real (unscaled) time have passed.
    void runSeconds(double seconds);

    // The application goes to the background (true) or returns (false). While in the background,
    // frames only let real time pass, unless the application runs in the background.
    void setApplicationPaused(bool paused);
    bool applicationPaused() const { return paused_; }
    bool runInBackground = false;

    void addSystem(WorldSystem* system);
    void removeSystem(WorldSystem* system);

    // The engine's facilities of this world: audio, input, screen, application, device, quality and
    // render settings, resources, the pointer (rl/Facilities.h).
    Facilities& facilities() { return *facilities_; }
    const Facilities& facilities() const { return *facilities_; }

    // The walkable surface, path finder and walking agents of this world (rl/nav/Navigation.h), when a
    // backend has set itself; null otherwise. The world does not own it.
    Navigation* navigation() const { return navigation_; }
    void setNavigation(Navigation* navigation) { navigation_ = navigation; }

    // Services the front end plugs in for the game to use (the save store, the ads network, ...),
    // one per type. The world does not own them; whoever provides one keeps it alive.
    template <class T> void provide(T* service) { services_[std::type_index(typeid(T))] = service; }
    template <class T> T* service() const {
        const auto it = services_.find(std::type_index(typeid(T)));
        return it == services_.end() ? nullptr : static_cast<T*>(it->second);
    }

    // Component life, for the runtime's own use and for components.
    RoutineHandle startRoutine(Component& owner, Routine routine);
    void stopRoutine(RoutineHandle handle);
    void stopRoutines(Component& owner);
    bool routineRunning(RoutineHandle handle) const;
    std::size_t routineCount() const;

    void invoke(Component& owner, std::string_view operation, float delay, float period);
    void cancelInvokes(Component& owner, std::optional<std::string_view> operation);
    bool isInvoking(const Component& owner, std::optional<std::string_view> operation) const;

    void setComponentEnabled(Component& component, bool enabled);
    void setObjectActive(GameObject& object, bool active);
    void setObjectParent(GameObject& object, GameObject* parent, bool keepWorldPlace);
    Component* attachComponent(GameObject& object, std::shared_ptr<Component> component,
                               std::uint32_t callbacks);

    // Calls into a component, catching what it throws: a failed call is logged and the game goes on.
    template <class F> void safeCall(Component& component, const char* what, F&& f);

    // Components that are live, awoken and on an active object.
    std::size_t liveComponentCount() const;

    // Contents made later (GameObject::setDeferredContents): identities are kept for them where the
    // holder stands, so that what is made later sorts among the scene's objects as if it had been
    // made with them (contacts are told in the order of their colliders' identities).
    static constexpr InstanceId kDeferredIdBlock = InstanceId{1} << 20;
    InstanceId reserveDeferredIds();
    void makeDeferredContents(GameObject& holder);

private:
    GameObject* searchWithTag(std::string_view tag) const;
    struct InvokeRecord;
    // A running routine in the world's list, in the order routines started (see Routine.h: its waits
    // write themselves into it).
    using RoutineEntry = detail::RoutineEntry;
    // The handle table: a handle's slot, and the routine in it while the ids agree; also what the
    // routine's frame need not carry (its owner and the owner's other routines).
    struct RoutineSlot {
        RoutineId id = 0; // 0 while free
        Routine::promise_type* promise = nullptr;
        Component* owner = nullptr;
        std::uint32_t ownerPrev = detail::kNoRoutineSlot;
        std::uint32_t ownerNext = detail::kNoRoutineSlot;
        std::uint32_t nextFree = detail::kNoRoutineSlot;
    };

    void advanceTime();
    void applyPendingSceneSwitch();
    bool buildScene(const SceneDefinition& definition);
    void unloadScene(Scene& scene);
    void startPass();
    void fixedPass();
    // The components that take one of the per-frame calls, in the order they woke, one word each: the
    // component's address while the call reaches it, the same with the low bit set while it doesn't
    // (not started, disabled, its object off), and the low bit alone where a destroyed component stood
    // (a tombstone: it knows its place, and leaves it at once). The walk reads the words alone and
    // touches a component only to call it; the next walk over a list with many tombstones closes the
    // gaps as it goes, so keeping the list right costs no pass of its own.
    static constexpr std::uintptr_t kNotCalled = 1;
    static constexpr std::uintptr_t kTombstone = kNotCalled;
    struct CallList {
        std::vector<std::uintptr_t> items;
        // Components that wake while the list is walked wait here, at the places their indices name
        // (items.size() and on): the walk reads items through a pointer, so they must not move under it.
        // They join items when the walk is over.
        std::vector<std::uintptr_t> joining;
        std::size_t holes = 0; // tombstones in items and joining
        int which = 0;         // the component's listIndex_ for this list
        bool walking = false;
    };
    static std::uintptr_t callWord(const Component& c) {
        return reinterpret_cast<std::uintptr_t>(&c) | (c.callable_ ? 0 : kNotCalled);
    }
    static std::uintptr_t& callSlot(CallList& list, std::uint32_t at) {
        return at < list.items.size() ? list.items[at] : list.joining[at - list.items.size()];
    }
    // One per-frame call over a list, the call fixed at compile time so that each is a plain virtual
    // call; the one check reads the list's own word, so a component is touched only to be called.
    template <void (Component::*Fn)()> void dispatch(CallList& list, const char* name);
    template <void (Component::*Fn)()> void dispatchClosing(CallList& list, const char* name);
    void compactCallList(CallList& list);
    // The component is destroyed: it leaves every call list.
    void retireComponent(Component& c);
    friend class Component;
    void mirrorCallable(Component& c);
    void dropDestroyedRoots();
    void routinePass();
    bool waitIsOver(const RoutineEntry& entry) const;
    void endOfFrameRoutines();
    void fixedStepRoutines();
    void resumeRoutine(RoutineEntry& entry, std::int64_t nextFrame);
    void attendRoutine(Routine::promise_type& routine);
    static bool routineIsRunning(const Routine::promise_type& routine);
    void endRoutine(Routine::promise_type& routine);
    void compactRoutines();
    void invokePass();
    void asyncLoadPass();
    void destroyPass();
    void destroyNow(GameObject* object);
    void destroyComponentNow(Component* component);
    void awakenTree(GameObject& root);
    void activateComponent(Component& c);
    void deactivateComponent(Component& c);
    void refreshActive(GameObject& root, bool parentActive, std::vector<GameObject*>& turnedOn,
                       std::vector<GameObject*>& turnedOff);
    void registerLists(Component& c);
    void listByClass(Component& c);
    void collectTree(GameObject& root, std::vector<GameObject*>& out) const;
    GameObject* cloneTree(const GameObject& original, GameObject* parent,
                          std::unordered_map<const Object*, Object*>& map);
    void removeFromParentList(GameObject& object);
    std::vector<GameObject*>& rootListOf(GameObject& object);
    bool isBeingChanged(const GameObject& object) const;

    Time time_;
    std::unique_ptr<Clock> clock_;
    Random random_;
    MainThreadQueue mainThread_;
    WorldOptions options_;
    InstanceId nextId_ = 1;
    mutable std::uint64_t hierarchyVersion_ = 0;
    mutable bool hierarchyStale_ = true;
    void renewHierarchyVersion() const;
    mutable std::uint64_t taggedVersion_ = 0; // the version the kept tag search was made at
    mutable std::string taggedTag_;
    mutable GameObject* taggedFound_ = nullptr;
    // While deferred contents are made, their identities come from their holder's block up to this
    // limit; a block that runs out goes on from the world's own count (resumeId_), never into the
    // identities of objects made after the holder.
    static constexpr InstanceId kNoIdLimit = INT64_MAX;
    InstanceId idLimit_ = kNoIdLimit;
    InstanceId resumeId_ = 0;
    InstanceId takeId();

    // Every object of the world, in the order they were made (GameObject::objectIndex_). A destroyed
    // object leaves a null where it stood; the gaps are closed once they are an eighth of the list, so
    // that a frame that destroys a few objects never walks all of them.
    std::vector<std::shared_ptr<GameObject>> objects_;
    std::size_t objectHoles_ = 0;
    void compactObjects();
    // Objects destroyed since the last destroy pass (it frees them), and live objects that lost
    // components of their own (it takes the components off them).
    std::vector<GameObject*> goneObjects_;
    std::vector<GameObject*> lostComponents_;
    // The live components of each class, a list per class (Component::classList_ says which; the lists
    // stay where they are as more are added), found by class. The class seen last is kept at hand:
    // most objects made in a row carry the same classes.
    std::deque<std::vector<Component*>> classLists_;
    std::unordered_map<std::type_index, std::uint32_t> byClass_;
    const std::type_info* lastClass_ = nullptr;
    std::uint32_t lastClassList_ = 0;
    const std::vector<Component*> noComponents_;
    std::vector<GameObject*> changed_; // watched objects changed since the last takeChangedObjects
    std::unique_ptr<Scene> active_;
    std::unique_ptr<Scene> building_;
    Scene persistent_{"DontDestroyOnLoad", -1};
    std::vector<SceneDefinition> definitions_;

    std::vector<Component*> startQueue_;
    CallList updateList_{{}, {}, 0, 0, false};
    CallList lateList_{{}, {}, 0, 1, false};
    CallList fixedList_{{}, {}, 0, 2, false};
    bool listsDirty_ = false;
    // While objects are destroyed in a batch, destroyed roots leave their scene's list together at
    // the end rather than one search and shift each.
    bool batchingRootRemoval_ = false;
    bool rootsToDrop_ = false;

    std::vector<RoutineEntry> routines_;
    std::vector<RoutineSlot> routineSlots_;
    std::uint32_t freeRoutineSlot_ = 0xFFFFFFFFu;
    std::size_t liveRoutines_ = 0;
    RoutineId nextRoutine_ = 1;
    bool routinesDirty_ = false; // some entry of routines_ has ended
    // What the last walk left the routines waiting for, when every one of them waits for a time (or
    // for nothing the walk resumes): the earliest deadline on each clock. A frame whose clocks are
    // before both needs no walk. Unknown (walk every frame) while some routine waits for the next
    // frame, a condition, an operation or another routine, and from any resume outside the walk
    // until the next walk.
    struct RoutinesDue {
        bool known = false;
        double seconds = 0, realSeconds = 0;
    };
    RoutinesDue routinesDue_;
    void learnWhenRoutinesDue(double scaledNow, double realNow);
    bool routinesDueNow(double scaledNow, double realNow) const;

    std::vector<std::unique_ptr<InvokeRecord>> invokes_;
    std::uint64_t nextInvokeSeq_ = 1;

    struct PendingLoad {
        std::string scene;
        std::shared_ptr<AsyncOperation> op; // null for a plain load
        int framesLeft = 0;
        int totalFrames = 0;
    };
    std::vector<PendingLoad> loads_;

    std::vector<GameObject*> destroyQueue_;
    std::vector<Component*> componentDestroyQueue_;
    std::vector<const GameObject*> changing_; // objects whose active state is being changed right now
    std::vector<WorldSystem*> systems_;
    std::unordered_map<std::type_index, void*> services_;
    Navigation* navigation_ = nullptr;
    double fixedAccumulator_ = 0;
    double pendingReal_ = 0; // real time that passed while the application was in the background
    bool inEndOfFrame_ = false;
    bool endOfFrameWaiters_ = false; // some routine waits for the end of a frame
    bool fixedStepWaiters_ = false;  // some routine may wait for the next physics step
    bool paused_ = false;
    bool inFrame_ = false;
    bool tearingDown_ = false;
    std::unique_ptr<Facilities> facilities_;
};

template <class T> T* World::findObjectOfType(bool includeInactive) const {
    for (GameObject* root : allRoots()) {
        if (T* t = root->GetComponentInChildren<T>(includeInactive)) {
            return t;
        }
    }
    return nullptr;
}

template <class T> std::vector<T*> World::findObjectsOfType(bool includeInactive) const {
    std::vector<T*> out;
    for (GameObject* root : allRoots()) {
        for (T* t : root->GetComponentsInChildren<T>(includeInactive)) {
            out.push_back(t);
        }
    }
    return out;
}

template <class F> void World::safeCall(Component& component, const char* what, F&& f) {
    try {
        f();
    } catch (...) {
        reportComponentError(component, what, std::current_exception());
    }
}

} // namespace rl
