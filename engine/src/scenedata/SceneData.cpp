#include "rl/scenedata/SceneData.h"

#include "SceneTree.h"
#include "rl/Event.h"
#include "rl/Facilities.h"
#include "rl/GameObject.h"
#include "rl/Log.h"
#include "rl/World.h"

#include <unordered_map>

namespace rl {

SceneData::SceneData() = default;
SceneData::~SceneData() = default;
SceneData::SceneData(const SceneData&) = default;
SceneData& SceneData::operator=(const SceneData&) = default;
SceneData::SceneData(SceneData&&) noexcept = default;
SceneData& SceneData::operator=(SceneData&&) noexcept = default;

namespace {

using scenedata::Call;
using scenedata::ComponentSpec;
using scenedata::FieldValue;
using scenedata::Link;
using scenedata::Node;

class Builder {
public:
    explicit Builder(World& world) : world_(world) {}

    GameObject* make(const Node& node, GameObject* parent, bool top) {
        GameObject* go = world_.createObject(node.name, parent);
        // The top of what is made sleeps until everything under it is whole; below it each object
        // takes its own flag at once.
        go->SetActive(top ? false : node.active);
        go->setTag(node.tag);
        go->setLayer(node.layer);
        go->transform().setLocalPosition(node.position);
        go->transform().setLocalEulerAngles(node.rotation);
        go->transform().setLocalScale(node.scale);
        objects_[&node] = go;
        for (std::size_t i = 0; i < node.components.size(); ++i) {
            const ComponentSpec& comp = node.components[i];
            Component* c = go->addComponentInstance(comp.info->create(), comp.info->callbacks);
            if (c && !comp.enabled) {
                c->setEnabled(false);
            }
            components_[{&node, i}] = c;
        }
        for (const Node* child : node.children) {
            make(*child, go, false);
        }
        return go;
    }

    void setFields(const Node& node) {
        for (std::size_t i = 0; i < node.components.size(); ++i) {
            const ComponentSpec& comp = node.components[i];
            Component* c = components_[{&node, i}];
            if (!c) {
                continue;
            }
            for (const FieldValue& value : comp.values) {
                if (const FieldInfo* field = comp.info->findField(value.field)) {
                    set(*field, field->address(*c), value);
                }
            }
        }
        for (const Node* child : node.children) {
            setFields(*child);
        }
    }

private:
    GameObject* object(const Link& link) const {
        const auto it = link.node ? objects_.find(link.node) : objects_.end();
        return it == objects_.end() ? nullptr : it->second;
    }
    Component* component(const Link& link) const {
        const auto it = link.node ? components_.find({link.node, link.component}) : components_.end();
        return it == components_.end() ? nullptr : it->second;
    }

    std::vector<PersistentCall> calls(const FieldValue& value) const {
        std::vector<PersistentCall> out;
        for (const Call& call : value.calls) {
            PersistentCall pc;
            pc.target.reset(object(call.target));
            pc.className = call.className;
            pc.operation = call.operation;
            if (call.objectArg) {
                pc.argument = Ref<GameObject>(object(call.argObject));
            } else {
                std::visit([&](const auto& v) { pc.argument = v; }, call.value);
            }
            out.push_back(std::move(pc));
        }
        return out;
    }

    // Assets found when the data was read, or else looked up now in this world's resources.
    void setAssets(const FieldInfo& field, void* addr, const FieldValue& value) const {
        if (!field.setAsset) {
            return;
        }
        std::vector<std::string> paths;
        if (const auto* one = std::get_if<std::string>(&value.plain)) {
            paths.push_back(*one);
        } else if (const auto* many = std::get_if<std::vector<std::string>>(&value.plain)) {
            paths = *many;
        }
        if (value.kind == FieldKind::AssetList && field.clearList) {
            field.clearList(addr);
        }
        for (std::size_t i = 0; i < paths.size(); ++i) {
            std::shared_ptr<Asset> asset = i < value.assets.size() ? value.assets[i] : nullptr;
            if (!asset && !paths[i].empty()) {
                asset = world_.facilities().resources.loadAsset(paths[i]);
                if (!asset) {
                    logWarning(value.where + ": no asset '" + paths[i] + "' in the resources");
                    continue;
                }
            }
            if (!field.setAsset(addr, asset)) {
                logWarning(value.where + ": the asset '" + paths[i] + "' is not " +
                           scenedata::withArticle(field.assetClass));
            }
        }
    }

    template <class T> static void assign(void* field, const FieldValue& value) {
        if (const T* v = std::get_if<T>(&value.plain)) {
            *static_cast<T*>(field) = *v;
        }
    }

    void set(const FieldInfo& field, void* addr, const FieldValue& value) const {
        switch (value.kind) {
        case FieldKind::Bool:
            return assign<bool>(addr, value);
        case FieldKind::Int:
            return assign<int>(addr, value);
        case FieldKind::Float:
            return assign<float>(addr, value);
        case FieldKind::String:
            return assign<std::string>(addr, value);
        case FieldKind::Vec3:
            return assign<Vec3>(addr, value);
        case FieldKind::Vec2:
            return assign<Vec2>(addr, value);
        case FieldKind::Color:
            return assign<Color>(addr, value);
        case FieldKind::BoolList:
            return assign<std::vector<bool>>(addr, value);
        case FieldKind::IntList:
            return assign<std::vector<int>>(addr, value);
        case FieldKind::FloatList:
            return assign<std::vector<float>>(addr, value);
        case FieldKind::StringList:
            return assign<std::vector<std::string>>(addr, value);
        case FieldKind::Vec3List:
            return assign<std::vector<Vec3>>(addr, value);
        case FieldKind::Enum:
            if (const int* v = std::get_if<int>(&value.plain); v && field.setEnum) {
                field.setEnum(addr, *v);
            }
            return;
        case FieldKind::EnumList:
            if (const auto* v = std::get_if<std::vector<int>>(&value.plain); v && field.setEnumList) {
                field.setEnumList(addr, *v);
            }
            return;
        case FieldKind::Object:
            static_cast<Ref<GameObject>*>(addr)->reset(value.links.empty() ? nullptr
                                                                           : object(value.links[0]));
            return;
        case FieldKind::ObjectList: {
            auto& list = *static_cast<std::vector<Ref<GameObject>>*>(addr);
            list.clear();
            for (const Link& link : value.links) {
                list.emplace_back(object(link));
            }
            return;
        }
        case FieldKind::Component:
            if (field.setComponent) {
                field.setComponent(addr, value.links.empty() ? nullptr : component(value.links[0]));
            }
            return;
        case FieldKind::ComponentList:
            if (field.clearList && field.setComponent) {
                field.clearList(addr);
                for (const Link& link : value.links) {
                    field.setComponent(addr, component(link));
                }
            }
            return;
        case FieldKind::Asset:
        case FieldKind::AssetList:
            return setAssets(field, addr, value);
        case FieldKind::Event:
            static_cast<Event*>(addr)->calls = calls(value);
            return;
        case FieldKind::FloatEvent:
            static_cast<FloatEvent*>(addr)->calls = calls(value);
            return;
        default:
            return;
        }
    }

    struct Key {
        const Node* node;
        std::size_t index;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const {
            return std::hash<const Node*>()(k.node) ^ (std::hash<std::size_t>()(k.index) << 1);
        }
    };

    World& world_;
    std::unordered_map<const Node*, GameObject*> objects_;
    std::unordered_map<Key, Component*, KeyHash> components_;
};

} // namespace

std::vector<GameObject*> SceneData::build(World& world, GameObject* parent) const {
    std::vector<GameObject*> made;
    if (!ok() || !tree_ || !tree_->main) {
        return made;
    }
    Builder builder(world);
    for (const Node* top : tree_->main->tops) {
        made.push_back(builder.make(*top, parent, true));
    }
    for (const Node* top : tree_->main->tops) {
        builder.setFields(*top);
    }
    // Now that everything is whole its life may begin: in a running scene this wakes it.
    for (std::size_t i = 0; i < made.size(); ++i) {
        made[i]->SetActive(tree_->main->tops[i]->active);
    }
    return made;
}

} // namespace rl
