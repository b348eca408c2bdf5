/*
 * Finds the objects and components that scenario steps name. A target with a slash inside it is a
 * path from a scene root; any other is a bare name looked for at every depth. findObjects returns
 * all matches, and oneObject builds on it but throws unless exactly one is left. The pointers
 * handed back are not the caller's to delete.
 */
#include "scenario/Objects.h"

#include "rl/GameObject.h"
#include "rl/Reflection.h"
#include "rl/World.h"
#include "scenario/Commands.h"

namespace app {

namespace {

// Depth first, with a parent ahead of its children, so the lists built here keep the order of the
// tree.
void collect(rl::GameObject* o, std::vector<rl::GameObject*>& out) {
    out.push_back(o);
    for (rl::GameObject* c : o->children()) {
        collect(c, out);
    }
}

} // namespace

std::vector<rl::GameObject*> allObjects(rl::World& world) {
    std::vector<rl::GameObject*> all;
    for (rl::GameObject* root : world.allRoots()) {
        collect(root, all);
    }
    return all;
}

namespace {

std::vector<rl::GameObject*> findIn(rl::World& world, std::string_view target) {
    std::vector<rl::GameObject*> found;
    // The leading slash is optional, so "/Menu/Play" and "Menu/Play" are the same path. "/Menu"
    // has no slash left after this and is searched as a bare name.
    if (!target.empty() && target.front() == '/') {
        target.remove_prefix(1);
    }
    const auto slash = target.find('/');
    for (rl::GameObject* root : world.allRoots()) {
        if (slash != std::string_view::npos) {
            // For "Menu/Play/Label" the root must be named Menu and is asked for "Play/Label". A
            // root gives at most one match, but two roots of the same name can give two.
            if (root->name() == target.substr(0, slash)) {
                if (rl::GameObject* o = root->find(target.substr(slash + 1))) {
                    found.push_back(o);
                }
            }
            continue;
        }
        std::vector<rl::GameObject*> all;
        collect(root, all);
        for (rl::GameObject* o : all) {
            if (o->name() == target) {
                found.push_back(o);
            }
        }
    }
    return found;
}

// Levels not read yet hold nothing; a name found nowhere else may be in one of them, as it would have
// been when every level was made with its scene. Reading them makes nothing come on.
bool readPendingLevels(rl::World& world) {
    bool read = false;
    // allObjects returns a separate list, so makeContents can add objects to the tree without
    // upsetting this loop.
    for (rl::GameObject* o : allObjects(world)) {
        if (o->contentsPending()) {
            o->makeContents();
            read = true;
        }
    }
    return read;
}

} // namespace

std::vector<rl::GameObject*> findObjects(rl::World& world, std::string_view target) {
    std::vector<rl::GameObject*> found = findIn(world, target);
    // The levels are read only as a last resort, and the second search is made only if one was. A
    // slash anywhere in the target, even in front, rules this out.
    if (found.empty() && target.find('/') == std::string_view::npos && readPendingLevels(world)) {
        found = findIn(world, target);
    }
    return found;
}

rl::GameObject& oneObject(rl::World& w, const std::string& target, bool activeOnly) {
    std::vector<rl::GameObject*> all = findObjects(w, target);
    std::vector<rl::GameObject*> pick;
    for (rl::GameObject* o : all) {
        // Inactive matches drop out before the count, so with activeOnly a name shared by one
        // active and two inactive objects is still unique.
        if (!activeOnly || o->activeInHierarchy()) {
            pick.push_back(o);
        }
    }
    if (pick.empty()) {
        throw StepFailure{1, all.empty() ? "there is no object '" + target + "'"
                                         : "'" + target + "' is not active, so it can't be reached"};
    }
    if (pick.size() > 1) {
        throw StepFailure{1, "'" + target + "' names " + std::to_string(pick.size()) +
                                 " objects; give its path from the scene root"};
    }
    return *pick.front();
}

bool isClass(const rl::Component& c, std::string_view name) {
    // Climbs from the component's own class through its bases, so a base class's name matches too.
    // Without class info nothing matches.
    for (const rl::ClassInfo* k = c.classInfo(); k; k = k->base) {
        if (k->name == name) {
            return true;
        }
    }
    return false;
}

rl::Component* componentOf(rl::GameObject& o, std::string_view className) {
    for (const auto& c : o.components()) {
        if (!c->destroyed() && isClass(*c, className)) {
            return c.get();
        }
    }
    return nullptr;
}

} // namespace app
