/*
 * Turns paths written as text, such as Class.field.part, into typed values, and compares or sets
 * those values. A path can be walked twice: over types alone, which needs no scene and returns
 * what is wrong as text, and over live values, which throws StepFailure. Both walks look in one
 * table of registered readings and in the classes' reflected fields, with the same precedence, so
 * a change to one walk usually needs its twin changed. Writes and comparisons are split the same
 * way, into a check of the text and the act itself.
 */
#include "scenario/Readings.h"

#include "rl/FieldText.h"
#include "rl/GameObject.h"
#include "rl/Reflection.h"
#include "rl/StaticFields.h"
#include "rl/physics/Collider.h"
#include "rl/resources/Asset.h"
#include "scenario/Numbers.h"
#include "scenario/Objects.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <sstream>

namespace app {

// ---- Values ----

namespace {

// Seven significant digits hide the noise of a float widened to double: 0.1f is 0.10000000149 as a
// double and prints as 0.1. Whole numbers go through long long, so 3.0 prints as 3 and large ones
// get no exponent.
std::string numberText(double v, bool whole) {
    if (whole) {
        return std::to_string(static_cast<long long>(v));
    }
    std::ostringstream out;
    out.precision(7);
    out << v;
    return out.str();
}

} // namespace

// Take care with string literals: among these three overloads a const char* converts to bool
// before it converts to std::string, so wrap literals in std::string.
Value Value::of(bool b) {
    Value v;
    v.kind = Kind::Bool;
    v.flag = b;
    return v;
}

// `whole` does more than drop the fraction in print: equalTo compares such numbers exactly, and
// others with a small tolerance.
Value Value::of(double n, bool whole) {
    Value v;
    v.kind = Kind::Number;
    v.number = n;
    v.whole = whole;
    return v;
}

Value Value::of(std::string t) {
    Value v;
    v.kind = Kind::Text;
    v.text = std::move(t);
    return v;
}

// The count of parts is kept as given, 2 for a plane vector up to 4 for a colour, and later steps
// and comparisons are bounded by it.
Value Value::vector(std::vector<double> parts, bool colour) {
    Value v;
    v.kind = Kind::Vector;
    v.parts = std::move(parts);
    v.colour = colour;
    return v;
}

// This text is not for messages alone: equalTo compares components, objects and assets by it, so
// changing their format changes which script values match.
std::string Value::show() const {
    std::string s;
    switch (kind) {
    case Kind::None:
        s = "none";
        break;
    case Kind::Bool:
        s = flag ? "true" : "false";
        break;
    case Kind::Number:
        s = numberText(this->number, whole || members != nullptr);
        // The number stays when no member has it. When two names share a value, the later one in
        // the table is shown, since the loop doesn't stop at a match.
        if (members) {
            for (const auto& [name, value] : *members) {
                if (value == static_cast<int>(this->number)) {
                    s = name;
                }
            }
        }
        break;
    case Kind::Text:
        s = text;
        break;
    case Kind::Vector:
        for (std::size_t i = 0; i < parts.size(); ++i) {
            s += (i ? "," : "") + numberText(parts[i], false);
        }
        break;
    case Kind::List:
        // Two vectors show as "1,2,3;4,5,6" and two numbers as "1,2". equalTo splits a script's
        // text by the same separators.
        for (std::size_t i = 0; i < items.size(); ++i) {
            // Items that are vectors hold commas of their own.
            s += (i ? (items[i].kind == Kind::Vector ? ";" : ",") : "") + items[i].show();
        }
        break;
    case Kind::Component:
        // For example "Canvas/Menu (Button)". The class is the one the path or field named, which
        // may be a base of the component's own class.
        s = (object ? object->path() : std::string("?")) + " (" + cls + ")";
        break;
    case Kind::Object:
        s = object ? object->path() : "none";
        break;
    case Kind::Asset:
        s = asset ? asset->name() : "none";
        break;
    }
    return note.empty() ? s : s + " " + note;
}

// The item type sits behind a shared pointer because a type can't hold another of its own kind by
// value. Copies of a list type share it, so treat it as read-only.
ValueType ValueType::list(ValueType item) {
    ValueType t = of(Value::Kind::List);
    t.item = std::make_shared<ValueType>(std::move(item));
    return t;
}

ValueType ValueType::component(std::string cls) {
    ValueType t = of(Value::Kind::Component);
    t.cls = std::move(cls);
    return t;
}

// ---- The table ----

Readings& Readings::instance() {
    // The fill is part of a second static's initialization, so it runs once, on the first call,
    // and is finished before a lookup can see the table.
    static Readings readings;
    static const bool filled = (addBuiltInReadings(readings), true);
    (void)filled;
    return readings;
}

// Lookups return pointers into this container, so register fields before keeping a result. Of two
// fields with equal class and name, the first registered is found.
void Readings::add(ExtraField field) {
    extra_.push_back(std::move(field));
}

void Readings::add(AssetField field) {
    assets_.push_back(std::move(field));
}

void Readings::add(WorldReading reading) {
    world_.push_back(std::move(reading));
}

// These two stand for the object itself. No component is looked up for them, and their readers get
// a null component.
bool Readings::objectClass(std::string_view cls) const {
    return cls == "Transform" || cls == "GameObject";
}

// Exact names are searched through the whole table before "*", so a wildcard can't hide a named
// field of the same class, whatever the order they were added in.
const ExtraField* Readings::extraField(std::string_view cls, std::string_view name) const {
    for (const auto& f : extra_) {
        if (f.cls == cls && f.name == name) {
            return &f;
        }
    }
    for (const auto& f : extra_) {
        if (f.cls == cls && f.name == "*") {
            return &f;
        }
    }
    return nullptr;
}

// Matches the asset's declared class exactly; a base class's fields are not tried.
const AssetField* Readings::assetField(std::string_view assetClass, std::string_view name) const {
    for (const auto& f : assets_) {
        if (f.assetClass == assetClass && f.name == name) {
            return &f;
        }
    }
    return nullptr;
}

const WorldReading* Readings::world(std::string_view name) const {
    for (const auto& r : world_) {
        if (r.name == name) {
            return &r;
        }
    }
    return nullptr;
}

std::vector<std::string> Readings::worldNames() const {
    std::vector<std::string> names;
    for (const auto& r : world_) {
        names.push_back(r.name);
    }
    return names;
}

// ---- Paths ----

namespace {

// "a.b[3].c" -> "a", "b", "[3]", "c".
bool splitSteps(const std::string& text, std::vector<std::string>& steps) {
    std::string part;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.') {
            // A dot must follow a name or an index. ".a" and "a..b" are refused, while in "[3].c"
            // the part is empty only because the index was already stored.
            if (part.empty() && (steps.empty() || steps.back().front() != '[')) {
                return false;
            }
            if (!part.empty()) {
                steps.push_back(part);
            }
            part.clear();
        } else if (c == '[') {
            if (!part.empty()) {
                steps.push_back(part);
            }
            part.clear();
            const auto close = text.find(']', i);
            // Refuses a bracket that isn't closed, and "[]" with nothing in it.
            if (close == std::string::npos || close == i + 1) {
                return false;
            }
            // The brackets stay on the step, so that isIndex can tell [3] from a field named 3.
            // Moving i to the closing bracket makes the loop go on right after it.
            steps.push_back(text.substr(i, close - i + 1));
            i = close;
        } else {
            part.push_back(c);
        }
    }
    if (!part.empty()) {
        // A name still being collected ends with the text. A dot at the very end, as in "a.", is
        // refused; an empty text passes with no steps, and splitPath turns that down itself.
        steps.push_back(part);
    } else if (!text.empty() && text.back() == '.') {
        return false;
    }
    return true;
}

bool isIndex(const std::string& step) {
    return step.size() > 2 && step.front() == '[';
}

const char* kVectorParts[] = {"x", "y", "z"};
const char* kColourParts[] = {"r", "g", "b", "a"};

// Gives the place of the named part in Value::parts, or -1. A colour answers only to r, g, b and
// a, and a vector of two parts has no z.
int partIndex(const ValueType& t, const std::string& step) {
    if (t.colour) {
        for (int i = 0; i < 4; ++i) {
            if (step == kColourParts[i]) {
                return i;
            }
        }
    } else {
        for (int i = 0; i < std::min(t.parts, 3); ++i) {
            if (step == kVectorParts[i]) {
                return i;
            }
        }
    }
    return -1;
}

std::string kindName(Value::Kind k) {
    switch (k) {
    case Value::Kind::None:
        return "value";
    case Value::Kind::Bool:
        return "true/false";
    case Value::Kind::Number:
        return "number";
    case Value::Kind::Text:
        return "text";
    case Value::Kind::Vector:
        return "vector";
    case Value::Kind::List:
        return "list";
    case Value::Kind::Component:
        return "component";
    case Value::Kind::Object:
        return "object";
    case Value::Kind::Asset:
        return "asset";
    }
    return "value";
}

// The classes a component's class is, itself first.
std::vector<std::string> classChain(std::string_view cls) {
    // A class the registry doesn't know, such as one that exists only in the readings table, gives
    // a chain of just itself.
    std::vector<std::string> chain{std::string(cls)};
    if (const rl::ClassInfo* info = rl::ClassRegistry::instance().find(cls)) {
        for (const rl::ClassInfo* k = info->base; k; k = k->base) {
            chain.push_back(k->name);
        }
    }
    return chain;
}

// The nearest class wins, so a reading on a derived class hides one on its base. That includes a
// derived class's "*", which is tried before the base's exact names.
const ExtraField* extraOf(std::string_view cls, std::string_view name) {
    for (const std::string& c : classChain(cls)) {
        if (const ExtraField* f = Readings::instance().extraField(c, name)) {
            return f;
        }
    }
    return nullptr;
}

// Transform and GameObject are accepted even when the registry has no entry for them.
bool knownClass(std::string_view cls) {
    return rl::ClassRegistry::instance().find(cls) || Readings::instance().objectClass(cls);
}

} // namespace

// Gives the type of a reflected field without an object. `type` is set only on success, and an
// enumeration's type points into the field's own member table, so the class information must
// outlive it. A new field kind needs a case here and in readField.
std::string fieldType(const rl::ClassInfo& cls, std::string_view field, ValueType& type) {
    const rl::FieldInfo* f = cls.findField(field);
    if (!f) {
        return cls.name + " has no field " + std::string(field);
    }
    using K = rl::FieldKind;
    switch (f->kind) {
    case K::Bool:
        type = ValueType::of(Value::Kind::Bool);
        break;
    case K::Int:
        type = ValueType::number(true);
        break;
    case K::Float:
        type = ValueType::number();
        break;
    case K::String:
        type = ValueType::of(Value::Kind::Text);
        break;
    case K::Vec3:
        type = ValueType::vector();
        break;
    case K::Color:
        type = ValueType::vector(true);
        break;
    case K::Vec2:
        type = ValueType::vector();
        // Limits the steps to x and y, and makes a comparison ask for two numbers.
        type.parts = 2;
        break;
    case K::Enum:
        type = ValueType::number(true);
        type.members = &f->enumMembers;
        break;
    case K::EnumList: {
        ValueType item = ValueType::number(true);
        item.members = &f->enumMembers;
        type = ValueType::list(item);
        break;
    }
    case K::Object:
        type = ValueType::of(Value::Kind::Object);
        break;
    case K::Component:
        // Later steps are checked against the declared class. A field that only a derived class
        // has is refused here even if the component assigned at run time has it.
        type = ValueType::component(f->componentClass);
        break;
    case K::BoolList:
        type = ValueType::list(ValueType::of(Value::Kind::Bool));
        break;
    case K::IntList:
        type = ValueType::list(ValueType::number(true));
        break;
    case K::FloatList:
        type = ValueType::list(ValueType::number());
        break;
    case K::StringList:
        type = ValueType::list(ValueType::of(Value::Kind::Text));
        break;
    case K::Vec3List:
        type = ValueType::list(ValueType::vector());
        break;
    case K::ObjectList:
        type = ValueType::list(ValueType::of(Value::Kind::Object));
        break;
    case K::ComponentList:
        type = ValueType::list(ValueType::component(f->componentClass));
        break;
    case K::Asset:
        type = ValueType::of(Value::Kind::Asset);
        type.cls = f->assetClass;
        break;
    case K::AssetList: {
        ValueType item = ValueType::of(Value::Kind::Asset);
        item.cls = f->assetClass;
        type = ValueType::list(item);
        break;
    }
    case K::Event:
    // Events have no value to show, so a path to one fails at the check.
    case K::FloatEvent:
        return cls.name + "." + std::string(field) + " is a list of calls and can't be read";
    }
    return {};
}

std::string splitPath(const std::string& text, FieldPath& out) {
    const auto dot = text.find('.');
    // Both a text without a dot and one that starts with a dot lack a class.
    // "Rigidbody.velocity.x" gives the class Rigidbody and the steps velocity and x.
    if (dot == std::string::npos || dot == 0) {
        return "'" + text + "' is not Class.field";
    }
    out.cls = text.substr(0, dot);
    out.steps.clear();
    // The first step has to be a field, because a class can't be indexed: "Transform.[0]" splits
    // well but is refused here.
    if (!splitSteps(text.substr(dot + 1), out.steps) || out.steps.empty() || isIndex(out.steps.front())) {
        return "'" + text + "' is not Class.field";
    }
    return {};
}

// Follows the steps by type alone, replacing `type` at each one: for Rigidbody.velocity.x it goes
// from component to vector to number. `result` is set only when the whole path fits; otherwise the
// text says what is wrong.
std::string checkSteps(ValueType type, const std::vector<std::string>& steps, std::size_t from,
                       ValueType& result) {
    for (std::size_t i = from; i < steps.size(); ++i) {
        const std::string& step = steps[i];
        using K = Value::Kind;
        if (type.kind == K::None) {
            // Known only when read: the rest is taken on trust.
            result = ValueType::any();
            return {};
        }
        if (type.kind == K::Vector) {
            // Tested before the named parts because partIndex doesn't know it. It holds for
            // colours as well.
            if (step == "magnitude") {
                type = ValueType::number();
                continue;
            }
            if (partIndex(type, step) < 0) {
                return std::string("a ") +
                       (type.colour ? "colour has r, g, b and a" : "vector has x, y, z and magnitude") +
                       ", not '" + step + "'";
            }
            type = ValueType::number();
            continue;
        }
        if (type.kind == K::List) {
            if (step == "count") {
                type = ValueType::number(true);
                continue;
            }
            if (!isIndex(step)) {
                return "a list has [N] and count, not '" + step + "'";
            }
            std::string why;
            // Must stay as strict as the later read needs: readSteps hands the same digits to
            // std::stoul, which throws on text that is no number.
            if (!readCount(step.substr(1, step.size() - 2), why)) {
                return "a list index: " + why;
            }
            // The copy is needed: the item belongs to `type`, and assigning straight from it could
            // release the source while it is being read.
            const ValueType item = *type.item;
            type = item;
            continue;
        }
        if (type.kind == K::Object) {
            // An object's own fields, or a class on it followed by that component's field.
            if (const ExtraField* f = extraOf("GameObject", step)) {
                type = f->type;
                continue;
            }
            // A class name after an object picks that object's component, so the next step is a
            // field of it. The class alone is no value, so it can't end the path.
            if (!knownClass(step)) {
                return "no component class " + step;
            }
            if (i + 1 >= steps.size()) {
                return "'" + step + "' needs a field after it";
            }
            type = ValueType::component(step);
            continue;
        }
        if (type.kind == K::Component) {
            // The precedence used throughout: a registered field with this exact name, then the
            // reflected field, then a registered "*". Without the test for "*", the animator's
            // wildcard would swallow its real fields. readSteps, checkWrite and writePath repeat
            // the rule and have to agree with it.
            const rl::ClassInfo* info = rl::ClassRegistry::instance().find(type.cls);
            if (const ExtraField* f = extraOf(type.cls, step);
                f && (f->name != "*" || !info || !info->findField(step))) {
                type = f->type;
                continue;
            }
            if (!info) {
                // Object classes may be absent from the registry, so the message blames the field
                // and not the class.
                if (Readings::instance().objectClass(type.cls)) {
                    return type.cls + " has no field " + step;
                }
                return "no component class " + type.cls;
            }
            ValueType next;
            if (std::string why = fieldType(*info, step, next); !why.empty()) {
                return why;
            }
            type = next;
            continue;
        }
        if (type.kind == K::Asset) {
            // Every asset has a name, whatever its class; other fields must be registered for the
            // declared class.
            if (step == "name") {
                type = ValueType::of(K::Text);
                continue;
            }
            const AssetField* f = Readings::instance().assetField(type.cls, step);
            if (!f) {
                return "a " + (type.cls.empty() ? std::string("asset") : type.cls) + " has no field " + step;
            }
            type = f->type;
            continue;
        }
        // True/false, numbers and text end a path, so a step after one is an error.
        return "a " + kindName(type.kind) + " has no part '" + step + "'";
    }
    result = type;
    return {};
}

// Starting from a component type makes the first step a field of the named class. The class is
// tested first, so that a misspelt one is reported as such.
std::string checkPath(const FieldPath& path, ValueType& type) {
    if (!knownClass(path.cls)) {
        return "no component class " + path.cls;
    }
    return checkSteps(ValueType::component(path.cls), path.steps, 0, type);
}

// Holds plain pointers and owns nothing, so use the value while the object lives. `component` is
// null for Transform and GameObject, whose readers use only `object`.
Value componentValue(rl::GameObject* object, rl::Component* component, std::string cls) {
    Value v;
    v.kind = Value::Kind::Component;
    v.object = object;
    v.component = component;
    v.cls = std::move(cls);
    return v;
}

namespace {

// The value of a field of one of the plain kinds that component and static fields share; none for
// the other kinds.
std::optional<Value> plainValue(rl::FieldKind kind, const void* p) {
    using K = rl::FieldKind;
    // The casts trust `kind`: `p` has to point at exactly that C++ type, as nothing here can test
    // it.
    switch (kind) {
    case K::Bool:
        return Value::of(*static_cast<const bool*>(p));
    case K::Int:
        return Value::of(static_cast<double>(*static_cast<const int*>(p)), true);
    case K::Float:
        return Value::of(static_cast<double>(*static_cast<const float*>(p)));
    case K::String:
        return Value::of(*static_cast<const std::string*>(p));
    case K::Vec3: {
        const auto& v = *static_cast<const rl::Vec3*>(p);
        return Value::vector({v.x, v.y, v.z});
    }
    default:
        return std::nullopt;
    }
}

Value readField(rl::Component& c, const rl::FieldInfo& f) {
    using K = rl::FieldKind;
    const void* p = f.address(c);
    switch (f.kind) {
    case K::Bool:
    case K::Int:
    case K::Float:
    case K::String:
    case K::Vec3:
        // The optional is read without a test because plainValue handles these five kinds; a kind
        // added to this group needs a case there too.
        return *plainValue(f.kind, p);
    case K::Color: {
        const auto& v = *static_cast<const rl::Color*>(p);
        return Value::vector({v.r, v.g, v.b, v.a}, true);
    }
    case K::Vec2: {
        const auto& v = *static_cast<const rl::Vec2*>(p);
        return Value::vector({v.x, v.y});
    }
    case K::Enum: {
        // An enumeration's storage type is known only to the field, so its own accessor turns it
        // into an int.
        Value v = Value::of(static_cast<double>(f.getEnum(p)), true);
        v.members = &f.enumMembers;
        return v;
    }
    case K::EnumList: {
        Value v;
        v.kind = Value::Kind::List;
        for (int n : f.getEnumList(p)) {
            Value item = Value::of(static_cast<double>(n), true);
            item.members = &f.enumMembers;
            v.items.push_back(item);
        }
        return v;
    }
    case K::Object: {
        Value v;
        v.kind = Value::Kind::Object;
        v.object = static_cast<const rl::Ref<rl::GameObject>*>(p)->get();
        // An empty reference becomes none, not an object value with a null pointer. A further step
        // then fails with a message, and readSteps can use an object value without testing it.
        return v.object ? v : Value::none();
    }
    case K::Component: {
        rl::Component* target = f.componentAt(p, 0);
        // A component can be marked destroyed while its pointer still reads, so both tests are
        // needed.
        if (!target || target->destroyed()) {
            return Value::none();
        }
        return componentValue(target->gameObject(), target, f.componentClass);
    }
    case K::ComponentList: {
        Value v;
        v.kind = Value::Kind::List;
        for (std::size_t i = 0; i < f.componentCount(p); ++i) {
            rl::Component* target = f.componentAt(p, i);
            // Dead or empty entries stay in the list as none, so that [N] and count agree with the
            // field itself.
            v.items.push_back(target && !target->destroyed()
                                  ? componentValue(target->gameObject(), target, f.componentClass)
                                  : Value::none());
        }
        return v;
    }
    case K::BoolList:
    case K::IntList:
    case K::FloatList:
    case K::StringList:
    case K::Vec3List:
    case K::ObjectList: {
        Value v;
        v.kind = Value::Kind::List;
        if (f.kind == K::BoolList) {
            for (bool b : *static_cast<const std::vector<bool>*>(p)) {
                v.items.push_back(Value::of(b));
            }
        } else if (f.kind == K::IntList) {
            for (int n : *static_cast<const std::vector<int>*>(p)) {
                v.items.push_back(Value::of(static_cast<double>(n), true));
            }
        } else if (f.kind == K::FloatList) {
            for (float n : *static_cast<const std::vector<float>*>(p)) {
                v.items.push_back(Value::of(static_cast<double>(n)));
            }
        } else if (f.kind == K::StringList) {
            for (const auto& t : *static_cast<const std::vector<std::string>*>(p)) {
                v.items.push_back(Value::of(t));
            }
        } else if (f.kind == K::Vec3List) {
            for (const auto& x : *static_cast<const std::vector<rl::Vec3>*>(p)) {
                v.items.push_back(Value::vector({x.x, x.y, x.z}));
            }
        } else {
            // Only ObjectList is left at this point; another kind added to the group above needs
            // its own branch before this one.
            for (const auto& r : *static_cast<const std::vector<rl::Ref<rl::GameObject>>*>(p)) {
                Value item;
                item.kind = Value::Kind::Object;
                item.object = r.get();
                v.items.push_back(item.object ? item : Value::none());
            }
        }
        return v;
    }
    case K::Asset:
    case K::AssetList: {
        // Shared by a single asset and a list: the single one is read as item 0.
        auto one = [&](std::size_t i) {
            Value v;
            v.kind = Value::Kind::Asset;
            v.cls = f.assetClass;
            v.asset = f.assetAt(p, i);
            return v.asset ? v : Value::none();
        };
        if (f.kind == K::Asset) {
            return one(0);
        }
        Value v;
        v.kind = Value::Kind::List;
        for (std::size_t i = 0; i < f.assetCount(p); ++i) {
            v.items.push_back(one(i));
        }
        return v;
    }
    case K::Event:
    case K::FloatEvent:
        break;
    }
    // Reached by the two event kinds, which fieldType has already refused for a checked path.
    throw StepFailure{2, c.classInfo()->name + "." + f.name + " can't be read"};
}

// Rebuilds the path for messages, with a dot before names but not before indexes: the steps items,
// [3] and name with upTo 2 give "items[3]".
std::string describeStep(const std::vector<std::string>& steps, std::size_t upTo) {
    std::string s;
    for (std::size_t i = 0; i < upTo && i < steps.size(); ++i) {
        s += (i && !isIndex(steps[i]) ? "." : "") + steps[i];
    }
    return s;
}

} // namespace

// The counterpart of checkSteps on live values: each step replaces `v` with the part it names.
// Code 1 is thrown when the scene lacks something, such as a component or a list item, and code 2
// when the path doesn't fit the value.
Value readSteps(Value v, const std::vector<std::string>& steps, std::size_t from) {
    using K = Value::Kind;
    for (std::size_t i = from; i < steps.size(); ++i) {
        const std::string& step = steps[i];
        switch (v.kind) {
        case K::Vector: {
            if (step == "magnitude") {
                double sum = 0;
                // Three parts at most, so a colour's alpha is left out. For (3, 4, 0) the sum is
                // 25 and the magnitude 5.
                for (std::size_t k = 0; k < std::min<std::size_t>(3, v.parts.size()); ++k) {
                    sum += v.parts[k] * v.parts[k];
                }
                v = Value::of(std::sqrt(sum));
                break;
            }
            // Rebuilds a type from the value so that partIndex applies the same names as in the
            // check; the real count of parts keeps z away from a vector of two.
            ValueType t = ValueType::vector(v.colour);
            t.parts = static_cast<int>(v.parts.size());
            const int k = partIndex(t, step);
            if (k < 0 || static_cast<std::size_t>(k) >= v.parts.size()) {
                throw StepFailure{2, "a vector has no part '" + step + "'"};
            }
            v = Value::of(v.parts[static_cast<std::size_t>(k)]);
            break;
        }
        case K::List: {
            if (step == "count") {
                v = Value::of(static_cast<double>(v.items.size()), true);
                break;
            }
            // Takes off the brackets: "[12]" has 4 characters, so the 2 from position 1 give 12.
            const std::size_t n = std::stoul(step.substr(1, step.size() - 2));
            if (n >= v.items.size()) {
                throw StepFailure{1, describeStep(steps, i + 1) + ": the list has " +
                                         std::to_string(v.items.size()) + " item(s)"};
            }
            // Copied out first because the item lives inside `v`, which the next line overwrites.
            Value item = v.items[n];
            v = std::move(item);
            break;
        }
        case K::Object: {
            if (const ExtraField* f = extraOf("GameObject", step)) {
                v = f->read(*v.object, nullptr, step);
                break;
            }
            // For Transform and GameObject a null component is expected, which is why the failure
            // below asks about the class again.
            rl::Component* c =
                Readings::instance().objectClass(step) ? nullptr : componentOf(*v.object, step);
            if (!c && !Readings::instance().objectClass(step)) {
                throw StepFailure{1, "'" + v.object->path() + "' has no " + step};
            }
            v = componentValue(v.object, c, step);
            break;
        }
        case K::Component: {
            // Uses the live component's own class, so fields of a derived class are found even
            // when the path or field named a base.
            const rl::ClassInfo* info = v.component ? v.component->classInfo() : nullptr;
            const ExtraField* extra = extraOf(v.cls, step);
            const rl::FieldInfo* field = info ? info->findField(step) : nullptr;
            if (extra && (extra->name != "*" || !field)) {
                v = extra->read(*v.object, v.component, step);
            } else if (field) {
                v = readField(*v.component, *field);
            } else {
                throw StepFailure{2, v.cls + " has no field " + step};
            }
            break;
        }
        case K::Asset: {
            if (step == "name") {
                v = Value::of(v.asset->name());
                break;
            }
            const AssetField* f = Readings::instance().assetField(v.cls, step);
            if (!f) {
                throw StepFailure{2, "a " + v.cls + " has no field " + step};
            }
            v = f->read(*v.asset);
            break;
        }
        case K::None:
            // Names the steps before this one, because that is the part that turned out empty.
            throw StepFailure{1, describeStep(steps, i) + " is empty (none), so it has no " + step};
        default:
            throw StepFailure{2, "a " + kindName(v.kind) + " has no part '" + step + "'"};
        }
    }
    return v;
}

// Finds the component the path's class names on this object, then leaves the steps to readSteps.
// The object classes skip the search and go on with a null component.
Value readPath(rl::GameObject& object, const FieldPath& path) {
    rl::Component* c = nullptr;
    if (!Readings::instance().objectClass(path.cls)) {
        c = componentOf(object, path.cls);
        if (!c) {
            throw StepFailure{1, "'" + object.path() + "' has no " + path.cls};
        }
    }
    return readSteps(componentValue(&object, c, path.cls), path.steps, 0);
}

// ---- Writes ----

namespace {

// A field of a simple kind set from text, with the script's number rules; what is wrong, or empty.
std::string setSimple(const rl::FieldInfo& f, void* p, const std::string& text, bool apply) {
    using K = rl::FieldKind;
    // With `apply` false the text is only judged and `p` may be null, so each write below has to
    // stay behind that test.
    std::string why;
    // Reads between n and m numbers separated by commas. On failure `why` holds either the bad
    // number's reason or the wrong count.
    auto parts = [&](std::size_t n, std::size_t m, std::vector<double>& out) {
        std::string rest = text;
        for (;;) {
            const auto comma = rest.find(',');
            const auto v = readFloat(rest.substr(0, comma), why);
            if (!v) {
                return false;
            }
            out.push_back(*v);
            // The last part has no comma after it, and substr has already taken all of the rest.
            if (comma == std::string::npos) {
                break;
            }
            rest = rest.substr(comma + 1);
        }
        if (out.size() < n || out.size() > m) {
            why = "'" + text + "' has " + std::to_string(out.size()) + " part(s)";
            return false;
        }
        return true;
    };
    switch (f.kind) {
    case K::Bool:
        if (text != "true" && text != "false") {
            return "takes true or false, not '" + text + "'";
        }
        if (apply) {
            *static_cast<bool*>(p) = text == "true";
        }
        return {};
    case K::Int:
        if (const auto v = readInt(text, why)) {
            if (apply) {
                *static_cast<int*>(p) = static_cast<int>(*v);
            }
            return {};
        }
        return why;
    case K::Float:
        if (const auto v = readFloat(text, why)) {
            if (apply) {
                *static_cast<float*>(p) = static_cast<float>(*v);
            }
            return {};
        }
        return why;
    case K::String:
        if (apply) {
            *static_cast<std::string*>(p) = text;
        }
        return {};
    case K::Vec3: {
        std::vector<double> v;
        if (!parts(3, 3, v)) {
            return why.empty() ? "takes x,y,z" : why + " (x,y,z)";
        }
        if (apply) {
            *static_cast<rl::Vec3*>(p) = {static_cast<float>(v[0]), static_cast<float>(v[1]),
                                          static_cast<float>(v[2])};
        }
        return {};
    }
    case K::Color: {
        std::vector<double> v;
        // Alpha may be left out and is then 1: "1,0,0" sets (1, 0, 0, 1).
        if (!parts(3, 4, v)) {
            return why.empty() ? "takes r,g,b or r,g,b,a" : why + " (r,g,b or r,g,b,a)";
        }
        if (apply) {
            *static_cast<rl::Color*>(p) = {static_cast<float>(v[0]), static_cast<float>(v[1]),
                                           static_cast<float>(v[2]),
                                           v.size() == 4 ? static_cast<float>(v[3]) : 1.0f};
        }
        return {};
    }
    case K::Enum: {
        // Setting takes a member's name only, unlike a comparison, which also accepts its number.
        for (const auto& [name, value] : f.enumMembers) {
            if (name == text) {
                if (apply) {
                    f.setEnum(p, value);
                }
                return {};
            }
        }
        std::string names;
        for (const auto& m : f.enumMembers) {
            names += (names.empty() ? "" : ", ") + m.first;
        }
        return "'" + text + "' is not one of " + names;
    }
    default:
        return "?";
    }
}

// Has to list the same kinds as the cases of setSimple, which answers "?" for others.
bool simpleKind(rl::FieldKind k) {
    using K = rl::FieldKind;
    return k == K::Bool || k == K::Int || k == K::Float || k == K::String || k == K::Vec3 || k == K::Color ||
           k == K::Enum;
}

} // namespace

// Judges a write without a scene: the class, the single step, that the field can be set, and for
// simple kinds the text as well. Nothing is changed.
std::string checkWrite(const FieldPath& path, const std::string& text) {
    if (!knownClass(path.cls)) {
        return "no component class " + path.cls;
    }
    if (path.steps.size() != 1) {
        return "set-field sets a whole field (Class.field), not a part of one";
    }
    const std::string& name = path.steps[0];
    const rl::ClassInfo* info = rl::ClassRegistry::instance().find(path.cls);
    const rl::FieldInfo* field = info ? info->findField(name) : nullptr;
    if (const ExtraField* extra = extraOf(path.cls, name); extra && (extra->name != "*" || !field)) {
        if (!extra->write) {
            return path.cls + "." + name + " can only be read";
        }
        // The text isn't looked at here. A registered writer judges it when the step runs and
        // returns what is wrong.
        return {};
    }
    if (!field) {
        return path.cls + " has no field " + name;
    }
    if (simpleKind(field->kind)) {
        if (std::string why = setSimple(*field, nullptr, text, false); !why.empty()) {
            return path.cls + "." + name + ": " + why;
        }
        return {};
    }
    // A list of enumeration members passes unread; fieldFromText judges its text at the write.
    if (field->kind != rl::FieldKind::EnumList) {
        return path.cls + "." + name + " (a " + std::string(rl::toString(field->kind)) +
               ") can't be set from text";
    }
    return {};
}

// Bad text comes back as a message, while a missing component is thrown. An empty path would make
// at() throw, so pass one that checkWrite has accepted.
std::string writePath(rl::GameObject& object, const FieldPath& path, const std::string& text) {
    const std::string& name = path.steps.at(0);
    rl::Component* c = nullptr;
    if (!Readings::instance().objectClass(path.cls)) {
        c = componentOf(object, path.cls);
        if (!c) {
            throw StepFailure{1, "'" + object.path() + "' has no " + path.cls};
        }
    }
    // Looks in the live component's class, so a derived component's fields can be set through its
    // base's name.
    const rl::FieldInfo* field = c && c->classInfo() ? c->classInfo()->findField(name) : nullptr;
    if (const ExtraField* extra = extraOf(path.cls, name); extra && (extra->name != "*" || !field)) {
        return extra->write(object, c, name, text);
    }
    if (!field) {
        return path.cls + " has no field " + name;
    }
    std::string why;
    if (simpleKind(field->kind)) {
        why = setSimple(*field, field->address(*c), text, true);
    } else {
        // The parser may fail without giving a reason, and an empty text would count as success to
        // the caller, so one is filled in.
        if (!rl::fieldFromText(rl::accessOf(*field, *c), text, why) && why.empty()) {
            why = "not a value for " + name;
        }
    }
    // Works on any component: the cast gives null for those that aren't colliders. A failed write
    // skips the notice because no new value was accepted.
    if (auto* collider = dynamic_cast<rl::Collider*>(c); collider && why.empty()) {
        collider->changed(); // the physics reads a static collider's fields again only when told
    }
    return why;
}

// ---- World readings ----

namespace {

// The longest registered name that the text starts with, and the steps after it.
const WorldReading* worldPrefix(const std::string& text, std::vector<std::string>& steps) {
    std::string name = text;
    std::string rest;
    // Cuts one step off the end until a name matches. For "audio.played[0]" the whole text is
    // unknown, the cut at the bracket leaves "audio.played", which is registered, and "[0]"
    // becomes the only step.
    for (;;) {
        if (const WorldReading* r = Readings::instance().world(name)) {
            steps.clear();
            if (!rest.empty() && !splitSteps(rest, steps)) {
                return nullptr;
            }
            return r;
        }
        const auto cut = name.find_last_of(".[");
        if (cut == std::string::npos || cut == 0) {
            return nullptr;
        }
        // An index keeps its bracket and a name loses its dot. Joining with a dot can give
        // "a.[3]", which splitSteps still takes apart as a and [3].
        rest = name.substr(name[cut] == '.' ? cut + 1 : cut) + (rest.empty() ? "" : "." + rest);
        name = name.substr(0, cut);
    }
}

} // namespace

std::string checkWorldPath(const std::string& text, ValueType& type) {
    std::vector<std::string> steps;
    const WorldReading* r = worldPrefix(text, steps);
    // A known name followed by a badly formed rest ends up here too, since worldPrefix returns
    // null for both. The names are listed to help with a typing error.
    if (!r) {
        std::string names;
        for (const auto& n : Readings::instance().worldNames()) {
            names += (names.empty() ? "" : ", ") + n;
        }
        return "no reading '" + text + "' (" + names + ")";
    }
    return checkSteps(r->type, steps, 0, type);
}

// Resolves the name again, then reads it and follows the steps on the fresh value, so each call
// sees the state of that moment.
Value readWorldPath(const std::string& text, RunContext& run) {
    std::vector<std::string> steps;
    const WorldReading* r = worldPrefix(text, steps);
    if (!r) {
        throw StepFailure{2, "no reading '" + text + "'"};
    }
    return readSteps(r->read(run), steps, 0);
}

// ---- Comparisons ----

std::string parseComparison(const std::vector<std::string>& words, std::size_t from, Comparison& out) {
    // The min keeps the unsigned subtraction from wrapping round: a start beyond the last word
    // gives 0 and the message below.
    const std::size_t n = words.size() - std::min(from, words.size());
    if (n == 0) {
        return "a value to compare with is missing";
    }
    const std::string& first = words[from];
    using Op = Comparison::Op;
    std::string why;
    // Operators are tested before plain values, so a lone "<" is reported as incomplete and not
    // taken as a text to compare with.
    if (first == "<" || first == "<=" || first == ">" || first == ">=") {
        if (n != 2) {
            return "'" + first + "' takes one number";
        }
        const auto v = readReal(words[from + 1], -1e300, 1e300, why);
        if (!v) {
            return why;
        }
        out.op = first == "<"    ? Op::Less
                 : first == "<=" ? Op::LessEqual
                 : first == ">"  ? Op::Greater
                                 : Op::GreaterEqual;
        out.a = *v;
        // The comparison uses the number in `a`; the text is kept so that messages show it as the
        // script wrote it.
        out.value = words[from + 1];
        return {};
    }
    if (first == "between") {
        if (n != 3) {
            return "between takes two numbers, A B";
        }
        const auto a = readReal(words[from + 1], -1e300, 1e300, why);
        // The second number is read only if the first was good, so `why` keeps the first error and
        // one test covers both.
        const auto b = a ? readReal(words[from + 2], -1e300, 1e300, why) : std::nullopt;
        if (!b) {
            return why;
        }
        // Equal bounds are allowed and accept just that number.
        if (*a > *b) {
            return "between A B takes the smaller number first";
        }
        out.op = Op::Between;
        out.a = *a;
        out.b = *b;
        return {};
    }
    if (first == "!=") {
        if (n != 2) {
            return "'!=' takes one value";
        }
        out.op = Op::NotEqual;
        out.value = words[from + 1];
        return {};
    }
    if (n == 1) {
        out.op = Op::Equal;
        out.value = first;
        return {};
    }
    // "5 within 0.1" stores the value 5 and the tolerance 0.1. The lower limit of 0 refuses a
    // negative tolerance, which nothing could satisfy.
    if (n == 3 && words[from + 1] == "within") {
        const auto t = readReal(words[from + 2], 0, 1e300, why);
        if (!t) {
            return "within: " + why;
        }
        out.op = Op::Near;
        out.value = first;
        out.a = *t;
        return {};
    }
    return "after the value comes nothing, or 'within TOLERANCE'; or compare with <, <=, >, >=, != or "
           "between A B";
}

namespace {

bool isBoolWord(const std::string& t) {
    return t == "true" || t == "false";
}

// A name is tried first, then a whole number, so a script can also give a value the table has no
// name for.
std::optional<double> enumValue(const Members& members, const std::string& text) {
    for (const auto& [name, value] : members) {
        if (name == text) {
            return value;
        }
    }
    std::string why;
    if (const auto n = readInt(text, why)) {
        return static_cast<double>(*n);
    }
    return std::nullopt;
}

std::string memberNames(const Members& members) {
    std::string names;
    for (const auto& m : members) {
        names += (names.empty() ? "" : ", ") + m.first;
    }
    return names;
}

// Spaces are dropped, so "1, 2, 3" gives the same parts as "1,2,3". An empty text gives one empty
// part, not zero, which is why the list code tests for empty text first.
std::vector<std::string> splitOn(const std::string& text, char sep) {
    std::vector<std::string> out;
    std::string part;
    for (char c : text) {
        if (c == sep) {
            out.push_back(part);
            part.clear();
        } else if (c != ' ') {
            part.push_back(c);
        }
    }
    out.push_back(part);
    return out;
}

// What is wrong with a text as a value of this type, or empty.
std::string checkValue(const ValueType& type, const std::string& text, bool near) {
    using K = Value::Kind;
    std::string why;
    switch (type.kind) {
    case K::Bool:
        return isBoolWord(text) ? std::string() : "'" + text + "' is not true or false";
    case K::Number:
        // An enumeration takes a name or a whole number. With a tolerance it is treated as a plain
        // number further down.
        if (type.members && !near) {
            return enumValue(*type.members, text)
                       ? std::string()
                       : "'" + text + "' is not one of " + memberNames(*type.members);
        }
        // With a tolerance a whole reading may be compared with a fraction, as in "2.5 within 1",
        // so the integer rule applies only without one.
        if (type.whole && !near && !isBoolWord(text)) {
            return readInt(text, why) ? std::string() : why;
        }
        // The words true and false pass for a number because equalTo counts them as 1 and 0.
        return isBoolWord(text) || readFloat(text, why) ? std::string() : why;
    case K::Vector: {
        const auto parts = splitOn(text, ',');
        // A colour may also be given as three parts, and its alpha is then not compared.
        const auto want = static_cast<std::size_t>(type.colour ? 4 : type.parts);
        if (parts.size() != want && !(type.colour && parts.size() == 3)) {
            return "'" + text + "' is not " + (type.colour ? "r,g,b,a" : want == 2 ? "x,y" : "x,y,z");
        }
        for (const auto& p : parts) {
            if (!readReal(p, -1e300, 1e300, why)) {
                return why;
            }
        }
        return {};
    }
    case K::List:
        if (near || !type.item) {
            return near ? "a list is compared whole, not within a tolerance" : std::string();
        }
        // Empty text stands for the empty list; split, it would be one empty item and fail for
        // numbers.
        if (text.empty()) {
            return {};
        }
        // The separator follows the declared item type: vectors hold commas themselves, so they
        // are parted by semicolons.
        for (const auto& item : splitOn(text, type.item->kind == K::Vector ? ';' : ',')) {
            if (std::string w = checkValue(*type.item, item, false); !w.empty()) {
                return w;
            }
        }
        return {};
    default:
        // Text, objects, components and assets accept any wording here; only the comparison with
        // the live value can tell.
        return near ? "a " + kindName(type.kind) + " can't be compared within a tolerance" : std::string();
    }
}

// A difference equal to the tolerance still passes, and NaN on either side fails.
bool close(double a, double b, double tolerance) {
    return std::fabs(a - b) <= tolerance;
}

// The default tolerance of numbers written in a script: a little above float precision.
bool roughlyEqual(double a, double b) {
    // The tolerance grows with the expected number `b` but doesn't fall below 0.0001: expecting
    // 1000 allows 0.1, and expecting 0.5 allows 0.0001.
    return std::fabs(a - b) <= 1e-4 * std::max(1.0, std::fabs(b));
}

// Compares a live value with a script's text by the value's own kind. Text that can't be read as
// that kind is unequal, not an error, so checkComparison is the place where a mistake gets
// reported.
bool equalTo(const Value& v, const std::string& text, std::optional<double> tolerance) {
    using K = Value::Kind;
    std::string why;
    switch (v.kind) {
    case K::Bool:
        // Besides the words, "1" and "0" are accepted.
        return text == (v.flag ? "true" : "false") || text == (v.flag ? "1" : "0");
    case K::Number: {
        std::optional<double> e;
        if (isBoolWord(text)) {
            e = text == "true" ? 1.0 : 0.0;
        } else if (v.members) {
            e = enumValue(*v.members, text);
        } else {
            e = readReal(text, -1e300, 1e300, why);
        }
        if (!e) {
            return false;
        }
        if (tolerance) {
            return close(v.number, *e, *tolerance);
        }
        // Whole numbers and enumerations must match exactly; others get the default tolerance,
        // because a float widened to double seldom equals the decimal written in a script.
        return v.whole || v.members ? v.number == *e : roughlyEqual(v.number, *e);
    }
    case K::Vector: {
        const auto parts = splitOn(text, ',');
        if (parts.size() != v.parts.size() && !(v.colour && parts.size() == 3)) {
            return false;
        }
        // Runs over the script's parts, so with three given for a colour the alpha is skipped. The
        // count test above keeps the index inside the value.
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const auto e = readReal(parts[i], -1e300, 1e300, why);
            if (!e || !(tolerance ? close(v.parts[i], *e, *tolerance) : roughlyEqual(v.parts[i], *e))) {
                return false;
            }
        }
        return true;
    }
    case K::List: {
        if (text.empty()) {
            return v.items.empty();
        }
        // The value carries no item type, so the first item decides the separator.
        const bool vectors = !v.items.empty() && v.items.front().kind == K::Vector;
        const auto parts = splitOn(text, vectors ? ';' : ',');
        if (parts.size() != v.items.size()) {
            return false;
        }
        for (std::size_t i = 0; i < parts.size(); ++i) {
            // Items are compared with their kind's default rule, and one mismatch makes the lists
            // differ.
            if (!equalTo(v.items[i], parts[i], std::nullopt)) {
                return false;
            }
        }
        return true;
    }
    case K::Text:
        return v.text == text;
    default:
        // An empty reference matches "none". A component matches its full form, "path (Class)", or
        // the path alone.
        return v.show() == text || (v.kind == K::Component && v.object && v.object->path() == text);
    }
}

} // namespace

std::string checkValueText(const ValueType& type, const std::string& text) {
    return checkValue(type, text, false);
}

// Kinds without a case are of unknown type, so a comparison on them is accepted at the check;
// staticValue then gives them as text.
ValueType staticType(const rl::StaticFieldInfo& f) {
    using K = rl::FieldKind;
    switch (f.kind) {
    case K::Bool:
        return ValueType::of(Value::Kind::Bool);
    case K::Int:
        return ValueType::number(true);
    case K::Float:
        return ValueType::number();
    case K::String:
        return ValueType::of(Value::Kind::Text);
    case K::Vec3:
        return ValueType::vector();
    case K::Enum: {
        ValueType t = ValueType::number(true);
        t.members = &f.enumMembers;
        return t;
    }
    default:
        return ValueType::any();
    }
}

Value staticValue(const rl::StaticFieldInfo& f) {
    using K = rl::FieldKind;
    const void* p = f.address;
    // Tries the plain kinds first; the switch below deals only with what that leaves.
    if (auto plain = plainValue(f.kind, p)) {
        return *plain;
    }
    switch (f.kind) {
    case K::Enum: {
        Value v = Value::of(static_cast<double>(f.getEnum(p)), true);
        v.members = &f.enumMembers;
        return v;
    }
    default:
        // Whatever has no typed form is read as text, with a placeholder when even that fails, so
        // this doesn't throw for an unusual kind.
        return Value::of(rl::fieldToText(rl::accessOf(f)).value_or("(not shown as text)"));
    }
}

std::string checkComparison(const ValueType& type, const Comparison& c) {
    using Op = Comparison::Op;
    using K = Value::Kind;
    // Nothing is known about the value yet, so the comparison is judged only when it is read.
    if (type.kind == K::None) {
        return {};
    }
    if (c.op == Op::Equal || c.op == Op::NotEqual || c.op == Op::Near) {
        return checkValue(type, c.value, c.op == Op::Near);
    }
    // An enumeration is stored as a number, but its members have no meaningful order, so it is
    // refused along with the kinds that aren't numbers.
    if (type.kind != K::Number || type.members) {
        return (type.members ? std::string("an enumeration") : "a " + kindName(type.kind)) +
               " can't be compared by size; compare a number (a vector's x, y, z or magnitude, a list's "
               "count)";
    }
    return {};
}

// Gives the verdict together with both sides as text, so that a failed step can report them. It
// doesn't throw for a value of the wrong kind; it counts as not met.
Outcome compare(const Value& value, const Comparison& c) {
    using Op = Comparison::Op;
    Outcome o;
    o.found = value.show();
    switch (c.op) {
    case Op::Equal:
        o.expected = c.value;
        o.ok = equalTo(value, c.value, std::nullopt);
        return o;
    case Op::NotEqual:
        o.expected = "not " + c.value;
        // The plain opposite of Equal, so a text that can't be read as the value's kind counts as
        // different and passes.
        o.ok = !equalTo(value, c.value, std::nullopt);
        return o;
    case Op::Near:
        o.expected = c.value + " within " + numberText(c.a, false);
        o.ok = equalTo(value, c.value, c.a);
        return o;
    default:
        break;
    }
    // Each comparison by size needs this as well, since `number` means nothing for other kinds: a
    // value of none fails "< 5" whatever it holds.
    const bool numeric = value.kind == Value::Kind::Number && !value.members;
    const double v = value.number;
    switch (c.op) {
    case Op::Less:
        o.expected = "less than " + c.value;
        o.ok = numeric && v < c.a;
        break;
    case Op::LessEqual:
        o.expected = "at most " + c.value;
        o.ok = numeric && v <= c.a;
        break;
    case Op::Greater:
        o.expected = "more than " + c.value;
        o.ok = numeric && v > c.a;
        break;
    case Op::GreaterEqual:
        o.expected = "at least " + c.value;
        o.ok = numeric && v >= c.a;
        break;
    case Op::Between:
        o.expected = "between " + numberText(c.a, false) + " and " + numberText(c.b, false);
        // Both ends belong to the range: between 1 and 3 accepts 1 and 3.
        o.ok = numeric && v >= c.a && v <= c.b;
        break;
    default:
        break;
    }
    if (!numeric) {
        // Tells the reader that the kind, not the size, made the comparison fail.
        o.found += " (not a number)";
    }
    return o;
}

} // namespace app
