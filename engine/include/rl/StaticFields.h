#pragma once

#include "rl/Reflection.h"

#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace rl {

// A process-wide field of a game class (the play selection the menu hands to the driving scene), made
// readable and settable by name for scenarios and tools: "MenuManager.LevelNum".
struct StaticFieldInfo {
    std::string name;
    FieldKind kind = FieldKind::Int;
    void* address = nullptr;
    std::vector<std::pair<std::string, int>> enumMembers;
    std::function<void(void*, int)> setEnum;
    std::function<int(const void*)> getEnum;
};

class StaticFieldRegistry {
public:
    static StaticFieldRegistry& instance();

    template <class F>
    void add(std::string name, F* address, std::vector<std::pair<std::string, int>> enumMembers = {}) {
        StaticFieldInfo info;
        info.name = name;
        info.address = address;
        if constexpr (std::is_enum_v<F>) {
            info.kind = FieldKind::Enum;
            info.enumMembers = std::move(enumMembers);
            info.setEnum = [](void* p, int v) { *static_cast<F*>(p) = static_cast<F>(v); };
            info.getEnum = [](const void* p) { return static_cast<int>(*static_cast<const F*>(p)); };
        } else {
            info.kind = detail::FieldKindOf<F>::value;
        }
        fields_[std::move(name)] = std::move(info);
    }
    const StaticFieldInfo* find(std::string_view name) const;
    std::vector<std::string> names() const;

private:
    std::map<std::string, StaticFieldInfo, std::less<>> fields_;
};

// The static "live instance" of a game class, by the class's name, for scenarios and tools that read
// a component's last values after its scene is gone ("LevelsPanel" -> LevelsPanel::instance.last()).
class InstanceRegistry {
public:
    static InstanceRegistry& instance();

    template <class T> void add(std::string className, const LiveRef<T>* ref) {
        lookups_[std::move(className)] = [ref]() -> Component* { return ref->last(); };
    }
    // The last instance set (live or not), or null.
    Component* last(std::string_view className) const;
    bool knows(std::string_view className) const { return lookups_.find(className) != lookups_.end(); }

private:
    std::map<std::string, std::function<Component*()>, std::less<>> lookups_;
};

} // namespace rl
