/*
 * Makes, copies, moves, switches and destroys the world's objects, and gives their components the
 * matching life callbacks. objects_ owns the objects, while parents, scenes, class lists and
 * queues hold plain pointers to them. Changes of the tree go through hierarchyChanged(), on which
 * the cached tag search relies. Switching or moving first settles the active flags of the whole
 * subtree, then runs callbacks, since game code called there may change the tree again. Destroying
 * is asked for with destroy(), which only queues; destroyNow() and destroyComponentNow() run the
 * last callbacks and take components off the lists.
 */
#include "WorldRecords.h"
#include "rl/Log.h"
#include "rl/Reflection.h"
#include "rl/World.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <unordered_map>

namespace rl {

// ---------------------------------------------------------------------------------------------------
// Objects

InstanceId World::takeId() {
    // A borrowed block of ids ends at idLimit_. When it is used up, counting goes on from
    // resumeId_, the world's own count, and the limit is lifted; makeDeferredContents later tells
    // from the lifted limit that this happened.
    if (nextId_ >= idLimit_) {
        nextId_ = resumeId_;
        idLimit_ = kNoIdLimit;
    }
    return nextId_++;
}

// Sets aside kDeferredIdBlock consecutive ids for contents made later and returns the first, so
// those ids don't depend on when the contents are made.
InstanceId World::reserveDeferredIds() {
    // Taken before the limit is tested, because this call may itself use up the borrowed block and
    // lift the limit.
    const InstanceId first = takeId();
    if (idLimit_ != kNoIdLimit) {
        // Contents made inside other contents: kept from the world's own count.
        const InstanceId reserved = resumeId_;
        resumeId_ += kDeferredIdBlock;
        return reserved;
    }
    // The first id is already taken and belongs to the block, hence the minus one: with first at
    // 100 and a block of N, the next free id is 100 + N.
    nextId_ += kDeferredIdBlock - 1;
    return first;
}

// Runs the holder's deferred maker with ids drawn from the block reserved for it, then puts the id
// counters back. Calls can nest, when making one holder's contents makes another's.
void World::makeDeferredContents(GameObject& holder) {
    if (!holder.contentsPending()) {
        return;
    }
    // Set before the making and not undone if it throws: a failure is logged, and what was made up
    // to then stays.
    holder.deferredMade_ = true;
    // A shared pointer of its own keeps the maker alive through make(), even if the holder lets go
    // of it meanwhile.
    const std::shared_ptr<DeferredContents> contents = holder.deferred_;
    const InstanceId savedNext = nextId_;
    const InstanceId savedLimit = idLimit_;
    const InstanceId savedResume = resumeId_;
    const bool outer = idLimit_ == kNoIdLimit;
    nextId_ = holder.deferredIds_;
    idLimit_ = holder.deferredIds_ + kDeferredIdBlock;
    // The outermost call parks the world's count here; a nested one leaves the parked count as it
    // is. With the world at 500 and a block starting at 200, objects get 200, 201 and so on while
    // 500 waits in resumeId_.
    resumeId_ = outer ? savedNext : savedResume;
    try {
        contents->make(holder);
    } catch (...) {
        logError("the contents of '" + holder.path() +
                 "' couldn't be made: " + describeException(std::current_exception()));
    }
    // Where the world's own count went on while they were made (a block that ran out takes from it).
    const InstanceId own = idLimit_ == kNoIdLimit ? nextId_ : resumeId_;
    // The outermost call gives the count back to the world. A nested one returns to the outer
    // block where it stopped, but keeps the advanced world count, or ids handed out during the
    // nested making would be given twice.
    if (outer) {
        nextId_ = own;
        idLimit_ = kNoIdLimit;
    } else {
        nextId_ = savedNext;
        idLimit_ = savedLimit;
        resumeId_ = own;
    }
}

// The new object joins its parent's children, or the roots of a scene if the parent is null or
// destroyed. The scene being built comes before the active one.
GameObject* World::createObject(std::string name, GameObject* parent) {
    hierarchyChanged();
    auto object = std::make_shared<GameObject>(*this, std::move(name));
    GameObject* raw = object.get();
    raw->id_ = takeId();
    // The index is the object's place in objects_, so it has to be read before the push.
    raw->objectIndex_ = static_cast<std::uint32_t>(objects_.size());
    objects_.push_back(std::move(object));
    if (parent && !parent->destroyed()) {
        raw->parent_ = parent;
        raw->scene_ = parent->scene_;
        parent->children_.push_back(raw);
        raw->setActiveInHierarchy(parent->activeInHierarchy_);
        // Under a parent the object shares its stage of life; as a root in a scene being built it
        // stays asleep, so components attached to it get no Awake yet.
        raw->awakened_ = parent->awakened_;
    } else {
        Scene* scene = building_ ? building_.get() : active_.get();
        raw->scene_ = scene;
        scene->roots_.push_back(raw);
        raw->setActiveInHierarchy(true);
        raw->awakened_ = !building_;
    }
    return raw;
}

// Takes over the component and ties it to the object. On an awakened, active object Awake and
// OnEnable run before this returns; otherwise they wait for the object. Returns null for a null
// component or a destroyed object.
Component* World::attachComponent(GameObject& object, std::shared_ptr<Component> component,
                                  std::uint32_t callbacks) {
    if (!component || object.destroyed()) {
        return nullptr;
    }
    hierarchyChanged();
    Component* c = component.get();
    c->id_ = takeId();
    c->gameObject_ = &object;
    c->world_ = this;
    c->callbacks_ = callbacks;
    c->objectActive_ = object.activeInHierarchy_;
    c->refreshCallable();
    if (!c->info_) {
        // The lookup goes by the component's real class, not the pointer's type. It may find
        // nothing, so cloneTree and instantiate test info_ for null.
        c->info_ = ClassRegistry::instance().find(typeid(*c));
    }
    object.components_.push_back(std::move(component));
    listByClass(*c);
    if (object.awakened_ && object.activeInHierarchy_) {
        activateComponent(*c);
    }
    return c;
}

// Enters the component in the call list of each per-frame callback its mask asks for. Runs once in
// its life, at its first activation.
void World::registerLists(Component& c) {
    auto join = [&c](CallList& list) {
        // While the list is walked, the walk's own pointer into it must stay good: the newcomer waits
        // aside until the walk is over (see CallList).
        std::vector<std::uintptr_t>& into = list.walking ? list.joining : list.items;
        // The index counts the items and the waiting newcomers as one row, so it still holds when
        // the newcomers are added behind the items. With 10 items and 2 waiting, the next one gets
        // 12.
        c.listIndex_[list.which] = static_cast<std::uint32_t>(list.items.size() + list.joining.size());
        into.push_back(callWord(c));
    };
    if (c.callbacks_ & kCallUpdate) {
        join(updateList_);
    }
    if (c.callbacks_ & kCallLateUpdate) {
        join(lateList_);
    }
    if (c.callbacks_ & kCallFixedUpdate) {
        join(fixedList_);
    }
}

// Brings a component to life as far as its state allows: Awake once, then OnEnable if it is
// enabled. Calling it again is harmless, as awake_ and enableDelivered_ are set before the
// callbacks they stand for.
void World::activateComponent(Component& c) {
    if (c.destroyed_) {
        return;
    }
    if (!c.awake_) {
        c.awake_ = true;
        registerLists(c);
        safeCall(c, "Awake", [&] { c.Awake(); });
        // Awake is game code and may have destroyed the component or switched its object off;
        // OnEnable must not follow then.
        if (c.destroyed_ || !c.gameObject_ || !c.gameObject_->activeInHierarchy_) {
            return;
        }
    }
    if (c.enabled_ && !c.enableDelivered_) {
        c.enableDelivered_ = true;
        safeCall(c, "OnEnable", [&] { c.OnEnable(); });
        // Start is owed once in a lifetime, so a component switched off and on again before its
        // Start isn't queued twice.
        if (!c.started_ && !c.inStartQueue_) {
            c.inStartQueue_ = true;
            startQueue_.push_back(&c);
        }
    }
}

// Called when the object goes off, not when the component alone is disabled: it also stops the
// routines, which setComponentEnabled leaves running. awake_ stays set, so coming back on gives
// OnEnable without a second Awake.
void World::deactivateComponent(Component& c) {
    if (!c.awake_ || c.destroyed_) {
        return;
    }
    if (c.enableDelivered_) {
        // Cleared before the call, so that OnDisable answers exactly one OnEnable even if the
        // callback switches things again.
        c.enableDelivered_ = false;
        safeCall(c, "OnDisable", [&] { c.OnDisable(); });
    }
    stopRoutines(c);
}

void World::setComponentEnabled(Component& c, bool enabled) {
    if (c.enabled_ == enabled) {
        return;
    }
    hierarchyChanged();
    c.enabled_ = enabled;
    c.refreshCallable();
    GameObject* go = c.gameObject_;
    // The new setting is stored in any case. On a sleeping or inactive object no callback is due
    // now; activateComponent reads enabled_ when the object comes on.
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

// Works out the active flag down the tree and lists the objects whose flag turned, parents before
// children. It runs no component callbacks; those are the caller's to send from the lists.
void World::refreshActive(GameObject& root, bool parentActive, std::vector<GameObject*>& turnedOn,
                          std::vector<GameObject*>& turnedOff) {
    const bool now = parentActive && root.activeSelf_;
    // An unchanged flag means nothing below can change either, so the branch is skipped. A child
    // with its own switch off stays off when its parent comes on, and its descendants aren't
    // visited.
    if (now == root.activeInHierarchy_) {
        return;
    }
    root.setActiveInHierarchy(now);
    (now ? turnedOn : turnedOff).push_back(&root);
    for (GameObject* child : root.children_) {
        refreshActive(*child, now, turnedOn, turnedOff);
    }
}

// Sets the object's own switch and sends the callbacks to everything that turned with it. Under an
// inactive parent the switch is only remembered, as no flag turns.
void World::setObjectActive(GameObject& object, bool active) {
    if (object.destroyed_ || object.activeSelf_ == active) {
        return;
    }
    // Refuses a callback's attempt to switch the very object whose change is still being
    // delivered. Only that object is barred: its children can still be switched.
    if (isBeingChanged(object)) {
        logError("GameObject '" + object.path() + "' is already being activated or deactivated");
        return;
    }
    if (active && object.contentsPending()) {
        // A level read when it first comes on: made now, still off, then switched on as a whole.
        makeDeferredContents(object);
        // Making the contents may have destroyed the object or switched it on already, so both are
        // looked at again.
        if (object.destroyed_ || object.activeSelf_) {
            return;
        }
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
        // Walked by index with the size read anew each time, since a callback may attach
        // components and move the vector's storage. The test inside stops the row once a callback
        // has switched the object back or destroyed it.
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

// Gives the root list an unparented object belongs to, that of the active scene if it has none of
// its own.
std::vector<GameObject*>& World::rootListOf(GameObject& object) {
    Scene* scene = object.scene_ ? object.scene_ : active_.get();
    return scene->roots_;
}

// Only the list entry goes; parent_ and scene_ keep their old values for the caller to set. The
// order of the siblings is kept.
void World::removeFromParentList(GameObject& object) {
    hierarchyChanged();
    auto& list = object.parent_ ? object.parent_->children_ : rootListOf(object);
    const auto it = std::find(list.begin(), list.end(), &object);
    if (it != list.end()) {
        list.erase(it);
    }
}

// Moves an object with its whole subtree under another parent, or to the roots of its present
// scene when parent is null. Objects that turn on or off through the move get their callbacks at
// the end.
void World::setObjectParent(GameObject& object, GameObject* parent, bool keepWorldPlace) {
    if (object.destroyed_ || object.parent_ == parent) {
        return;
    }
    hierarchyChanged();
    // Climbs from the new parent to its root. Meeting the object itself would close the tree into
    // a ring, and the recursive walks would never end.
    for (GameObject* p = parent; p; p = p->parent_) {
        if (p == &object) {
            logError("can't move '" + object.path() + "' under its own child '" + parent->path() + "'");
            return;
        }
    }
    // Read before the move, because the world place is worked out through the old parent.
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
        // The local scale is the world scale divided by the parent's: 6 under a parent of 2
        // becomes 3. An axis where the parent's scale is zero keeps the world value instead of
        // dividing.
        auto div = [](float a, float b) { return b == 0.0f ? a : a / b; };
        object.transform_.setLocalScale(
            {div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z)});
    }

    object.transform_.changed(); // other parents: watchers look again, whatever the place

    std::vector<GameObject*> on;
    std::vector<GameObject*> off;
    refreshActive(object, parent ? parent->activeInHierarchy_ : true, on, off);
    const bool awakened = parent ? parent->awakened_ : object.awakened_;
    if (!awakened) {
        return;
    }
    // An object still asleep that comes under an awakened parent starts its life here. awakenTree
    // activates the whole subtree, so the lists below aren't needed.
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

// Appends the subtree in depth-first order, parents before children. Callers walk this copy, so
// callbacks that change children_ don't disturb them.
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
        // The whole tree is marked before any callback runs, so that whatever an Awake creates or
        // attaches within it comes alive at once. If the loop below then meets such a component
        // again, activateComponent finds nothing left to do.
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

// Copies an object and its live descendants without running their Awake. The map collects original
// to copy, for objects and components, and instantiate uses it to redirect references. A copy
// without parent has no scene or root entry yet; instantiate gives it both.
GameObject* World::cloneTree(const GameObject& original, GameObject* parent,
                             std::unordered_map<const Object*, Object*>& map) {
    if (original.contentsPending()) {
        // A copy copies what the original holds, so a level not read yet is read first.
        const_cast<GameObject&>(original).makeContents();
    }
    auto object = std::make_shared<GameObject>(*this, original.name_);
    GameObject* raw = object.get();
    raw->id_ = takeId();
    raw->objectIndex_ = static_cast<std::uint32_t>(objects_.size());
    objects_.push_back(std::move(object));
    hierarchyChanged();
    raw->tag_ = original.tag_;
    raw->layer_ = original.layer_;
    raw->activeSelf_ = original.activeSelf_;
    raw->transform_.localPosition_ = original.transform_.localPosition_;
    raw->transform_.localRotation_ = original.transform_.localRotation_;
    raw->transform_.localScale_ = original.transform_.localScale_;
    // The copy stays asleep even if the original is awake, until its references point the right
    // way.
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
        // Such a component is left out of the copy and of the map, so references to it go on
        // pointing at the original.
        if (!info || !info->clone) {
            logWarning("can't copy component " + c->className() + " of '" + original.path() +
                       "': its class can't be copied");
            continue;
        }
        std::shared_ptr<Component> copy = info->clone(*c);
        copy->info_ = info;
        Component* cr = copy.get();
        map[c.get()] = cr;
        // The clone gets its own id and owner and takes over the callback mask; it enters the call
        // lists only when it is first activated.
        copy->id_ = takeId();
        copy->gameObject_ = raw;
        copy->world_ = this;
        copy->callbacks_ = c->callbacks_;
        copy->objectActive_ = raw->activeInHierarchy_;
        copy->refreshCallable();
        raw->components_.push_back(std::move(copy));
        listByClass(*cr);
    }
    for (const GameObject* child : original.children_) {
        if (!child->destroyed_) {
            cloneTree(*child, raw, map);
        }
    }
    return raw;
}

// Copies a tree, places it, redirects its inner references and only then wakes it, so that Awake
// already sees the copy's own objects. Returns null for a destroyed original.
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
        // Without a parent, the children were copied before the root had a scene, so the scene is
        // set for the whole tree here.
        o->scene_ = root->scene_;
    }
    // References inside the copied tree point into the copy, as a designer expects of a template.
    auto remapObject = [&](Ref<GameObject>& ref) {
        if (GameObject* target = ref.get()) {
            const auto it = map.find(target);
            // A target outside the copied tree isn't in the map, and the reference keeps pointing
            // to it.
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
                    // The targets are gathered before the list is cleared, then put back in the
                    // same order, with those inside the tree swapped for their copies.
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
    // refreshActive stops where the flag doesn't change, so the root starts from off to have the
    // flags below it worked out. The two lists aren't used: awakenTree sends the callbacks.
    root->setActiveInHierarchy(false);
    refreshActive(*root, parent ? parent->activeInHierarchy_ : true, on, off);
    const bool awakened = parent ? parent->awakened_ : !building_;
    if (awakened) {
        awakenTree(*root);
    }
    return root;
}

// Marks and queues the object, nothing more: destroyed_ stays false, so searches still find it
// until destroyNow runs. Null and repeated requests are ignored.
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

// Ends one component: OnDisable if an OnEnable is unanswered, then OnDestroy if it was ever awake,
// then off the lists.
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
    retireComponent(*c);
    if (c->gameObject_) {
        // The component stays in its object's components_ for now, so walks by index aren't upset;
        // the object is noted as having lost one.
        lostComponents_.push_back(c->gameObject_);
    }
    listsDirty_ = true;
}

// Ends an object with its whole subtree. Every OnDisable comes before the first OnDestroy, and the
// tree is taken apart only after both, so the callbacks still find their parents and children in
// place.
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
            // The systems hear of each object after its components' OnDestroy but before it is
            // marked destroyed.
            s->objectDestroyed(*this, *o);
        }
    }
    if (!object->parent_ && batchingRootRemoval_) {
        rootsToDrop_ = true; // it leaves its scene's roots with the rest of the batch
    } else {
        removeFromParentList(*object);
    }
    object->transform_.forgetPlace();
    object->parent_ = nullptr;
    for (GameObject* o : tree) {
        o->destroyed_ = true;
        o->setActiveInHierarchy(false);
        // Also meets components that were destroyed singly before; retireComponent does no harm
        // twice, as their list places are already cleared.
        for (auto& c : o->components_) {
            retireComponent(*c);
        }
        goneObjects_.push_back(o);
    }
    hierarchyChanged(); // (no game code runs between the marks above)
    listsDirty_ = true;
}

void World::dontDestroyOnLoad(GameObject* object) {
    if (!object || object->destroyed_) {
        return;
    }
    // Only roots belong to a scene's list, so the call climbs to the topmost parent and moves that
    // whole tree, not just the object given.
    GameObject* root = object;
    while (root->parent_) {
        root = root->parent_;
    }
    if (root->scene_ == &persistent_) {
        return;
    }
    removeFromParentList(*root);
    hierarchyChanged();
    persistent_.roots_.push_back(root);
    std::vector<GameObject*> tree;
    collectTree(*root, tree);
    for (GameObject* o : tree) {
        o->scene_ = &persistent_;
    }
}

bool World::isPersistent(const GameObject* object) const {
    return object && object->scene_ == &persistent_;
}

std::vector<GameObject*> World::allRoots() const {
    // The persistent roots come first, then those of the active scene, and the searches go in that
    // order. A scene still being built isn't included, so its objects can't be found by them.
    std::vector<GameObject*> out = persistent_.roots_;
    if (active_) {
        out.insert(out.end(), active_->roots_.begin(), active_->roots_.end());
    }
    if (rootsToDrop_) { // in the middle of a batch of destroys: those gone already are not shown
        out.erase(std::remove_if(out.begin(), out.end(), [](const GameObject* o) { return o->destroyed_; }),
                  out.end());
    }
    return out;
}

// Clears the roots left behind by a batch of destroys in one pass over each scene, instead of one
// search and erase per object. The remaining roots keep their order.
void World::dropDestroyedRoots() {
    if (!rootsToDrop_) {
        return;
    }
    rootsToDrop_ = false;
    hierarchyChanged();
    auto gone = [](const GameObject* o) { return o->destroyed_; };
    for (Scene* scene : {active_.get(), building_.get(), &persistent_}) {
        if (scene) {
            auto& roots = scene->roots_;
            roots.erase(std::remove_if(roots.begin(), roots.end(), gone), roots.end());
        }
    }
}

// Marks the component destroyed and takes it off the class and call lists. The component itself
// isn't freed here.
void World::retireComponent(Component& c) {
    hierarchyChanged();
    c.destroyed_ = true;
    c.callable_ = false;
    if (c.classList_ != Component::kNotListed) {
        std::vector<Component*>& same = classLists_[c.classList_];
        // The last entry moves into the gap, so nothing else has to shift: taking out index 1 of 5
        // puts the entry from 4 there. The order within a class list is therefore not kept.
        Component* last = same.back();
        same[c.classIndex_] = last;
        last->classIndex_ = c.classIndex_;
        same.pop_back();
        c.classList_ = Component::kNotListed;
        c.classIndex_ = Component::kNotListed;
    }
    for (CallList* list : {&updateList_, &lateList_, &fixedList_}) {
        std::uint32_t& at = c.listIndex_[list->which];
        if (at != Component::kNotListed) {
            // The slot is blanked, not erased, so that the other components' indexes and a walk
            // under way stay right. holes counts the blanks.
            callSlot(*list, at) = kTombstone;
            ++list->holes;
            at = Component::kNotListed;
        }
    }
}

// Adds the component to the list of its exact class, opening a new list for a class not met
// before.
void World::listByClass(Component& c) {
    const std::type_info& type = typeid(c);
    // Remembering the last class spares the lookup when many of one kind come in a row. If the
    // same type shows up at another address, it only costs the lookup, which still finds the same
    // list.
    if (&type != lastClass_) {
        const auto [it, isNew] =
            byClass_.try_emplace(std::type_index(type), static_cast<std::uint32_t>(classLists_.size()));
        if (isNew) {
            classLists_.emplace_back();
        }
        lastClassList_ = it->second;
        lastClass_ = &type;
    }
    std::vector<Component*>& same = classLists_[lastClassList_];
    c.classList_ = lastClassList_;
    c.classIndex_ = static_cast<std::uint32_t>(same.size());
    same.push_back(&c);
}

// Holds only components of exactly this class, not of classes derived from it. The reference is to
// the live list, which attaching and destroying change, so don't run either while walking it.
const std::vector<Component*>& World::componentsOfClass(const std::type_info& type) const {
    const auto it = byClass_.find(std::type_index(type));
    return it != byClass_.end() ? classLists_[it->second] : noComponents_;
}

// Writes the component's present call word into its slot in each call list. Before its first
// activation and after it is retired it has no slots, and nothing is written.
void World::mirrorCallable(Component& c) {
    const std::uintptr_t word = callWord(c);
    for (CallList* list : {&updateList_, &lateList_, &fixedList_}) {
        const std::uint32_t at = c.listIndex_[list->which];
        if (at != Component::kNotListed) {
            callSlot(*list, at) = word;
        }
    }
}

namespace {
// Depth first, the parent before its children. An inactive object hides its whole subtree, even
// children whose own switch is on. With firstOnly, out must come in empty, since anything in it
// ends the search.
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

void World::renewHierarchyVersion() const {
    // The counter is shared by all worlds, so two of them never get the same version. Only the
    // uniqueness of the number matters, which is why relaxed order is enough.
    static std::atomic<std::uint64_t> versions{1};
    hierarchyVersion_ = versions.fetch_add(1, std::memory_order_relaxed) + 1;
    hierarchyStale_ = false;
}

GameObject* World::searchWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (GameObject* root : allRoots()) {
        collectActiveByTag(root, tag, out, true);
        if (!out.empty()) {
            return out.front();
        }
    }
    return nullptr;
}

// Remembers the answer for the last tag asked, and a null answer counts too. It holds while the
// hierarchy version stays the same; asking for two tags in turn searches each time.
GameObject* World::findWithTag(std::string_view tag) const {
    if (taggedVersion_ == hierarchyVersion() && taggedTag_ == tag) {
        // Where asserts are on, the full search runs again to catch a change that was made without
        // hierarchyChanged().
        assert(taggedFound_ == searchWithTag(tag) && "the tree changed without the world hearing of it");
        return taggedFound_;
    }
    taggedFound_ = searchWithTag(tag);
    taggedTag_.assign(tag);
    taggedVersion_ = hierarchyVersion();
    return taggedFound_;
}

std::vector<GameObject*> World::findGameObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (GameObject* root : allRoots()) {
        collectActiveByTag(root, tag, out, false);
    }
    return out;
}

// A plain name is looked for at any depth. With a slash, the first part must name an active root
// and the rest goes to that root's own find: "A/B/C" looks for "B/C" from each root called "A"
// until one gives an active object.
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

// Counts awake components on active, awakened objects. Disabled ones count as well, as enabled_
// isn't looked at.
std::size_t World::liveComponentCount() const {
    std::size_t n = 0;
    for (const auto& o : objects_) {
        if (!o || o->destroyed_ || !o->activeInHierarchy_ || !o->awakened_) {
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

// Hands over the objects noted since the last call and starts a new list.
std::vector<GameObject*> World::takeChangedObjects() {
    std::vector<GameObject*> out;
    out.swap(changed_);
    for (GameObject* o : out) {
        // Cleared for the destroyed ones too, before they are dropped, so each object can be noted
        // afresh from here on.
        o->changeNoted_ = false;
    }
    std::erase_if(out, [](const GameObject* o) { return o->destroyed_; });
    return out;
}

void World::noteChanged(GameObject& object) {
    // The flag keeps an object in the list once, however often it changes between two takes.
    // Nothing is noted while the world is torn down.
    if (!object.changeNoted_ && !object.destroyed_ && !tearingDown_) {
        object.changeNoted_ = true;
        changed_.push_back(&object);
    }
}

} // namespace rl
