#include "rl/World.h"

#include "rl/Facilities.h"
#include "rl/Log.h"
#include "rl/Reflection.h"

#include <algorithm>
#include <cmath>

namespace rl {

namespace {
// Waits compare times with a little slack, so that a wait of exactly N frames' worth of time is not
// missed by a rounding error of the sum of frame times.
constexpr double kTimeSlack = 1e-6;
} // namespace

struct World::RoutineRecord {
    RoutineId id = 0;
    Component* owner = nullptr;
    Routine::Handle handle{};
    RoutineWait::Kind kind = RoutineWait::Kind::None; // copied from the promise at each wait
    RoutineId other = 0;
    double deadline = 0;
    std::int64_t readyFrame = 0;
    bool running = false;
    bool stopRequested = false;
    bool finished = false;
    bool fixedStepSeen = false;
};

struct World::InvokeRecord {
    std::uint64_t seq = 0;
    Component* owner = nullptr;
    std::string operation;
    const OperationInfo* info = nullptr;
    double due = 0;
    double period = -1;
    bool cancelled = false;
};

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

void reportComponentError(const Component& component, const char* what, std::exception_ptr error) {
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
    if (active_) {
        unloadScene(*active_);
    }
    unloadScene(persistent_);
    for (auto& r : routines_) {
        if (r->handle) {
            r->handle.destroy();
            r->handle = {};
        }
    }
    routines_.clear();
    routineIndex_.clear();
    invokes_.clear();
    // Anything left (objects of a scene that was being built when a builder threw) goes quietly.
    for (auto& o : objects_) {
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
        logWarning("time scale must be a finite number of at least 0; kept at " + std::to_string(time_.timeScale));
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
// Objects

GameObject* World::createObject(std::string name, GameObject* parent) {
    auto object = std::make_shared<GameObject>(*this, std::move(name));
    GameObject* raw = object.get();
    raw->id_ = nextId_++;
    objectIndex_[raw] = objects_.size();
    objects_.push_back(std::move(object));
    if (parent && !parent->destroyed()) {
        raw->parent_ = parent;
        raw->scene_ = parent->scene_;
        parent->children_.push_back(raw);
        raw->activeInHierarchy_ = parent->activeInHierarchy_;
        raw->awakened_ = parent->awakened_;
    } else {
        Scene* scene = building_ ? building_.get() : active_.get();
        raw->scene_ = scene;
        scene->roots_.push_back(raw);
        raw->activeInHierarchy_ = true;
        raw->awakened_ = !building_;
    }
    return raw;
}

Component* World::attachComponent(GameObject& object, std::shared_ptr<Component> component, std::uint32_t callbacks) {
    if (!component || object.destroyed()) {
        return nullptr;
    }
    Component* c = component.get();
    c->id_ = nextId_++;
    c->gameObject_ = &object;
    c->world_ = this;
    c->callbacks_ = callbacks;
    if (!c->info_) {
        c->info_ = ClassRegistry::instance().find(typeid(*c));
    }
    object.components_.push_back(std::move(component));
    if (object.awakened_ && object.activeInHierarchy_) {
        activateComponent(*c);
    }
    return c;
}

void World::registerLists(Component& c) {
    if (c.callbacks_ & kCallUpdate) {
        updateList_.push_back(&c);
    }
    if (c.callbacks_ & kCallLateUpdate) {
        lateList_.push_back(&c);
    }
    if (c.callbacks_ & kCallFixedUpdate) {
        fixedList_.push_back(&c);
    }
}

void World::activateComponent(Component& c) {
    if (c.destroyed_) {
        return;
    }
    if (!c.awake_) {
        c.awake_ = true;
        registerLists(c);
        safeCall(c, "Awake", [&] { c.Awake(); });
        if (c.destroyed_ || !c.gameObject_ || !c.gameObject_->activeInHierarchy_) {
            return;
        }
    }
    if (c.enabled_ && !c.enableDelivered_) {
        c.enableDelivered_ = true;
        safeCall(c, "OnEnable", [&] { c.OnEnable(); });
        if (!c.started_ && !c.inStartQueue_) {
            c.inStartQueue_ = true;
            startQueue_.push_back(&c);
        }
    }
}

void World::deactivateComponent(Component& c) {
    if (!c.awake_ || c.destroyed_) {
        return;
    }
    if (c.enableDelivered_) {
        c.enableDelivered_ = false;
        safeCall(c, "OnDisable", [&] { c.OnDisable(); });
    }
    stopRoutines(c);
}

void World::setComponentEnabled(Component& c, bool enabled) {
    if (c.enabled_ == enabled) {
        return;
    }
    c.enabled_ = enabled;
    GameObject* go = c.gameObject_;
    if (c.destroyed_ || !c.awake_ || !go || !go->awakened_ || !go->activeInHierarchy_) {
        return;
    }
    if (enabled) {
        activateComponent(c);
    } else if (c.enableDelivered_) {
        c.enableDelivered_ = false;
        safeCall(c, "OnDisable", [&] { c.OnDisable(); });
    }
}

bool World::isBeingChanged(const GameObject& object) const {
    return std::find(changing_.begin(), changing_.end(), &object) != changing_.end();
}

void World::refreshActive(GameObject& root, bool parentActive, std::vector<GameObject*>& turnedOn,
                          std::vector<GameObject*>& turnedOff) {
    const bool now = parentActive && root.activeSelf_;
    if (now == root.activeInHierarchy_) {
        return;
    }
    root.activeInHierarchy_ = now;
    (now ? turnedOn : turnedOff).push_back(&root);
    for (GameObject* child : root.children_) {
        refreshActive(*child, now, turnedOn, turnedOff);
    }
}

void World::setObjectActive(GameObject& object, bool active) {
    if (object.destroyed_ || object.activeSelf_ == active) {
        return;
    }
    if (isBeingChanged(object)) {
        logError("GameObject '" + object.path() + "' is already being activated or deactivated");
        return;
    }
    object.activeSelf_ = active;
    std::vector<GameObject*> on;
    std::vector<GameObject*> off;
    refreshActive(object, object.parent_ ? object.parent_->activeInHierarchy_ : true, on, off);
    if (!object.awakened_) {
        return; // a scene still being built: its life starts when the build is done
    }
    changing_.push_back(&object);
    for (GameObject* o : on) {
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
            if (o->destroyed_ || !o->activeInHierarchy_) {
                break;
            }
            activateComponent(*o->components_[i]);
        }
    }
    for (GameObject* o : off) {
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
            if (o->destroyed_ || o->activeInHierarchy_) {
                break;
            }
            deactivateComponent(*o->components_[i]);
        }
    }
    changing_.erase(std::find(changing_.begin(), changing_.end(), &object));
}

std::vector<GameObject*>& World::rootListOf(GameObject& object) {
    Scene* scene = object.scene_ ? object.scene_ : active_.get();
    return scene->roots_;
}

void World::removeFromParentList(GameObject& object) {
    auto& list = object.parent_ ? object.parent_->children_ : rootListOf(object);
    const auto it = std::find(list.begin(), list.end(), &object);
    if (it != list.end()) {
        list.erase(it);
    }
}

void World::setObjectParent(GameObject& object, GameObject* parent, bool keepWorldPlace) {
    if (object.destroyed_ || object.parent_ == parent) {
        return;
    }
    for (GameObject* p = parent; p; p = p->parent_) {
        if (p == &object) {
            logError("can't move '" + object.path() + "' under its own child '" + parent->path() + "'");
            return;
        }
    }
    const Vec3 worldPos = object.transform_.position();
    const Quat worldRot = object.transform_.rotation();
    const Vec3 worldScale = object.transform_.lossyScale();

    removeFromParentList(object);
    object.parent_ = parent;
    Scene* scene = parent ? parent->scene_ : object.scene_;
    if (parent) {
        parent->children_.push_back(&object);
    } else {
        scene->roots_.push_back(&object);
    }
    std::vector<GameObject*> tree;
    collectTree(object, tree);
    for (GameObject* o : tree) {
        o->scene_ = scene;
    }
    if (keepWorldPlace) {
        object.transform_.setPosition(worldPos);
        object.transform_.setRotation(worldRot);
        const Vec3 ps = parent ? parent->transform_.lossyScale() : Vec3::one();
        auto div = [](float a, float b) { return b == 0.0f ? a : a / b; };
        object.transform_.setLocalScale({div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z)});
    }

    std::vector<GameObject*> on;
    std::vector<GameObject*> off;
    refreshActive(object, parent ? parent->activeInHierarchy_ : true, on, off);
    const bool awakened = parent ? parent->awakened_ : object.awakened_;
    if (!awakened) {
        return;
    }
    if (!object.awakened_) {
        awakenTree(object);
        return;
    }
    for (GameObject* o : on) {
        for (std::size_t i = 0; i < o->components_.size() && o->activeInHierarchy_; ++i) {
            activateComponent(*o->components_[i]);
        }
    }
    for (GameObject* o : off) {
        for (std::size_t i = 0; i < o->components_.size() && !o->activeInHierarchy_; ++i) {
            deactivateComponent(*o->components_[i]);
        }
    }
}

void World::collectTree(GameObject& root, std::vector<GameObject*>& out) const {
    out.push_back(&root);
    for (GameObject* child : root.children_) {
        collectTree(*child, out);
    }
}

void World::awakenTree(GameObject& root) {
    std::vector<GameObject*> tree;
    collectTree(root, tree);
    for (GameObject* o : tree) {
        o->awakened_ = true;
    }
    for (GameObject* o : tree) {
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
            if (o->destroyed_ || !o->activeInHierarchy_) {
                break;
            }
            activateComponent(*o->components_[i]);
        }
    }
}

GameObject* World::cloneTree(const GameObject& original, GameObject* parent,
                             std::unordered_map<const Object*, Object*>& map) {
    auto object = std::make_shared<GameObject>(*this, original.name_);
    GameObject* raw = object.get();
    raw->id_ = nextId_++;
    objectIndex_[raw] = objects_.size();
    objects_.push_back(std::move(object));
    raw->tag_ = original.tag_;
    raw->layer_ = original.layer_;
    raw->activeSelf_ = original.activeSelf_;
    raw->transform_.localPosition_ = original.transform_.localPosition_;
    raw->transform_.localRotation_ = original.transform_.localRotation_;
    raw->transform_.localScale_ = original.transform_.localScale_;
    raw->awakened_ = false;
    if (parent) {
        raw->parent_ = parent;
        raw->scene_ = parent->scene_;
        parent->children_.push_back(raw);
    }
    map[&original] = raw;
    for (const auto& c : original.components_) {
        if (c->destroyed_) {
            continue;
        }
        const ClassInfo* info = c->info_;
        if (!info || !info->clone) {
            logWarning("can't copy component " + c->className() + " of '" + original.path() +
                       "': its class can't be copied");
            continue;
        }
        std::shared_ptr<Component> copy = info->clone(*c);
        copy->info_ = info;
        Component* cr = copy.get();
        map[c.get()] = cr;
        copy->id_ = nextId_++;
        copy->gameObject_ = raw;
        copy->world_ = this;
        copy->callbacks_ = c->callbacks_;
        raw->components_.push_back(std::move(copy));
    }
    for (const GameObject* child : original.children_) {
        if (!child->destroyed_) {
            cloneTree(*child, raw, map);
        }
    }
    return raw;
}

GameObject* World::instantiate(const GameObject& original, GameObject* parent) {
    if (original.destroyed_) {
        logError("can't copy a destroyed object");
        return nullptr;
    }
    std::unordered_map<const Object*, Object*> map;
    GameObject* root = cloneTree(original, parent, map);
    root->name_ = original.name_ + "(Clone)";
    if (!parent) {
        Scene* scene = building_ ? building_.get() : active_.get();
        root->scene_ = scene;
        scene->roots_.push_back(root);
    }
    std::vector<GameObject*> tree;
    collectTree(*root, tree);
    for (GameObject* o : tree) {
        o->scene_ = root->scene_;
    }
    // References inside the copied tree point into the copy, as a designer expects of a template.
    auto remapObject = [&](Ref<GameObject>& ref) {
        if (GameObject* target = ref.get()) {
            const auto it = map.find(target);
            if (it != map.end()) {
                ref.reset(static_cast<GameObject*>(it->second));
            }
        }
    };
    for (GameObject* o : tree) {
        for (auto& c : o->components_) {
            const ClassInfo* info = c->info_;
            if (!info) {
                continue;
            }
            for (const FieldInfo& f : info->fields) {
                void* addr = f.address(*c);
                if (f.kind == FieldKind::Object) {
                    remapObject(*static_cast<Ref<GameObject>*>(addr));
                } else if (f.kind == FieldKind::ObjectList) {
                    for (auto& ref : *static_cast<std::vector<Ref<GameObject>>*>(addr)) {
                        remapObject(ref);
                    }
                } else if (f.kind == FieldKind::Component) {
                    Component* target = f.componentAt(addr, 0);
                    const auto it = target ? map.find(target) : map.end();
                    if (it != map.end()) {
                        f.setComponent(addr, static_cast<Component*>(it->second));
                    }
                } else if (f.kind == FieldKind::ComponentList) {
                    std::vector<Component*> items;
                    for (std::size_t i = 0; i < f.componentCount(addr); ++i) {
                        Component* target = f.componentAt(addr, i);
                        const auto it = target ? map.find(target) : map.end();
                        items.push_back(it != map.end() ? static_cast<Component*>(it->second) : target);
                    }
                    f.clearList(addr);
                    for (Component* item : items) {
                        f.setComponent(addr, item);
                    }
                }
            }
        }
    }
    std::vector<GameObject*> on;
    std::vector<GameObject*> off;
    root->activeInHierarchy_ = false;
    refreshActive(*root, parent ? parent->activeInHierarchy_ : true, on, off);
    const bool awakened = parent ? parent->awakened_ : !building_;
    if (awakened) {
        awakenTree(*root);
    }
    return root;
}

void World::destroy(GameObject* object) {
    if (!object || object->destroyed_ || object->pendingDestroy_) {
        return;
    }
    object->pendingDestroy_ = true;
    destroyQueue_.push_back(object);
}

void World::destroy(Component* component) {
    if (!component || component->destroyed_ || component->pendingDestroy_) {
        return;
    }
    component->pendingDestroy_ = true;
    componentDestroyQueue_.push_back(component);
}

void World::destroyComponentNow(Component* c) {
    if (c->destroyed_) {
        return;
    }
    if (c->enableDelivered_) {
        c->enableDelivered_ = false;
        safeCall(*c, "OnDisable", [&] { c->OnDisable(); });
    }
    stopRoutines(*c);
    cancelInvokes(*c, std::nullopt);
    if (c->awake_) {
        safeCall(*c, "OnDestroy", [&] { c->OnDestroy(); });
    }
    stopRoutines(*c); // OnDestroy may have started one
    cancelInvokes(*c, std::nullopt);
    c->destroyed_ = true;
    listsDirty_ = true;
}

void World::destroyNow(GameObject* object) {
    if (object->destroyed_) {
        return;
    }
    std::vector<GameObject*> tree;
    collectTree(*object, tree);
    for (GameObject* o : tree) {
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
            Component* c = o->components_[i].get();
            if (c->enableDelivered_) {
                c->enableDelivered_ = false;
                safeCall(*c, "OnDisable", [&] { c->OnDisable(); });
            }
        }
    }
    for (GameObject* o : tree) {
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
            Component* c = o->components_[i].get();
            stopRoutines(*c);
            cancelInvokes(*c, std::nullopt);
            if (c->awake_ && !c->destroyed_) {
                safeCall(*c, "OnDestroy", [&] { c->OnDestroy(); });
            }
            stopRoutines(*c);
            cancelInvokes(*c, std::nullopt);
        }
        for (WorldSystem* s : systems_) {
            s->objectDestroyed(*this, *o);
        }
    }
    removeFromParentList(*object);
    object->parent_ = nullptr;
    for (GameObject* o : tree) {
        o->destroyed_ = true;
        o->activeInHierarchy_ = false;
        for (auto& c : o->components_) {
            c->destroyed_ = true;
        }
    }
    listsDirty_ = true;
}

void World::dontDestroyOnLoad(GameObject* object) {
    if (!object || object->destroyed_) {
        return;
    }
    GameObject* root = object;
    while (root->parent_) {
        root = root->parent_;
    }
    if (root->scene_ == &persistent_) {
        return;
    }
    removeFromParentList(*root);
    persistent_.roots_.push_back(root);
    std::vector<GameObject*> tree;
    collectTree(*root, tree);
    for (GameObject* o : tree) {
        o->scene_ = &persistent_;
    }
}

bool World::isPersistent(const GameObject* object) const { return object && object->scene_ == &persistent_; }

std::vector<GameObject*> World::allRoots() const {
    std::vector<GameObject*> out = persistent_.roots_;
    if (active_) {
        out.insert(out.end(), active_->roots_.begin(), active_->roots_.end());
    }
    return out;
}

namespace {
void collectActiveByTag(GameObject* o, std::string_view tag, std::vector<GameObject*>& out, bool firstOnly) {
    if (!o->activeInHierarchy() || o->destroyed()) {
        return;
    }
    if (o->tag() == tag) {
        out.push_back(o);
        if (firstOnly) {
            return;
        }
    }
    for (GameObject* child : o->children()) {
        if (firstOnly && !out.empty()) {
            return;
        }
        collectActiveByTag(child, tag, out, firstOnly);
    }
}

GameObject* findActiveByName(GameObject* o, std::string_view name) {
    if (!o->activeInHierarchy() || o->destroyed()) {
        return nullptr;
    }
    if (o->name() == name) {
        return o;
    }
    for (GameObject* child : o->children()) {
        if (GameObject* found = findActiveByName(child, name)) {
            return found;
        }
    }
    return nullptr;
}
} // namespace

GameObject* World::findWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (GameObject* root : allRoots()) {
        collectActiveByTag(root, tag, out, true);
        if (!out.empty()) {
            return out.front();
        }
    }
    return nullptr;
}

std::vector<GameObject*> World::findGameObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (GameObject* root : allRoots()) {
        collectActiveByTag(root, tag, out, false);
    }
    return out;
}

GameObject* World::find(std::string_view nameOrPath) const {
    const auto slash = nameOrPath.find('/');
    if (slash != std::string_view::npos) {
        const std::string_view first = nameOrPath.substr(0, slash);
        for (GameObject* root : allRoots()) {
            if (root->name() == first && root->activeInHierarchy()) {
                GameObject* found = root->find(nameOrPath.substr(slash + 1));
                if (found && found->activeInHierarchy()) {
                    return found;
                }
            }
        }
        return nullptr;
    }
    for (GameObject* root : allRoots()) {
        if (GameObject* found = findActiveByName(root, nameOrPath)) {
            return found;
        }
    }
    return nullptr;
}

std::size_t World::liveComponentCount() const {
    std::size_t n = 0;
    for (const auto& o : objects_) {
        if (o->destroyed_ || !o->activeInHierarchy_ || !o->awakened_) {
            continue;
        }
        for (const auto& c : o->components_) {
            if (!c->destroyed_ && c->awake_) {
                ++n;
            }
        }
    }
    return n;
}

// ---------------------------------------------------------------------------------------------------
// Scenes

void World::registerScene(SceneDefinition definition) {
    for (auto& d : definitions_) {
        if (d.name == definition.name) {
            d = std::move(definition);
            return;
        }
    }
    definitions_.push_back(std::move(definition));
}

const SceneDefinition* World::sceneDefinition(std::string_view name) const {
    for (const auto& d : definitions_) {
        if (d.name == name) {
            return &d;
        }
    }
    return nullptr;
}

const SceneDefinition* World::sceneDefinition(int buildIndex) const {
    for (const auto& d : definitions_) {
        if (d.buildIndex == buildIndex && buildIndex >= 0) {
            return &d;
        }
    }
    return nullptr;
}

bool World::loadScene(std::string_view name) {
    if (!sceneDefinition(name)) {
        logError("Scene '" + std::string(name) + "' couldn't be loaded because it is not in the game's scene list");
        return false;
    }
    loads_.push_back({std::string(name), nullptr, 0, 0});
    return true;
}

bool World::loadScene(int buildIndex) {
    const SceneDefinition* d = sceneDefinition(buildIndex);
    if (!d) {
        logError("Scene with build index " + std::to_string(buildIndex) +
                 " couldn't be loaded because it is not in the game's scene list");
        return false;
    }
    return loadScene(d->name);
}

std::shared_ptr<AsyncOperation> World::loadSceneAsync(std::string_view name) {
    if (!sceneDefinition(name)) {
        logError("Scene '" + std::string(name) + "' couldn't be loaded because it is not in the game's scene list");
        return nullptr;
    }
    auto op = std::make_shared<AsyncOperation>();
    const int frames = std::max(1, options_.sceneLoadFrames);
    loads_.push_back({std::string(name), op, frames, frames});
    return op;
}

std::shared_ptr<AsyncOperation> World::loadSceneAsync(int buildIndex) {
    const SceneDefinition* d = sceneDefinition(buildIndex);
    if (!d) {
        logError("Scene with build index " + std::to_string(buildIndex) +
                 " couldn't be loaded because it is not in the game's scene list");
        return nullptr;
    }
    return loadSceneAsync(d->name);
}

bool World::switchSceneNow(std::string_view name) {
    const SceneDefinition* d = sceneDefinition(name);
    if (!d) {
        logError("Scene '" + std::string(name) + "' couldn't be loaded because it is not in the game's scene list");
        return false;
    }
    return buildScene(*d);
}

bool World::buildScene(const SceneDefinition& definition) {
    building_ = std::make_unique<Scene>(definition.name, definition.buildIndex);
    std::string error;
    bool ok = false;
    try {
        ok = definition.build ? definition.build(*this, *building_, error) : true;
    } catch (...) {
        error = describeException(std::current_exception());
        ok = false;
    }
    std::unique_ptr<Scene> built = std::move(building_);
    if (!ok) {
        // Nothing of the failed build lives: its objects never woke, so they go without any calls.
        for (GameObject* root : std::vector<GameObject*>(built->roots_)) {
            std::vector<GameObject*> tree;
            collectTree(*root, tree);
            for (GameObject* o : tree) {
                o->destroyed_ = true;
                for (auto& c : o->components_) {
                    c->destroyed_ = true;
                }
            }
        }
        listsDirty_ = true;
        destroyPass();
        logError("Scene '" + definition.name + "' couldn't be loaded: " + (error.empty() ? "unknown error" : error));
        return false;
    }
    if (active_) {
        unloadScene(*active_);
    }
    active_ = std::move(built);
    active_->loaded_ = true;
    // Objects the build marked to survive scene changes have moved to the survivors; they wake too.
    std::vector<GameObject*> wake;
    for (GameObject* root : persistent_.roots_) {
        if (!root->awakened_) {
            wake.push_back(root);
        }
    }
    wake.insert(wake.end(), active_->roots_.begin(), active_->roots_.end());
    for (GameObject* root : wake) {
        if (!root->destroyed_ && !root->awakened_) {
            awakenTree(*root);
        }
    }
    return true;
}

void World::unloadScene(Scene& scene) {
    for (GameObject* root : std::vector<GameObject*>(scene.roots_)) {
        destroyNow(root);
    }
    scene.roots_.clear();
    scene.loaded_ = false;
    destroyPass();
}

void World::applyPendingSceneSwitch() {
    // The most recent plain load wins over earlier ones of the same frame; an asynchronous load
    // switches once it is ready and allowed to.
    std::optional<std::size_t> pick;
    for (std::size_t i = 0; i < loads_.size(); ++i) {
        const PendingLoad& l = loads_[i];
        if (!l.op) {
            pick = i;
        }
    }
    if (!pick) {
        for (std::size_t i = 0; i < loads_.size(); ++i) {
            const PendingLoad& l = loads_[i];
            if (l.op && l.framesLeft <= 0 && l.op->allowSceneActivation) {
                pick = i;
                break;
            }
        }
    }
    if (!pick) {
        return;
    }
    PendingLoad load = loads_[*pick];
    if (!load.op) {
        // Plain loads are all served by this switch.
        loads_.erase(std::remove_if(loads_.begin(), loads_.end(), [](const PendingLoad& l) { return !l.op; }),
                     loads_.end());
    } else {
        loads_.erase(loads_.begin() + static_cast<std::ptrdiff_t>(*pick));
    }
    const SceneDefinition* d = sceneDefinition(load.scene);
    const bool ok = d && buildScene(*d);
    if (load.op) {
        load.op->finish();
    }
    (void)ok;
}

void World::asyncLoadPass() {
    for (PendingLoad& l : loads_) {
        if (!l.op) {
            continue;
        }
        if (l.framesLeft > 0) {
            --l.framesLeft;
        }
        const float share = static_cast<float>(l.totalFrames - l.framesLeft) / static_cast<float>(l.totalFrames);
        l.op->setProgress(0.9f * share);
    }
}

// ---------------------------------------------------------------------------------------------------
// Routines

RoutineHandle World::startRoutine(Component& owner, Routine routine) {
    if (owner.destroyed_ || !owner.gameObject_ || !owner.gameObject_->activeInHierarchy_ || !owner.awake_) {
        logWarning("Coroutine couldn't be started because the game object '" +
                   (owner.gameObject_ ? owner.gameObject_->path() : std::string("(destroyed)")) + "' is inactive");
        return {};
    }
    Routine::Handle handle = routine.release();
    if (!handle) {
        return {};
    }
    auto record = std::make_unique<RoutineRecord>();
    RoutineRecord* r = record.get();
    r->id = nextRoutine_++;
    r->owner = &owner;
    r->handle = handle;
    routines_.push_back(std::move(record));
    routineIndex_[r->id] = r;
    owner.routines_.push_back(r->id);
    const RoutineHandle result{r->id};
    resumeRoutine(*r);
    return result;
}

void World::resumeRoutine(RoutineRecord& r) {
    r.running = true;
    r.handle.resume();
    r.running = false;
    settleRoutine(r);
}

void World::settleRoutine(RoutineRecord& r) {
    auto& promise = r.handle.promise();
    if (promise.error) {
        reportComponentError(*r.owner, "routine", promise.error);
        promise.error = nullptr;
        r.stopRequested = true;
    }
    if (r.handle.done() || r.stopRequested) {
        r.finished = true;
        r.handle.destroy();
        r.handle = {};
        routineIndex_.erase(r.id);
        auto& list = r.owner->routines_;
        list.erase(std::remove(list.begin(), list.end(), r.id), list.end());
        routinesDirty_ = true;
        return;
    }
    const RoutineWait& wait = promise.wait;
    r.kind = wait.kind;
    r.other = wait.other;
    r.fixedStepSeen = false;
    const std::int64_t frame = time_.frameCount;
    switch (r.kind) {
    case RoutineWait::Kind::EndOfFrame:
        r.readyFrame = inEndOfFrame_ ? frame + 1 : frame;
        endOfFrameWaiters_ = true;
        break;
    case RoutineWait::Kind::Seconds:
        r.deadline = time_.time + wait.seconds;
        r.readyFrame = frame + 1;
        break;
    case RoutineWait::Kind::RealSeconds:
        r.deadline = time_.unscaledTime + wait.seconds;
        r.readyFrame = frame + 1;
        break;
    default:
        r.readyFrame = frame + 1;
        break;
    }
}

void World::stopRoutine(RoutineHandle handle) {
    const auto it = routineIndex_.find(handle.id);
    if (it == routineIndex_.end()) {
        return;
    }
    RoutineRecord& r = *it->second;
    if (r.finished) {
        return;
    }
    if (r.running) {
        r.stopRequested = true; // it ends at its next wait
        return;
    }
    r.finished = true;
    if (r.handle) {
        r.handle.destroy();
        r.handle = {};
    }
    routineIndex_.erase(r.id);
    auto& list = r.owner->routines_;
    list.erase(std::remove(list.begin(), list.end(), r.id), list.end());
    routinesDirty_ = true;
}

void World::stopRoutines(Component& owner) {
    const std::vector<RoutineId> ids = owner.routines_;
    for (RoutineId id : ids) {
        stopRoutine({id});
    }
}

bool World::routineRunning(RoutineHandle handle) const { return routineIndex_.count(handle.id) != 0; }

std::size_t World::routineCount() const { return routineIndex_.size(); }

void World::routinePass(bool endOfFrame) {
    if (endOfFrame) {
        if (!endOfFrameWaiters_) {
            return; // the common case: nobody waits for the end of the frame
        }
        endOfFrameWaiters_ = false;
    }
    inEndOfFrame_ = endOfFrame;
    const std::int64_t frame = time_.frameCount;
    for (std::size_t i = 0; i < routines_.size(); ++i) {
        RoutineRecord* r = routines_[i].get();
        if (r->finished || r->running || r->readyFrame > frame) {
            continue;
        }
        bool ready = false;
        switch (r->kind) {
        case RoutineWait::Kind::EndOfFrame:
            ready = endOfFrame;
            break;
        case RoutineWait::Kind::None:
        case RoutineWait::Kind::NextFrame:
            ready = !endOfFrame;
            break;
        case RoutineWait::Kind::FixedUpdate:
            ready = false; // resumed by the physics steps
            break;
        case RoutineWait::Kind::Seconds:
            ready = !endOfFrame && time_.time + kTimeSlack >= r->deadline;
            break;
        case RoutineWait::Kind::RealSeconds:
            ready = !endOfFrame && time_.unscaledTime + kTimeSlack >= r->deadline;
            break;
        case RoutineWait::Kind::Until:
            if (!endOfFrame) {
                try {
                    const auto& condition = r->handle.promise().wait.condition;
                    ready = !condition || condition();
                } catch (...) {
                    reportComponentError(*r->owner, "routine's wait condition", std::current_exception());
                    stopRoutine({r->id});
                    continue;
                }
            }
            break;
        case RoutineWait::Kind::Async:
            if (!endOfFrame) {
                const auto& op = r->handle.promise().wait.op;
                ready = !op || op->isDone();
            }
            break;
        case RoutineWait::Kind::Routine:
            ready = !endOfFrame && routineIndex_.count(r->other) == 0;
            break;
        }
        if (ready) {
            resumeRoutine(*r);
        }
    }
    inEndOfFrame_ = false;
    if (routinesDirty_) {
        routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](const auto& r) { return r->finished; }),
                        routines_.end());
        routinesDirty_ = false;
    }
}

// ---------------------------------------------------------------------------------------------------
// Delayed and repeating calls

void World::invoke(Component& owner, std::string_view operation, float delay, float period) {
    const OperationInfo* info = owner.info_ ? owner.info_->findOperation(operation) : nullptr;
    if (!info) {
        logWarning("Trying to Invoke method: " + owner.className() + "." + std::string(operation) +
                   " couldn't be called.");
        return;
    }
    auto record = std::make_unique<InvokeRecord>();
    record->seq = nextInvokeSeq_++;
    record->owner = &owner;
    record->operation = std::string(operation);
    record->info = info;
    record->due = time_.time + static_cast<double>(std::max(0.0f, delay));
    record->period = static_cast<double>(period);
    invokes_.push_back(std::move(record));
}

void World::cancelInvokes(Component& owner, std::optional<std::string_view> operation) {
    for (auto& r : invokes_) {
        if (r->owner == &owner && (!operation || r->operation == *operation)) {
            r->cancelled = true;
        }
    }
}

bool World::isInvoking(const Component& owner, std::optional<std::string_view> operation) const {
    for (const auto& r : invokes_) {
        if (!r->cancelled && r->owner == &owner && (!operation || r->operation == *operation)) {
            return true;
        }
    }
    return false;
}

void World::invokePass() {
    std::vector<InvokeRecord*> due;
    for (auto& r : invokes_) {
        if (!r->cancelled && r->due <= time_.time + kTimeSlack) {
            due.push_back(r.get());
        }
    }
    std::sort(due.begin(), due.end(), [](const InvokeRecord* a, const InvokeRecord* b) {
        return a->due != b->due ? a->due < b->due : a->seq < b->seq;
    });
    for (InvokeRecord* r : due) {
        if (r->cancelled) {
            continue;
        }
        Component& owner = *r->owner;
        if (owner.destroyed_) {
            r->cancelled = true;
            continue;
        }
        if (r->period > 0) {
            r->due += r->period;
        } else {
            r->cancelled = true;
        }
        const OperationInfo* info = r->info;
        safeCall(owner, r->operation.c_str(), [&] { info->call(owner, OpArg{}); });
    }
    invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(), [](const auto& r) { return r->cancelled; }),
                   invokes_.end());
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
            safeCall(*c, "Start", [&] { c->Start(); });
        }
    }
}

void World::dispatch(std::vector<Component*>& list, std::uint32_t /*bit*/, void (Component::*fn)()) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        Component* c = list[i];
        if (c->destroyed_ || !c->started_ || !c->enabled_ || !c->gameObject_->activeInHierarchy_) {
            continue;
        }
        try {
            (c->*fn)();
        } catch (...) {
            reportComponentError(*c, fn == &Component::Update       ? "Update"
                                     : fn == &Component::LateUpdate ? "LateUpdate"
                                                                    : "FixedUpdate",
                                 std::current_exception());
        }
    }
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
        dispatch(fixedList_, kCallFixedUpdate, &Component::FixedUpdate);
        for (WorldSystem* s : systems_) {
            s->fixedStep(*this, time_.fixedDeltaTime);
        }
        for (std::size_t i = 0; i < routines_.size(); ++i) {
            RoutineRecord* r = routines_[i].get();
            if (!r->finished && !r->running && r->kind == RoutineWait::Kind::FixedUpdate &&
                r->readyFrame <= time_.frameCount) {
                resumeRoutine(*r);
            }
        }
    }
    if (steps == options_.maxFixedStepsPerFrame && fixedAccumulator_ >= step) {
        fixedAccumulator_ = 0; // too far behind: drop the backlog rather than spiral
    }
    time_.deltaTime = frameDelta;
}

void World::destroyPass() {
    // Components first, then objects: what a destroyed object's OnDestroy destroys goes in this pass.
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
    if (!listsDirty_) {
        return;
    }
    listsDirty_ = false;
    auto gone = [](Component* c) { return c->destroyed_; };
    for (auto* list : {&updateList_, &lateList_, &fixedList_, &startQueue_}) {
        list->erase(std::remove_if(list->begin(), list->end(), gone), list->end());
    }
    for (auto& r : invokes_) {
        if (r->owner->destroyed_) {
            r->cancelled = true;
        }
    }
    invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(), [](const auto& r) { return r->cancelled; }),
                   invokes_.end());
    // Free what is gone: destroyed components leave their objects, destroyed objects leave the world.
    std::vector<std::shared_ptr<Object>> graveyard;
    for (auto& o : objects_) {
        if (o->destroyed_) {
            continue;
        }
        auto& cs = o->components_;
        for (auto& c : cs) {
            if (c->destroyed_) {
                c->gameObject_ = nullptr;
                graveyard.push_back(c);
            }
        }
        cs.erase(std::remove_if(cs.begin(), cs.end(), [](const auto& c) { return c->destroyed_; }), cs.end());
    }
    std::vector<std::shared_ptr<GameObject>> keep;
    keep.reserve(objects_.size());
    for (auto& o : objects_) {
        if (o->destroyed_) {
            for (auto& c : o->components_) {
                c->gameObject_ = nullptr;
            }
            o->children_.clear();
            o->parent_ = nullptr;
            graveyard.push_back(o);
        } else {
            keep.push_back(std::move(o));
        }
    }
    objects_.swap(keep);
    objectIndex_.clear();
    for (std::size_t i = 0; i < objects_.size(); ++i) {
        objectIndex_[objects_[i].get()] = i;
    }
    graveyard.clear();
}

void World::frame() {
    if (inFrame_) {
        logError("a frame can't be run from inside a frame");
        return;
    }
    if (paused_ && !runInBackground) {
        // In the background the game stands still; only real time goes on.
        double dt = clock_->nextFrameSeconds();
        if (dt >= 0 && std::isfinite(dt)) {
            pendingReal_ += dt;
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
    dispatch(updateList_, kCallUpdate, &Component::Update);
    routinePass(false);
    invokePass();
    asyncLoadPass();
    for (WorldSystem* s : systems_) {
        s->update(*this);
    }
    dispatch(lateList_, kCallLateUpdate, &Component::LateUpdate);
    for (WorldSystem* s : systems_) {
        s->endFrame(*this);
    }
    routinePass(true);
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
