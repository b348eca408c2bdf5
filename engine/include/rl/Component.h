#pragma once

#include "rl/Object.h"
#include "rl/Ref.h"
#include "rl/Routine.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace rl {

class GameObject;
class Transform;
class World;
class ClassInfo;
class Collider;
struct Collision;

// Which of the per-frame calls a component class actually has; the world keeps one list per call and
// visits only the components that need it.
enum CallbackBits : std::uint32_t {
    kCallUpdate = 1u << 0,
    kCallLateUpdate = 1u << 1,
    kCallFixedUpdate = 1u << 2,
};

// A behaviour attached to a game object. The world calls, in this order of a component's life:
//   Awake      once, when the object is first active in a loaded scene (or at once, if added to one)
//   OnEnable   right after Awake, and whenever the component or its object becomes active again
//   Start      once, before the first Update, at the start of the next frame it is active and enabled
//   FixedUpdate / Update / LateUpdate   every physics step / frame while active and enabled
//   OnDisable  whenever it stops being active and enabled (deactivation, disabling, destruction)
//   OnDestroy  once, when destroyed, if it had awoken
// Physics contacts and application pause reach every awoken component of an active object.
// Deactivating the object ends every routine of the component; delayed calls go on until cancelled or
// the component is destroyed.
class Component : public Object {
public:
    Component() = default;
    Component(const Component& other);
    Component& operator=(const Component&) = delete;
    ~Component() override;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void FixedUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerStay(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}
    virtual void OnCollisionEnter(const Collision& /*collision*/) {}

    // The object this component sits on; null once the component is destroyed.
    GameObject* gameObject() const { return gameObject_; }
    // Only valid while the component lives.
    Transform& transform() const;
    World& world() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool value);
    bool isActiveAndEnabled() const;
    bool hasStarted() const { return started_; }
    bool hasAwoken() const { return awake_; }

    // The registered class of this component (name, fields, operations); null for unregistered classes.
    const ClassInfo* classInfo() const { return info_; }
    std::string className() const;

    // Timed routines. Start runs the routine at once up to its first wait and returns its handle; a
    // routine can't be started on an inactive object (it is refused with a warning, and the handle is
    // empty).
    RoutineHandle StartCoroutine(Routine routine);
    void StopCoroutine(RoutineHandle handle);
    void StopAllCoroutines();

    // Delayed and repeating calls of this component's own registered operations, by name, on scaled
    // time. A name that isn't an operation of the class is refused with a warning.
    void Invoke(std::string_view operation, float delay);
    void InvokeRepeating(std::string_view operation, float delay, float period);
    void CancelInvoke();
    void CancelInvoke(std::string_view operation);
    bool IsInvoking(std::string_view operation) const;
    bool IsInvoking() const;

    template <class T> T* GetComponent() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;

    std::uint32_t callbacks() const { return callbacks_; }

private:
    friend class World;
    friend class GameObject;
    // Whether the per-frame calls reach the component now: it lives, has started, is enabled and its
    // object is active. Kept up to date wherever one of those changes, and mirrored into the
    // component's entries of the world's call lists, so that a list decides from its own entry alone.
    void refreshCallable();
    bool callable_ = false;
    // Where the component stands in the world's Update, LateUpdate and FixedUpdate lists (kNotListed
    // if it is in none).
    static constexpr std::uint32_t kNotListed = 0xFFFFFFFFu;
    std::uint32_t listIndex_[3] = {kNotListed, kNotListed, kNotListed};
    // Where the component stands in the world's list of the live components of its class.
    std::uint32_t classIndex_ = kNotListed;
    GameObject* gameObject_ = nullptr;
    World* world_ = nullptr;
    const ClassInfo* info_ = nullptr;
    std::uint32_t callbacks_ = 0;
    bool enabled_ = true;
    // The object's activeInHierarchy, mirrored here by the world so that the per-frame calls decide
    // from the component alone, without touching its object's memory.
    bool objectActive_ = false;
    bool awake_ = false;
    bool started_ = false;
    bool enableDelivered_ = false; // OnEnable was called and OnDisable not since
    bool inStartQueue_ = false;
    bool pendingDestroy_ = false;
    // The component's running routines, in the order they started: slots of the world's handle
    // table, linked there.
    std::uint32_t firstRoutine_ = detail::kNoRoutineSlot;
    std::uint32_t lastRoutine_ = detail::kNoRoutineSlot;
    // Which of the world's lists of each class's live components holds it (kNotListed once it left).
    std::uint32_t classList_ = kNotListed;
};

// The per-frame calls a component class overrides, found from the types of its member functions.
template <class T> constexpr std::uint32_t callbacksOf() {
    std::uint32_t bits = 0;
    if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) {
        bits |= kCallUpdate;
    }
    if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) {
        bits |= kCallLateUpdate;
    }
    if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) {
        bits |= kCallFixedUpdate;
    }
    return bits;
}

} // namespace rl
