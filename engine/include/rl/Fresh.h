#pragma once

#include <utility>

namespace rl {

// State a component builds up while it runs (what a source plays, what an animator was told). A copy
// of the component (a template's clone) starts with it afresh, as the settings alone are the
// template's.
template <class T> struct Fresh {
    T value{};

    Fresh() = default;
    Fresh(const Fresh&) {}
    Fresh& operator=(const Fresh&) {
        value = T{};
        return *this;
    }
    T* operator->() { return &value; }
    const T* operator->() const { return &value; }
};

} // namespace rl
