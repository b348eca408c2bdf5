/*
 * Holds one object's own state and the lookups through its children, and hands what touches the
 * rest of the scene to its World: activation, parenting, attaching components and making deferred
 * contents. The world calls back into setActiveInHierarchy() with the outcome. Lookups skip
 * destroyed children, which can still be listed.
 */
#include "rl/GameObject.h"

#include "rl/World.h"

namespace rl {

void GameObject::setActiveInHierarchy(bool active) {
    // The world hears only of a real flip, but the components below are refreshed either way.
    if (activeInHierarchy_ != active) {
        world_->hierarchyChanged();
    }
    activeInHierarchy_ = active;
    for (auto& c : components_) {
        // World::dispatch() asserts that this copy matches activeInHierarchy_, so the two must
        // change together, and before refreshCallable().
        c->objectActive_ = active;
        c->refreshCallable();
    }
}

void GameObject::setTag(std::string tag) {
    tag_ = std::move(tag);
    world_->hierarchyChanged();
}

GameObject::GameObject(World& world, std::string name)
    : world_(&world), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

void GameObject::SetActive(bool active) {
    world_->setObjectActive(*this, active);
}

void GameObject::setParent(GameObject* parent, bool keepWorldPlace) {
    world_->setObjectParent(*this, parent, keepWorldPlace);
}

void GameObject::makeContents() {
    if (contentsPending() && !destroyed()) {
        world_->makeDeferredContents(*this);
    }
}

void GameObject::setDeferredContents(std::shared_ptr<DeferredContents> contents) {
    deferred_ = std::move(contents);
    deferredMade_ = false;
    // The ids are reserved when the contents are handed over, not when makeContents() has them
    // built.
    deferredIds_ = world_->reserveDeferredIds();
}

// Follows one child name per step without backtracking: for "a/b" with two children named "a",
// only the first is searched for "b". A trailing slash is ignored.
GameObject* GameObject::find(std::string_view path) const {
    const GameObject* at = this;
    while (!path.empty() && at) {
        if (at->contentsPending()) {
            // A path into a level not read yet: read it, as finding it in the scene data would have.
            const_cast<GameObject*>(at)->makeContents();
        }
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const GameObject* next = nullptr;
        for (const GameObject* child : at->children_) {
            if (!child->destroyed() && child->name_ == part) {
                next = child;
                break;
            }
        }
        at = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    // An empty path never leaves this object and gives null, not the object itself.
    return at == this ? nullptr : const_cast<GameObject*>(at);
}

// Depth first: a child's whole subtree is searched before its next sibling. Unlike find(), it
// doesn't make pending contents.
GameObject* GameObject::findInDescendants(std::string_view name) const {
    for (GameObject* child : children_) {
        if (child->destroyed()) {
            continue;
        }
        if (child->name_ == name) {
            return child;
        }
        if (GameObject* found = child->findInDescendants(name)) {
            return found;
        }
    }
    return nullptr;
}

std::string GameObject::path() const {
    return parent_ ? parent_->path() + "/" + name_ : name_;
}

Component* GameObject::addComponentInstance(std::shared_ptr<Component> component, std::uint32_t callbacks) {
    return world_->attachComponent(*this, std::move(component), callbacks);
}

} // namespace rl
