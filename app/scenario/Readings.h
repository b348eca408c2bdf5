#pragma once

#include "scenario/Commands.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace rl {
class Asset;
class Component;
class GameObject;
class ClassInfo;
struct StaticFieldInfo;
} // namespace rl

namespace app {

// Reading the game's state by name, for expectations, `wait-until` and `set-field`.
//
// A field path starts with a class and goes down from there: `Gameplay.LevelNum`,
// `Transform.position.y`, `LineRenderer.positions[3].x`, `LineRenderer.positions.count`,
// `Visual.material.color.r`, `Image.color`, `Animator.show` (an animator parameter),
// `SpeedChecker.bus.Rigidbody.velocity.magnitude` (a reference to an object, then a class on it). The
// names are those of the registered classes and their fields, plus the extra fields below that the
// engine keeps outside scene data (an object's place and active flags, a body's velocity, ...).

using Members = std::vector<std::pair<std::string, int>>;

// A value read from the game.
struct Value {
    enum class Kind { None, Bool, Number, Text, Vector, List, Component, Object, Asset };
    Kind kind = Kind::None;
    bool flag = false;
    double number = 0;
    bool whole = false;               // Number: an int (compared exactly)
    const Members* members = nullptr; // Number: an enumeration's members, compared by name or number
    std::string text;
    std::vector<double> parts; // Vector: x,y,z or r,g,b,a
    bool colour = false;
    std::vector<Value> items;           // List
    rl::Component* component = nullptr; // Component: null for Transform and GameObject
    rl::GameObject* object = nullptr;   // Component: its object; Object: the object
    std::string cls;                    // Component: its class; Asset: its asset class
    std::shared_ptr<rl::Asset> asset;   // Asset
    std::string note;                   // said after the value (a component's scene is gone)

    std::string show() const;

    static Value none() { return {}; }
    static Value of(bool b);
    static Value of(double n, bool whole = false);
    static Value of(std::string t);
    static Value vector(std::vector<double> parts, bool colour = false);
};

// What a path will read, known before the run: the kind, and the class a component or asset is of.
struct ValueType {
    Value::Kind kind = Value::Kind::None; // None: known only when read (an animator parameter)
    bool whole = false;
    bool colour = false;
    int parts = 3; // Vector: how many parts (2 for a screen point, 4 for a colour)
    const Members* members = nullptr;
    std::string cls;
    std::shared_ptr<ValueType> item; // List

    static ValueType any() { return {}; }
    static ValueType of(Value::Kind k) { return ValueType{k, false, false, 3, nullptr, {}, {}}; }
    static ValueType number(bool whole = false) {
        return ValueType{Value::Kind::Number, whole, false, 3, nullptr, {}, {}};
    }
    static ValueType vector(bool colour = false) {
        return ValueType{Value::Kind::Vector, false, colour, colour ? 4 : 3, nullptr, {}, {}};
    }
    static ValueType list(ValueType item);
    static ValueType component(std::string cls);
};

// A field that the engine keeps outside its scene data, readable (and maybe writable) by path as if
// it were one: `Transform.position`, `Rigidbody.velocity`, `GameObject.activeSelf`. A class of "*"
// fields takes any name (an animator's parameters).
struct ExtraField {
    std::string cls;
    std::string name; // "*": any name
    ValueType type;
    std::function<Value(rl::GameObject& object, rl::Component* component, const std::string& name)> read;
    // Sets the field from text; what is wrong, or an empty text. Null: it is read only.
    std::function<std::string(rl::GameObject& object, rl::Component* component, const std::string& name,
                              const std::string& text)>
        write;
};

// A field of an asset (a material's colour).
struct AssetField {
    std::string assetClass;
    std::string name;
    ValueType type;
    std::function<Value(const rl::Asset& asset)> read;
};

// A reading of the engine or the game as a whole: `quality`, `audio.volume`, `application.quit`.
struct WorldReading {
    std::string name;
    ValueType type;
    std::function<Value(RunContext& run)> read;
};

// The extra fields, asset fields and world readings. Each concern adds its own (see Probes.cpp).
class Readings {
public:
    static Readings& instance();

    void add(ExtraField field);
    void add(AssetField field);
    void add(WorldReading reading);

    // Classes with no component of their own: every object has them ("Transform", "GameObject").
    bool objectClass(std::string_view cls) const;
    const ExtraField* extraField(std::string_view cls, std::string_view name) const;
    const AssetField* assetField(std::string_view assetClass, std::string_view name) const;
    const WorldReading* world(std::string_view name) const;
    std::vector<std::string> worldNames() const;

private:
    std::vector<ExtraField> extra_;
    std::vector<AssetField> assets_;
    std::vector<WorldReading> world_;
};

// Adds the built-in extra fields and world readings (once).
void addBuiltInReadings(Readings& readings);

// ---- Paths ----

// A path of `Class.field...` as written; split into its class and the steps after it.
struct FieldPath {
    std::string cls;
    std::vector<std::string> steps; // "field", "x", "[3]", "count"
};
// What is wrong with the path's form, or an empty text.
std::string splitPath(const std::string& text, FieldPath& out);

// Checks a path against the registered classes and fields before the run; what is wrong, or an empty
// text, and the type it reads in `type`.
std::string checkPath(const FieldPath& path, ValueType& type);
// The same for the steps after a known type (a world reading's, a static field's).
std::string checkSteps(ValueType type, const std::vector<std::string>& steps, std::size_t from,
                       ValueType& result);

// Reads a path on an object; StepFailure 1 when a component on the way isn't there.
Value readPath(rl::GameObject& object, const FieldPath& path);
// Reads the steps from a component or any value.
Value readSteps(Value start, const std::vector<std::string>& steps, std::size_t from);
// A component as the start of a path.
Value componentValue(rl::GameObject* object, rl::Component* component, std::string cls);

// The type of a registered field, or what is wrong with reading it.
std::string fieldType(const rl::ClassInfo& cls, std::string_view field, ValueType& type);

// Writes a field given as `Class.field` on an object from text; what is wrong, or an empty text.
std::string writePath(rl::GameObject& object, const FieldPath& path, const std::string& text);
// Checks a write before the run: the field is there, can be set, and the text fits it.
std::string checkWrite(const FieldPath& path, const std::string& text);

// A world reading by name with steps after it (`application.urls.count`); what is wrong, or empty.
std::string checkWorldPath(const std::string& text, ValueType& type);
Value readWorldPath(const std::string& text, RunContext& run);

// ---- Comparisons ----

// What an expectation compares a value with: `VALUE`, `VALUE within TOL`, `!= VALUE`, `< X`, `<= X`,
// `> X`, `>= X`, `between A B`.
struct Comparison {
    enum class Op { Equal, NotEqual, Near, Less, LessEqual, Greater, GreaterEqual, Between };
    Op op = Op::Equal;
    std::string value;
    double a = 0, b = 0; // bounds; Near: the tolerance
};

// Reads the words of a comparison (all of `words` from `from` on); what is wrong, or an empty text.
std::string parseComparison(const std::vector<std::string>& words, std::size_t from, Comparison& out);
// Whether a comparison fits a type (an enumeration's member names, a number where a number is read).
std::string checkComparison(const ValueType& type, const Comparison& c);
Outcome compare(const Value& value, const Comparison& c);

// Whether a text is a value of the type (what is wrong, or empty): numbers within int or float range,
// enumeration members by name.
std::string checkValueText(const ValueType& type, const std::string& text);

// A process-wide field's type and value.
ValueType staticType(const rl::StaticFieldInfo& field);
Value staticValue(const rl::StaticFieldInfo& field);

} // namespace app
