/*
 * Keeps the descriptions of classes that can be looked up by name or by C++ type, and turns
 * argument and field kinds into words. ClassRegistry::add() returns a ClassInfo for the caller to
 * fill in; the find functions then hand out pointers to it, or null for something unknown. The
 * registry owns the descriptions, so callers must not delete them.
 */
#include "rl/Reflection.h"

namespace rl {

std::string_view toString(ArgKind kind) {
    switch (kind) {
    case ArgKind::None:
        return "none";
    case ArgKind::Bool:
        return "bool";
    case ArgKind::Int:
        return "int";
    case ArgKind::Float:
        return "float";
    case ArgKind::String:
        return "string";
    case ArgKind::Object:
        return "object";
    }
    return "none";
}

// These are words for a reader, such as "2D vector", not the enumerator names.
std::string_view toString(FieldKind kind) {
    switch (kind) {
    case FieldKind::Bool:
        return "bool";
    case FieldKind::Int:
        return "int";
    case FieldKind::Float:
        return "float";
    case FieldKind::String:
        return "string";
    case FieldKind::Vec3:
        return "vector";
    case FieldKind::Vec2:
        return "2D vector";
    case FieldKind::Color:
        return "colour";
    case FieldKind::Enum:
        return "enumeration";
    case FieldKind::EnumList:
        return "list of enumeration values";
    case FieldKind::Object:
        return "object reference";
    case FieldKind::Component:
        return "component reference";
    case FieldKind::BoolList:
        return "list of bools";
    case FieldKind::IntList:
        return "list of ints";
    case FieldKind::FloatList:
        return "list of floats";
    case FieldKind::StringList:
        return "list of strings";
    case FieldKind::Vec3List:
        return "list of vectors";
    case FieldKind::ObjectList:
        return "list of object references";
    case FieldKind::ComponentList:
        return "list of component references";
    case FieldKind::Event:
        return "event";
    case FieldKind::FloatEvent:
        return "value event";
    case FieldKind::Asset:
        return "asset";
    case FieldKind::AssetList:
        return "list of assets";
    }
    // Reached only by a value outside the enumeration.
    return "value";
}

const OperationInfo* ClassInfo::findOperation(std::string_view op) const {
    const auto it = operations.find(op);
    return it == operations.end() ? nullptr : &it->second;
}

// Looks through the fields in order, so the first of two with the same name wins. The result
// points into fields itself.
const FieldInfo* ClassInfo::findField(std::string_view field) const {
    for (const auto& f : fields) {
        if (f.name == field) {
            return &f;
        }
    }
    return nullptr;
}

ClassRegistry& ClassRegistry::instance() {
    // Built on first use, so classes can be added during static initialization whatever order the
    // source files are initialized in.
    static ClassRegistry registry;
    return registry;
}

// Adding a known name again returns the same ClassInfo with what was already filled in; only its
// type is replaced.
ClassInfo& ClassRegistry::add(std::string name, std::type_index type) {
    auto it = byName_.find(name);
    if (it == byName_.end()) {
        auto info = std::make_unique<ClassInfo>();
        info->name = name;
        info->type = type;
        // The name table owns the ClassInfo through a unique_ptr, so its address stays put while
        // the table grows; byType_ only borrows that pointer.
        it = byName_.emplace(name, std::move(info)).first;
    }
    it->second->type = type;
    // If one type is added under two names, looking it up by type gives the later one.
    byType_[type] = it->second.get();
    return *it->second;
}

const ClassInfo* ClassRegistry::find(std::string_view name) const {
    const auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second.get();
}

const ClassInfo* ClassRegistry::find(std::type_index type) const {
    const auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

// The list is a snapshot in the name table's order, but the pointers in it still belong to the
// registry.
std::vector<const ClassInfo*> ClassRegistry::all() const {
    std::vector<const ClassInfo*> out;
    out.reserve(byName_.size());
    for (const auto& [name, info] : byName_) {
        out.push_back(info.get());
    }
    return out;
}

} // namespace rl
