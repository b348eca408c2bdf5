#pragma once

#include "SceneTree.h"

#include <map>
#include <memory>

namespace rl {
class Resources;
}

namespace rl::scenedata {

// The second half of the first pass: resolves every reference in the tree to the node (and component)
// it names, and checks each event call against the operation it names. Needs the whole tree, so it
// runs once everything is read.
class LinkResolver {
public:
    // With resources, asset paths are looked up too; without, they are left for the build.
    LinkResolver(ErrorList& errors, const Resources* resources) : errors_(errors), resources_(resources) {}

    void resolve(Tree& tree);

private:
    // The node a path names from `from` in `scope`; null, with an error, when it names none.
    const Node* find(const std::string& path, const Node* from, const Scope* scope,
                     const std::string& prefix);
    bool resolveComponent(Link& link, const FieldInfo& field, const FieldValue& value, const std::string& at);
    void resolveCall(Call& call, const FieldValue& value, const std::string& at);
    // Whether a component of this class may be stored in the field: asked of a sample instance.
    bool fits(const FieldInfo& field, const ClassInfo* info);
    Component* sample(const ClassInfo* info);
    void resolveAssets(FieldValue& value, const FieldInfo& field, const ClassInfo* owner);

    ErrorList& errors_;
    const Resources* resources_;
    std::map<const ClassInfo*, std::shared_ptr<Component>> samples_;
};

} // namespace rl::scenedata
