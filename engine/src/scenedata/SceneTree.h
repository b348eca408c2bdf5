#pragma once

// What the first pass of the loader makes of a scene, level or prefab file: a tree of object
// descriptions with every value checked and converted, and every reference resolved to the node it
// names. The second pass (SceneData::build) turns it into objects without looking at any text again.

#include "rl/Math.h"
#include "rl/Reflection.h"

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace rl {
class Asset;
}

namespace rl::scenedata {

struct Node;

// The namespace the paths of one file resolve in: a scene with the levels it includes, or one copy of
// a prefab. Absolute paths start at its top objects; relative paths may not climb out of a prefab.
struct Scope {
    enum class Kind { Scene, Prefab };
    Kind kind = Kind::Scene;
    std::vector<Node*> tops;
};

// A reference to an object or to a component of one, as written and, after the second half of the
// first pass, as resolved.
struct Link {
    std::string path;      // as written; empty: an empty reference
    std::string className; // component references: the class asked for, or empty for the first that fits
    const Node* node = nullptr;
    std::size_t component = 0; // component references: the index in node->components
    // A path into a level that is read only when its object first comes on, not read yet: `node` is
    // that object, `rest` what the path says below it. Resolved when the level is read.
    bool pending = false;
    std::string rest;
};

// One call of a control's event.
struct Call {
    Link target;
    std::string className;
    std::string operation;
    nlohmann::ordered_json arg; // as written; checked once the operation is known
    bool argGiven = false;
    // Resolved: the argument the operation gets.
    std::variant<std::monostate, bool, int, float, std::string> value;
    Link argObject; // an operation that takes an object
    bool objectArg = false;
};

using PlainValue =
    std::variant<std::monostate, bool, int, float, std::string, Vec3, Vec2, Color, std::vector<bool>,
                 std::vector<int>, std::vector<float>, std::vector<std::string>, std::vector<Vec3>>;

// One field value set in the data, on a component or as a prefab instance's override.
struct FieldValue {
    std::string_view field;          // its name: the registry's own text, which lasts as long as the game
    const FieldInfo* info = nullptr; // the field of that name, as found when the value was read
    FieldKind kind = FieldKind::Int;
    std::string_view
        where; // "file: /Object/Path: Class.field", the start of every message about it (kept by the tree)
    const Scope* scope = nullptr; // where its paths resolve
    const Node* from = nullptr;   // where its relative paths start
    PlainValue plain;        // bool, int (and enumerations), float, string, vector, colour and their lists
    std::vector<Link> links; // object and component references (one for a single reference)
    std::vector<Call> calls; // events
    // Assets: their paths are in `plain` (a string, empty for none, or a list of strings); the assets
    // themselves once found in the resources the data was read with.
    std::vector<std::shared_ptr<Asset>> assets;
};

struct ComponentSpec {
    const ClassInfo* info = nullptr;
    bool enabled = true;
    std::vector<FieldValue> values; // in the order written; a prefab instance's overrides come last
};

struct Node {
    std::string name;      // the object's name
    std::string innerName; // the name its own file gives it (differs on a renamed prefab copy)
    std::string path;      // its path in the file that defines it, for messages
    std::string tag = "Untagged";
    int layer = 0;
    bool active = true;
    Vec3 position{};
    Vec3 rotation{}; // Euler angles in degrees
    Vec3 scale{1, 1, 1};
    Node* parent = nullptr;
    std::vector<Node*> children;
    std::vector<ComponentSpec> components;
    const Scope* scope = nullptr; // the scope of the file that defines it
    bool top = false;             // one of its scope's top objects
    // An include read when this object first comes on ("read": "whenActive"), not read with the scene:
    // the file, the include chain down to it, and where the include entry is, for messages.
    std::string laterFile;
    std::vector<std::string> laterStack;
    std::string laterFrom;
};

struct Tree {
    std::vector<std::unique_ptr<Node>> nodes;
    std::vector<std::unique_ptr<Scope>> scopes;
    Scope* main = nullptr; // the file's own scope; its tops are what a build makes

    Node* addNode() { return nodes.emplace_back(std::make_unique<Node>()).get(); }
    Scope* addScope(Scope::Kind kind) {
        Scope* s = scopes.emplace_back(std::make_unique<Scope>()).get();
        s->kind = kind;
        return s;
    }

    // The pieces one after another as text that lasts as long as the tree (the places of its field
    // values: a city has tens of thousands, each its own allocation before).
    std::string_view keep(std::initializer_list<std::string_view> pieces);

private:
    std::vector<std::unique_ptr<char[]>> texts_;
    char* next_ = nullptr;
    std::size_t left_ = 0;
};

// The errors of one read, in the order found, each once.
class ErrorList {
public:
    void add(std::string message);
    const std::vector<std::string>& all() const { return errors_; }
    bool empty() const { return errors_.empty(); }

private:
    std::vector<std::string> errors_;
};

// "file: /Object/Path: " — how every message about an object begins.
std::string where(const std::string& file, const std::string& objectPath);
// Does a component of this class count as one of the named class (itself or a registered base)?
bool isA(const ClassInfo* info, std::string_view className);
// "a Clip", "an AudioClip".
std::string withArticle(const std::string& noun);
// "a string", "a number", ... for messages about a value of the wrong type.
std::string describeJsonType(const nlohmann::ordered_json& value);

} // namespace rl::scenedata
