#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rl {
class Component;
class GameObject;
class World;
} // namespace rl

namespace app {

// Objects by name (anywhere, when exactly one has it) or by a path of names from a scene root
// ("Canvas/Menu/Play").
std::vector<rl::GameObject*> findObjects(rl::World& world, std::string_view target);
// The one object a script names; a StepFailure (code 1) when there is none, or several, or (when
// activeOnly) it is inactive.
rl::GameObject& oneObject(rl::World& world, const std::string& target, bool activeOnly);
// Every object of every scene, depth first.
std::vector<rl::GameObject*> allObjects(rl::World& world);

// The class or one of its bases has this name.
bool isClass(const rl::Component& c, std::string_view name);
// The object's first live component of that class (or a class derived from it), or null.
rl::Component* componentOf(rl::GameObject& o, std::string_view className);

template <class T> T& widgetOf(rl::World& w, const std::string& target, bool activeOnly, const char* what);

} // namespace app

#include "rl/GameObject.h"
#include "scenario/Commands.h"

namespace app {

template <class T> T& widgetOf(rl::World& w, const std::string& target, bool activeOnly, const char* what) {
    rl::GameObject& o = oneObject(w, target, activeOnly);
    T* t = o.GetComponent<T>();
    if (!t) {
        throw StepFailure{1, "'" + o.path() + "' has no " + what};
    }
    return *t;
}

} // namespace app
