/*
 * Turns the paths and names written in a scene tree into node pointers, component indices, typed
 * call arguments and loaded assets, and adds a message to the error list for what doesn't resolve.
 * resolve walks the tree's field values and sends links, calls and assets down separate routes;
 * links and calls share find, which walks a path part by part. A link that runs into a level not
 * read yet is left pending. Once that level is read, setReadRoots must be given its top object
 * before resolvePending walks the same path again from its start. Whether a component or asset
 * suits a field is tried on sample instances in samples_, which live until the end of resolve or
 * resolvePending.
 */
#include "LinkResolver.h"

#include "FieldParser.h"
#include "rl/resources/Resources.h"

#include <cmath>
#include <limits>

namespace rl::scenedata {

namespace {

std::string item(std::size_t i) {
    std::string s = "[";
    s += std::to_string(i);
    s += ']';
    return s;
}

// The name an object goes by in a scope: a prefab copy's root is renamed only outside its prefab.
const std::string& nameIn(const Node* n, const Scope* scope) {
    // The test doesn't look at the scope's kind: a top object of any scope goes by innerName when
    // the search runs in that same scope, and by name when it runs in another.
    return n->top && n->scope == scope ? n->innerName : n->name;
}

// The words follow "takes " in resolveCall's message, so each has to read on from there. The last
// return serves a value outside the enumerators.
std::string_view kindText(ArgKind kind) {
    switch (kind) {
    case ArgKind::None:
        return "no argument";
    case ArgKind::Bool:
        return "true or false";
    case ArgKind::Int:
        return "a whole number";
    case ArgKind::Float:
        return "a number";
    case ArgKind::String:
        return "a string";
    case ArgKind::Object:
        return "an object path";
    }
    return "an argument";
}

std::string quote(const std::string& text) {
    std::string s = "'";
    s += text;
    s += '\'';
    return s;
}

// The library keeps whole numbers as signed or unsigned 64 bits, and each is compared in its own
// type. Read as signed, 18446744073709551615 would turn into -1 and pass. 3000000000 is refused as
// above 2147483647, and 2.0 is refused because it is stored as a floating-point number.
bool fitsInt(const nlohmann::ordered_json& a) {
    if (!a.is_number_integer()) {
        return false;
    }
    if (a.is_number_unsigned()) {
        return a.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<int>::max());
    }
    return a.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
           a.get<std::int64_t>() <= std::numeric_limits<int>::max();
}

} // namespace

// Walks from the class itself up through its bases, so a class counts as its own kind and a base's
// name matches a derived class. A null info gives false.
bool isA(const ClassInfo* info, std::string_view className) {
    for (const ClassInfo* k = info; k; k = k->base) {
        if (k->name == className) {
            return true;
        }
    }
    return false;
}

const Node* LinkResolver::stand(const Node* n) const {
    if (n && readRoots_ && !n->laterFile.empty()) {
        if (const auto it = readRoots_->find(n); it != readRoots_->end()) {
            return it->second;
        }
    }
    return n;
}

// The path must not be empty, since its first character is looked at. A leading '/' starts among
// the scope's top objects, anything else at `from`. "../Door/Handle" goes to the parent of `from`,
// then to its one child Door, then to Door's child Handle. `rest` is written only when the walk
// stops at an unread level, so the caller passes it in empty.
const Node* LinkResolver::find(const std::string& path, const Node* from, const Scope* scope,
                               const Prefix& prefix, std::string* rest) {
    const bool prefab = scope->kind == Scope::Kind::Prefab;
    const Node* at = nullptr; // null: among the scope's top objects
    std::size_t start = 0;
    if (path.front() == '/') {
        start = 1;
    } else {
        at = from;
    }
    // After a trailing slash, or for "/" alone, start equals the path's size: the last part is
    // then empty and is looked up as a name like any other. The loop ends by the break or a
    // return.
    while (start <= path.size()) {
        const auto slash = path.find('/', start);
        const std::string_view part = std::string_view(path).substr(
            start, slash == std::string::npos ? std::string_view::npos : slash - start);
        if (part == "..") {
            // The top of the searched scope is a border. A scene's top object steps up to the
            // level of the top objects, so "../Other" can name another one, but a second ".." is
            // an error; in a prefab the first already is. A nested prefab's root belongs to
            // another scope and passes on to its parent.
            if (!at || (at->top && at->scope == scope)) {
                if (prefab || !at) {
                    errors_.add(prefix.text() + "'" + path + "' leads out of " +
                                (prefab ? "the prefab" : "the scene"));
                    return nullptr;
                }
                at = nullptr;
            } else {
                at = at->parent;
            }
        } else if (part != ".") {
            if (at && !at->laterFile.empty()) {
                if (const Node* root = stand(at); root != at) {
                    at = root;
                } else if (rest) {
                    *rest = path.substr(start);
                    return at;
                } else {
                    errors_.add(prefix.text() + "'" + path + "' reaches into '" + at->laterFile +
                                "', which is read only when '" + at->path +
                                "' first comes on; only a field's reference can name an object in it");
                    return nullptr;
                }
            }
            const std::vector<Node*>& among = at ? at->children : scope->tops;
            const Node* found = nullptr;
            int count = 0;
            // Runs through all siblings even after a match, because a second object of the same
            // name makes the path ambiguous and the message gives their number.
            for (const Node* n : among) {
                if (nameIn(n, scope) == part) {
                    found = found ? found : n;
                    ++count;
                }
            }
            // Who was asked, for the message: the path up to here, or the top of the file.
            auto asked = [&] {
                return at ? quote(path.substr(0, start - 1)) + " has"
                          : (prefab ? std::string("the prefab has") : std::string("the scene has"));
            };
            if (count == 0) {
                errors_.add(prefix.text() + "no object '" + path + "': " + asked() + " no " +
                            (at       ? "child"
                             : prefab ? "root"
                                      : "top object") +
                            " named '" + std::string(part) + "'");
                return nullptr;
            }
            if (count > 1) {
                errors_.add(prefix.text() + "'" + path + "' is ambiguous: " + asked() + " " +
                            std::to_string(count) + " " + (at ? "children" : "top objects") + " named '" +
                            std::string(part) + "'");
                return nullptr;
            }
            at = found;
        }
        if (slash == std::string::npos) {
            break;
        }
        start = slash + 1;
    }
    // Reached by a path that ends above the top objects, such as ".." from a scene's top object.
    if (!at) {
        errors_.add(prefix.text() + "'" + path + "' names the top of the scene, not an object");
    }
    return at;
}

// Makes one instance per class on first use and hands out the same one afterwards. samples_ owns
// it, so the pointer is good only until samples_ is cleared. Null for a class that has no way to
// create one.
Component* LinkResolver::sample(const ClassInfo* info) {
    if (!info || !info->create) {
        return nullptr;
    }
    auto& made = samples_[info];
    if (!made) {
        made = info->create();
    }
    return made.get();
}

// A field without an accepts test, or a class no sample can be made of, counts as not fitting.
bool LinkResolver::fits(const FieldInfo& field, const ClassInfo* info) {
    Component* c = field.accepts ? sample(info) : nullptr;
    return c && field.accepts(c);
}

// Entry i of value.assets must answer to path i, because the build pairs them by index; an empty
// path therefore adds a null instead of being skipped. Entries are appended, so the list has to be
// empty on entry.
void LinkResolver::resolveAssets(FieldValue& value, const FieldInfo& field, const ClassInfo* owner) {
    std::vector<std::string> paths;
    if (const auto* one = std::get_if<std::string>(&value.plain)) {
        paths.push_back(*one);
    } else if (const auto* many = std::get_if<std::vector<std::string>>(&value.plain)) {
        paths = *many;
    }
    // setAsset needs the address of a real field, and the tree's own components aren't made yet,
    // so the asset is tried on the sample. Without a sample only the lookup is checked.
    Component* probe = sample(owner);
    const bool list = value.kind == FieldKind::AssetList;
    bool ok = true;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        auto prefix = [&] { return std::string(value.where) + (list ? item(i) : std::string()) + ": "; };
        if (paths[i].empty()) {
            value.assets.push_back(nullptr);
            continue;
        }
        auto asset = resources_->loadAsset(paths[i]);
        if (!asset) {
            errors_.add(prefix() + "no asset '" + paths[i] + "' in the resources");
            ok = false;
        } else if (probe && field.setAsset && !field.setAsset(field.address(*probe), asset)) {
            errors_.add(prefix() + "the asset '" + paths[i] + "' is not " +
                        (field.assetClass.empty() ? std::string("of the kind this field holds")
                                                  : withArticle(field.assetClass)));
            ok = false;
        }
        value.assets.push_back(std::move(asset));
    }
    // One bad path empties the whole list, but only after the loop, so that each bad path gets its
    // own message.
    if (!ok) {
        value.assets.clear();
    }
}

bool LinkResolver::resolveComponent(Link& link, const FieldInfo& field, const FieldValue& value,
                                    const std::string& at) {
    const Prefix prefix{value.where, at};
    std::string rest;
    const Node* node = find(link.path, value.from, value.scope, prefix, &rest);
    if (!node) {
        return false;
    }
    if (!node->laterFile.empty() && stand(node) == node) {
        // On or under a level not read yet: told when it is read.
        link.node = node;
        link.pending = true;
        link.rest = rest;
        return true;
    }
    node = stand(node);
    for (std::size_t i = 0; i < node->components.size(); ++i) {
        const ComponentSpec& c = node->components[i];
        // Without a class name the first component that fits the field is taken. With one, the
        // first component of that class or a class derived from it decides: if it doesn't fit,
        // that is an error, and later components aren't tried.
        if (link.className.empty() ? fits(field, c.info) : isA(c.info, link.className)) {
            if (!fits(field, c.info)) {
                errors_.add(prefix.text() + "the " + c.info->name + " on '" + link.path +
                            "' is not the kind of component this field holds");
                return false;
            }
            link.node = node;
            link.component = i;
            return true;
        }
    }
    errors_.add(prefix.text() + "'" + link.path + "' has no " +
                (link.className.empty() ? std::string("component of the kind this field holds")
                                        : link.className + " component"));
    return false;
}

// Settles the target first, then the operation, then the argument, and stops at the first error.
// find gets no rest here, so a call can't be left pending.
void LinkResolver::resolveCall(Call& call, const FieldValue& value, const std::string& at) {
    const Prefix prefix{value.where, at};
    const Node* target = find(call.target.path, value.from, value.scope, prefix);
    if (!target) {
        return;
    }
    call.target.node = target;
    // The object itself can be shown or hidden: {"class": "GameObject", "op": "SetActive", "arg": true}.
    static const OperationInfo setActive{"SetActive", ArgKind::Bool, {}};
    const bool onObject = call.className == "GameObject";
    const ComponentSpec* holder = nullptr;
    const OperationInfo* op = nullptr;
    if (onObject) {
        op = call.operation == "SetActive" ? &setActive : nullptr;
        if (!op) {
            errors_.add(prefix.text() + "GameObject has no operation '" + call.operation +
                        "' (only SetActive)");
            return;
        }
    }
    static const std::vector<ComponentSpec> none;
    // Goes on past a component of the right class that lacks the operation, since another one, of
    // a different derived class, may have it. holder remembers that the class was met at all,
    // which tells the two messages below apart. For GameObject the empty list keeps op as set
    // above.
    for (const ComponentSpec& c : onObject ? none : target->components) {
        if (isA(c.info, call.className)) {
            holder = holder ? holder : &c;
            if ((op = c.info->findOperation(call.operation)) != nullptr) {
                break;
            }
        }
    }
    if (!holder && !onObject) {
        errors_.add(prefix.text() + "'" + call.target.path + "' has no " + call.className + " component");
        return;
    }
    if (!op) {
        errors_.add(prefix.text() + call.className + " has no operation '" + call.operation + "'");
        return;
    }
    const nlohmann::ordered_json& a = call.arg;
    // Reads op->arg, so it may be called only once op is known not to be null.
    auto wrong = [&] {
        return prefix.text() + call.className + "." + call.operation + " takes " +
               std::string(kindText(op->arg)) + ", got " +
               (call.argGiven ? describeJsonType(a) : std::string("no argument"));
    };
    switch (op->arg) {
    case ArgKind::None:
        if (call.argGiven) {
            errors_.add(wrong());
        }
        return;
    case ArgKind::Bool:
        if (!a.is_boolean()) {
            errors_.add(wrong());
            return;
        }
        call.value = a.get<bool>();
        return;
    case ArgKind::Int:
        if (!fitsInt(a)) {
            errors_.add(wrong());
            return;
        }
        // fitsInt has bounded the value, so neither the signed read nor the cast changes it.
        call.value = static_cast<int>(a.get<std::int64_t>());
        return;
    case ArgKind::Float:
        // A float event hands its own value to an operation that takes a number; no argument needed.
        if (!call.argGiven && value.kind == FieldKind::FloatEvent) {
            call.value = 0.0f;
            return;
        }
        // The size is compared as a double before the cast, because converting a double beyond
        // float's range is undefined. 1e39 is refused, as the largest float is about 3.4e38; a
        // whole number such as 5 is taken and becomes 5.0f.
        if (!a.is_number() ||
            std::fabs(a.get<double>()) > static_cast<double>(std::numeric_limits<float>::max())) {
            errors_.add(wrong());
            return;
        }
        call.value = static_cast<float>(a.get<double>());
        return;
    case ArgKind::String:
        if (!a.is_string()) {
            errors_.add(wrong());
            return;
        }
        call.value = a.get<std::string>();
        return;
    case ArgKind::Object:
        // Set before the checks, so that a call without an argument still takes the build's object
        // route and passes an empty reference.
        call.objectArg = true;
        if (!call.argGiven) {
            return; // an empty object
        }
        if (!a.is_string()) {
            errors_.add(wrong());
            return;
        }
        call.argObject.path = a.get<std::string>();
        // Only the operation found above shows that this string is a path, so its syntax is
        // checked here.
        if (const std::string problem = checkPathSyntax(call.argObject.path); !problem.empty()) {
            errors_.add(prefix.text() + problem);
            return;
        }
        call.argObject.node = find(call.argObject.path, value.from, value.scope, prefix);
        return;
    }
}

void LinkResolver::resolveObject(Link& link, const FieldValue& value, const std::string& at) {
    std::string rest;
    link.node = find(link.path, value.from, value.scope, Prefix{value.where, at}, &rest);
    link.pending = !rest.empty();
    link.rest = rest;
}

void LinkResolver::resolvePending(Link& link, const FieldInfo& field, const FieldValue& value,
                                  const std::string& at) {
    link.node = nullptr;
    link.component = 0;
    link.pending = false;
    link.rest.clear();
    if (value.kind == FieldKind::Object || value.kind == FieldKind::ObjectList) {
        resolveObject(link, value, at);
    } else {
        resolveComponent(link, field, value, at);
    }
    if (link.pending) {
        // Through this level into another not read yet: not followed.
        errors_.add(std::string(value.where) + at + ": '" + link.path + "' reaches into '" +
                    link.node->laterFile +
                    "', which is not read yet; a reference from a level can't name an object in another");
        // Cleared after the message, which still reads the file name from the node.
        link.node = nullptr;
        link.pending = false;
    }
    samples_.clear();
}

void LinkResolver::resolve(Tree& tree) {
    for (const auto& node : tree.nodes) {
        for (ComponentSpec& comp : node->components) {
            for (FieldValue& value : comp.values) {
                // A value that carries no field description is looked up by name in the
                // component's class, and skipped when the class has no such field.
                const FieldInfo* field = value.info ? value.info : comp.info->findField(value.field);
                if (!field) {
                    continue;
                }
                const bool many =
                    value.kind == FieldKind::ObjectList || value.kind == FieldKind::ComponentList;
                for (std::size_t i = 0; i < value.links.size(); ++i) {
                    Link& link = value.links[i];
                    // An empty path stays an unset link and keeps its place, so a list of objects
                    // gets an empty entry there.
                    if (link.path.empty()) {
                        continue;
                    }
                    // Prefix keeps only a reference to this string, so it has to live until the
                    // call below returns.
                    const std::string at = many ? item(i) : "";
                    if (value.kind == FieldKind::Object || value.kind == FieldKind::ObjectList) {
                        resolveObject(link, value, at);
                    } else {
                        resolveComponent(link, *field, value, at);
                    }
                }
                for (std::size_t i = 0; i < value.calls.size(); ++i) {
                    resolveCall(value.calls[i], value, item(i));
                }
                if (resources_ && (value.kind == FieldKind::Asset || value.kind == FieldKind::AssetList)) {
                    resolveAssets(value, *field, comp.info);
                }
            }
        }
    }
    samples_.clear();
}

} // namespace rl::scenedata
