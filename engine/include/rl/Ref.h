#pragma once

#include "rl/Object.h"

#include <memory>
#include <type_traits>
#include <typeinfo>

namespace rl {

[[noreturn]] void throwMissingReference(const char* typeName);

// What a reference holds while its target is not made yet: the scene data named an object inside a
// level that is read only when it first comes on. Asked for its target, it has the level made (once)
// and answers with what the path names there, or null when it names nothing.
class PendingTarget : public Object {
public:
    virtual Object* target() = 0;
};

namespace detail {
Object* settlePending(const std::weak_ptr<const Object>& cell);
}

// A reference to a game object or component that never dangles: once the target is destroyed it reads
// as empty, whether or not its memory is still around. Fields that point at other objects hold these.
template <class T> class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { reset(target); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : weak_(other.weak_), ptr_(other.ptr_) {}

    void reset(T* target = nullptr) {
        ptr_ = target;
        weak_.reset();
        if (target) {
            weak_ = static_cast<const Object*>(target)->weak_from_this();
        }
    }

    // A reference to what a PendingTarget will name: the first read makes it and takes it.
    void setPending(std::weak_ptr<const Object> cell) {
        ptr_ = nullptr;
        weak_ = std::move(cell);
    }

    // The live target, or null.
    T* get() const {
        if (!ptr_) {
            // Empty, or a target not made yet (only then does an empty reference hold a cell).
            return weak_.expired() ? nullptr : settle();
        }
        if (weak_.expired() || static_cast<const Object*>(ptr_)->destroyed()) {
            return nullptr;
        }
        return ptr_;
    }
    explicit operator bool() const { return get() != nullptr; }
    T* operator->() const {
        T* p = get();
        if (!p) {
            throwMissingReference(typeid(T).name());
        }
        return p;
    }
    T& operator*() const { return *operator->(); }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }

    // The target as it was set, live or not; only for comparing identities, never for dereferencing.
    const void* identity() const { return ptr_; }

private:
    template <class U> friend class Ref;
    T* settle() const {
        T* target = dynamic_cast<T*>(detail::settlePending(weak_));
        ptr_ = target;
        weak_.reset();
        if (target) {
            weak_ = static_cast<const Object*>(target)->weak_from_this();
        }
        return target;
    }
    // Mutable so that a pending reference can take its target the first time it is read.
    mutable std::weak_ptr<const Object> weak_;
    mutable T* ptr_ = nullptr;
};

// The static "live instance" reference of a component class. It keeps its target's memory, so the last
// values of a component whose scene is gone can still be read through last(), while get() and the bool
// test say whether a live instance exists.
template <class T> class LiveRef {
public:
    LiveRef() = default;
    LiveRef(T* target) { reset(target); }

    void reset(T* target = nullptr) {
        ptr_ = target;
        strong_.reset();
        if (target) {
            strong_ = static_cast<Object*>(target)->shared_from_this();
        }
    }
    LiveRef& operator=(T* target) {
        reset(target);
        return *this;
    }

    bool live() const { return ptr_ && !static_cast<const Object*>(ptr_)->destroyed(); }
    explicit operator bool() const { return live(); }
    T* get() const { return live() ? ptr_ : nullptr; }
    T* operator->() const {
        if (!live()) {
            throwMissingReference(typeid(T).name());
        }
        return ptr_;
    }
    // The last instance set, live or not: its fields keep their last values. Null if none was ever set.
    T* last() const { return ptr_; }

private:
    std::shared_ptr<Object> strong_;
    T* ptr_ = nullptr;
};

} // namespace rl
