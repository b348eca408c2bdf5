/*
 * Two process-wide registries, each built on first use: one describes static fields by name, the
 * other finds a component by class name through a stored function.
 */
#include "rl/StaticFields.h"

namespace rl {

StaticFieldRegistry& StaticFieldRegistry::instance() {
    static StaticFieldRegistry registry;
    return registry;
}

const StaticFieldInfo* StaticFieldRegistry::find(std::string_view name) const {
    const auto it = fields_.find(name);
    return it == fields_.end() ? nullptr : &it->second;
}

std::vector<std::string> StaticFieldRegistry::names() const {
    std::vector<std::string> out;
    for (const auto& [name, info] : fields_) {
        out.push_back(name);
    }
    return out;
}

InstanceRegistry& InstanceRegistry::instance() {
    static InstanceRegistry registry;
    return registry;
}

Component* InstanceRegistry::last(std::string_view className) const {
    const auto it = lookups_.find(className);
    // The stored function runs on every request, so its answer isn't kept here.
    return it == lookups_.end() ? nullptr : it->second();
}

} // namespace rl
