#pragma once

#include "SceneTree.h"

#include <map>
#include <memory>
#include <unordered_map>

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

    // The levels read later that have been read: the object that stood for each, and its file's top
    // object, whose children and components are the object's now.
    using ReadRoots = std::unordered_map<const Node*, const Node*>;
    void setReadRoots(const ReadRoots* roots) { readRoots_ = roots; }
    // A reference that reached into a level not read yet, resolved now that it is read (or reported).
    void resolvePending(Link& link, const FieldInfo& field, const FieldValue& value, const std::string& at);

private:
    // The start of the messages about a value's reference: its place, where in a list, ": ". Made
    // only when there is something to tell.
    struct Prefix {
        std::string_view where;
        const std::string& at;
        std::string text() const { return std::string(where) + at + ": "; }
    };
    // The node a path names from `from` in `scope`; null, with an error, when it names none. With
    // `rest`, a path that reaches into a level not read yet names the object that stands for it, and
    // `rest` is set to what the path says below it.
    const Node* find(const std::string& path, const Node* from, const Scope* scope, const Prefix& prefix,
                     std::string* rest = nullptr);
    // The node whose children and components a node has: the read file's top object for a level read later.
    const Node* stand(const Node* n) const;
    void resolveObject(Link& link, const FieldValue& value, const std::string& at);
    bool resolveComponent(Link& link, const FieldInfo& field, const FieldValue& value, const std::string& at);
    void resolveCall(Call& call, const FieldValue& value, const std::string& at);
    // Whether a component of this class may be stored in the field: asked of a sample instance.
    bool fits(const FieldInfo& field, const ClassInfo* info);
    Component* sample(const ClassInfo* info);
    void resolveAssets(FieldValue& value, const FieldInfo& field, const ClassInfo* owner);

    ErrorList& errors_;
    const Resources* resources_;
    const ReadRoots* readRoots_ = nullptr;
    std::map<const ClassInfo*, std::shared_ptr<Component>> samples_;
};

} // namespace rl::scenedata
