#pragma once

#include "rl/Component.h"
#include "rl/Object.h"
#include "rl/Ref.h"
#include "rl/Transform.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rl {

class World;
class Scene;
class GameObject;

// What an object holds before it is made: the objects of a level that a scene includes to be read
// when the level's object first comes on (rl/scenedata/SceneLoader.h makes these).
class DeferredContents {
public:
    virtual ~DeferredContents() = default;
    // Makes the contents under `holder`, which is off while they are made: nothing of them wakes here.
    // Called at most once.
    virtual void make(GameObject& holder) = 0;
};

// A thing in a scene: a name, a tag, a layer, an active flag, a place, children and components.
// Objects are made and owned by their world; game code holds them through raw pointers within a frame
// and through Ref<GameObject> across frames.
class GameObject final : public Object {
public:
    GameObject(World& world, std::string name);
    ~GameObject() override;
    GameObject(const GameObject&) = delete;

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag);
    bool compareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void setLayer(int layer) {
        layer_ = layer;
        transform_.changed();
    }

    // The object's own flag, and whether it and all its parents are active.
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    GameObject* parent() const { return parent_; }
    const std::vector<GameObject*>& children() const { return children_; }
    // Moves this object under another (null: to the scene's roots); by default it keeps its place in
    // the world.
    void setParent(GameObject* parent, bool keepWorldPlace = true);
    // A direct child by name, or a path of names separated by '/'.
    GameObject* find(std::string_view path) const;
    // The first object of this name anywhere below, depth first.
    GameObject* findInDescendants(std::string_view name) const;
    // "Root/Child/Grandchild".
    std::string path() const;

    // Contents made only when first wanted (a level read when its object first comes on): until then
    // the object is there, off, with nothing under it. They are made the first time the object is set
    // active, when find() or a reference from the scene data reaches into them, or by makeContents().
    bool contentsPending() const { return deferred_ && !deferredMade_; }
    // Makes pending contents now (off, as the object is); nothing when there are none or they are made.
    // For tools that look at every level without playing one.
    void makeContents();
    // Gives the object contents to make later. Called by the scene loader on an object it has just
    // made, before anything else is made: the contents take the object's place in the world's order.
    void setDeferredContents(std::shared_ptr<DeferredContents> contents);

    template <class T, class... Args> T* AddComponent(Args&&... args);
    template <class T> T* GetComponent() const;
    template <class T> std::vector<T*> GetComponents() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent() const;
    // Adds an already made component (used by the scene loader and by copies).
    Component* addComponentInstance(std::shared_ptr<Component> component, std::uint32_t callbacks);

    const std::vector<std::shared_ptr<Component>>& components() const { return components_; }
    World& world() const { return *world_; }
    Scene* scene() const { return scene_; }

private:
    friend class World;
    template <class T> void appendComponentsInChildren(std::vector<T*>& out, bool includeInactive) const;
    World* world_;
    Scene* scene_ = nullptr;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    // Sets activeInHierarchy_ and the mirror of it in every component.
    void setActiveInHierarchy(bool active);
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false; // kept up to date by the world, through setActiveInHierarchy
    bool awakened_ = false;          // the world has run the life of this object's components
    bool pendingDestroy_ = false;
    bool changeNoted_ = false; // on the world's list of changed objects
    bool deferredMade_ = false;
    std::uint32_t objectIndex_ = 0; // where the object stands in its world's list of objects
    InstanceId deferredIds_ = 0;    // the first of the identities kept for the contents
    std::shared_ptr<DeferredContents> deferred_;
    Transform transform_;
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    std::vector<std::shared_ptr<Component>> components_;
};

template <class T, class... Args> T* GameObject::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "components derive from rl::Component");
    auto component = std::make_shared<T>(std::forward<Args>(args)...);
    T* raw = component.get();
    addComponentInstance(std::move(component), callbacksOf<T>());
    return raw;
}

template <class T> T* GameObject::GetComponent() const {
    for (const auto& c : components_) {
        if (c->destroyed()) {
            continue;
        }
        if (auto* t = dynamic_cast<T*>(c.get())) {
            return t;
        }
    }
    return nullptr;
}

template <class T> std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_) {
        if (c->destroyed()) {
            continue;
        }
        if (auto* t = dynamic_cast<T*>(c.get())) {
            out.push_back(t);
        }
    }
    return out;
}

template <class T> T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) {
        return nullptr;
    }
    if (T* own = GetComponent<T>()) {
        return own;
    }
    for (GameObject* child : children_) {
        if (T* found = child->GetComponentInChildren<T>(includeInactive)) {
            return found;
        }
    }
    return nullptr;
}

template <class T> std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    appendComponentsInChildren(out, includeInactive);
    return out;
}

// Into one list for the whole tree: a search of a city's thousands of objects makes no list per object.
template <class T>
void GameObject::appendComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) {
        return;
    }
    for (const auto& c : components_) {
        if (c->destroyed()) {
            continue;
        }
        if (auto* t = dynamic_cast<T*>(c.get())) {
            out.push_back(t);
        }
    }
    for (const GameObject* child : children_) {
        child->appendComponentsInChildren(out, includeInactive);
    }
}

template <class T> T* GameObject::GetComponentInParent() const {
    for (const GameObject* o = this; o; o = o->parent_) {
        if (T* t = o->GetComponent<T>()) {
            return t;
        }
    }
    return nullptr;
}

template <class T> T* Component::GetComponent() const {
    return gameObject_ ? gameObject_->GetComponent<T>() : nullptr;
}

template <class T> T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject_ ? gameObject_->GetComponentInChildren<T>(includeInactive) : nullptr;
}

// Shows or hides an object that a field may leave empty: nothing happens when it is empty.
inline void setActive(const Ref<GameObject>& object, bool active) {
    if (GameObject* o = object.get()) {
        o->SetActive(active);
    }
}

// The object's own active flag; false when the field is empty.
inline bool activeSelf(const Ref<GameObject>& object) {
    const GameObject* o = object.get();
    return o && o->activeSelf();
}

} // namespace rl
