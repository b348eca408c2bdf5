#include "rl/scenedata/SceneData.h"

#include "ContentFolder.h"
#include "LinkResolver.h"
#include "SceneParser.h"
#include "SceneTree.h"
#include "rl/Event.h"
#include "rl/Facilities.h"
#include "rl/GameObject.h"
#include "rl/Log.h"
#include "rl/World.h"

#include <cassert>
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

// What a build keeps for the levels it leaves to be read when their objects first come on: the scene's
// tree and what was made of each node, so that a level read later resolves its paths in the scene as
// it would have at load, and the scene's references into it find what it makes.
struct LaterState {
    std::shared_ptr<const scenedata::Tree> tree;
    std::filesystem::path contentDir;
    const Resources* resources = nullptr;
    std::unordered_map<const Node*, Ref<GameObject>> objects;
    std::unordered_map<Key, Ref<Component>, KeyHash> components;
    scenedata::LinkResolver::ReadRoots readRoots;
    std::vector<std::shared_ptr<const scenedata::Tree>> readTrees; // the levels read, which links point into
};

// A field's reference into a level not read yet: reading it has the level made.
class PendingCell final : public PendingTarget {
public:
    Object* target() override {
        if (!settled) {
            if (GameObject* h = holder.get()) {
                h->makeContents();
            }
        }
        if (Component* c = component.get()) {
            return c;
        }
        return object.get();
    }

    Ref<GameObject> holder;
    scenedata::Link link;
    const FieldValue* value = nullptr;
    const FieldInfo* field = nullptr;
    std::string at; // "[i]" in a list, for messages
    bool settled = false;
    Ref<GameObject> object;
    Ref<Component> component;
};

class LaterContents final : public DeferredContents {
public:
    void make(GameObject& holder) override;

    std::shared_ptr<LaterState> state;
    const Node* holderNode = nullptr;
    std::vector<std::shared_ptr<PendingCell>> cells;
};

class Builder {
public:
    // `later`: a level read later is made with the state of its scene's build, where it looks up what
    // the scene made.
    explicit Builder(World& world, LaterState* later = nullptr) : world_(world), later_(later) {}

    GameObject* make(const Node& node, GameObject* parent, bool top) {
        GameObject* go = world_.createObject(node.name, parent);
        // The top of what is made sleeps until everything under it is whole; below it each object
        // takes its own flag at once.
        go->SetActive(top ? false : node.active);
        if (!node.laterFile.empty()) {
            // It stands for its level until it comes on; the level's identities are kept next to it.
            auto contents = std::make_shared<LaterContents>();
            contents->holderNode = &node;
            go->setDeferredContents(contents);
            holders_[&node] = contents;
        }
        go->setTag(node.tag);
        go->setLayer(node.layer);
        go->transform().setLocalPosition(node.position);
        go->transform().setLocalEulerAngles(node.rotation);
        go->transform().setLocalScale(node.scale);
        objects_[&node].reset(go);
        for (std::size_t i = 0; i < node.components.size(); ++i) {
            const ComponentSpec& comp = node.components[i];
            Component* c = go->addComponentInstance(comp.info->create(), comp.info->callbacks);
            if (c && !comp.enabled) {
                c->setEnabled(false);
            }
            components_[{&node, i}].reset(c);
            made_.push_back(c);
        }
        for (const Node* child : node.children) {
            make(*child, go, false);
        }
        return go;
    }

    // A read level's top object takes the place of the object that stood for it: its components go on
    // that object, its children under it.
    void makeInto(const Node& root, GameObject& holder) {
        objects_[&root].reset(&holder);
        for (std::size_t i = 0; i < root.components.size(); ++i) {
            const ComponentSpec& comp = root.components[i];
            Component* c = holder.addComponentInstance(comp.info->create(), comp.info->callbacks);
            if (c && !comp.enabled) {
                c->setEnabled(false);
            }
            components_[{&root, i}].reset(c);
            made_.push_back(c);
        }
        for (const Node* child : root.children) {
            make(*child, &holder, false);
        }
    }

    bool madeHolders() const { return !holders_.empty(); }

    // Room for what a tree makes, so that the maps are not grown object by object.
    void reserveFor(const scenedata::Tree& tree) {
        std::size_t components = 0;
        for (const auto& node : tree.nodes) {
            components += node->components.size();
        }
        objects_.reserve(tree.nodes.size());
        components_.reserve(components);
        made_.reserve(components);
    }

    // What this build made, for the levels read later: handed over whole by the scene's own build,
    // added to what the scene made by a level's.
    void keepIn(LaterState& state) {
        if (state.objects.empty() && state.components.empty()) {
            state.objects = std::move(objects_);
            state.components = std::move(components_);
            objects_.clear();
            components_.clear();
            return;
        }
        state.objects.reserve(state.objects.size() + objects_.size());
        for (const auto& [node, go] : objects_) {
            state.objects.emplace(node, go);
        }
        state.components.reserve(state.components.size() + components_.size());
        for (const auto& [key, c] : components_) {
            state.components.emplace(key, c);
        }
    }
    void handOut(const std::shared_ptr<LaterState>& state) {
        for (auto& [node, contents] : holders_) {
            contents->state = state;
        }
    }

    GameObject* object(const Link& link) const {
        if (!link.node) {
            return nullptr;
        }
        if (const auto it = objects_.find(link.node); it != objects_.end()) {
            return it->second.get();
        }
        if (later_) {
            if (const auto it = later_->objects.find(link.node); it != later_->objects.end()) {
                return it->second.get();
            }
        }
        return nullptr;
    }
    Component* component(const Link& link) const {
        if (!link.node) {
            return nullptr;
        }
        if (const auto it = components_.find({link.node, link.component}); it != components_.end()) {
            return it->second.get();
        }
        if (later_) {
            if (const auto it = later_->components.find({link.node, link.component});
                it != later_->components.end()) {
                return it->second.get();
            }
        }
        return nullptr;
    }

    // The fields of what was made, in the order it was made (make and makeInto, then this, over the
    // same trees in the same order).
    void setFields(const Node& node) {
        for (std::size_t i = 0; i < node.components.size(); ++i) {
            const ComponentSpec& comp = node.components[i];
            Component* c = next_ < made_.size() ? made_[next_++] : nullptr;
            assert((c == components_[Key{&node, i}].get()));
            if (!c) {
                continue;
            }
            for (const FieldValue& value : comp.values) {
                if (const FieldInfo* field = value.info ? value.info : comp.info->findField(value.field)) {
                    set(*field, field->address(*c), value);
                }
            }
        }
        for (const Node* child : node.children) {
            setFields(*child);
        }
    }

private:
    // A cell for a reference into a level not read yet, kept by the object that stands for it.
    std::weak_ptr<const Object> pending(const Link& link, const FieldValue& value, const FieldInfo& field,
                                        const std::string& at) const {
        const auto it = holders_.find(link.node);
        GameObject* holder = object(link);
        if (it == holders_.end() || !holder) {
            return {};
        }
        auto cell = std::make_shared<PendingCell>();
        cell->holder.reset(holder);
        cell->link = link;
        cell->value = &value;
        cell->field = &field;
        cell->at = at;
        it->second->cells.push_back(cell);
        return cell;
    }
    static std::string item(std::size_t i) { return "[" + std::to_string(i) + "]"; }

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
                    logWarning(std::string(value.where) + ": no asset '" + paths[i] + "' in the resources");
                    continue;
                }
            }
            if (!field.setAsset(addr, asset)) {
                logWarning(std::string(value.where) + ": the asset '" + paths[i] + "' is not " +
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
        case FieldKind::Object: {
            auto& ref = *static_cast<Ref<GameObject>*>(addr);
            if (!value.links.empty() && value.links[0].pending) {
                ref.setPending(pending(value.links[0], value, field, ""));
            } else {
                ref.reset(value.links.empty() ? nullptr : object(value.links[0]));
            }
            return;
        }
        case FieldKind::ObjectList: {
            auto& list = *static_cast<std::vector<Ref<GameObject>>*>(addr);
            list.clear();
            for (std::size_t i = 0; i < value.links.size(); ++i) {
                const Link& link = value.links[i];
                if (link.pending) {
                    list.emplace_back().setPending(pending(link, value, field, item(i)));
                } else {
                    list.emplace_back(object(link));
                }
            }
            return;
        }
        case FieldKind::Component:
            if (!value.links.empty() && value.links[0].pending && field.setPending) {
                field.setPending(addr, pending(value.links[0], value, field, ""));
            } else if (field.setComponent) {
                field.setComponent(addr, value.links.empty() ? nullptr : component(value.links[0]));
            }
            return;
        case FieldKind::ComponentList:
            if (field.clearList && field.setComponent) {
                field.clearList(addr);
                for (std::size_t i = 0; i < value.links.size(); ++i) {
                    const Link& link = value.links[i];
                    if (link.pending && field.setPending) {
                        field.setPending(addr, pending(link, value, field, item(i)));
                    } else {
                        field.setComponent(addr, component(link));
                    }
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

    World& world_;
    LaterState* later_;
    // What each node made, kept as references so that the levels read later can be given them as they are.
    std::unordered_map<const Node*, Ref<GameObject>> objects_;
    std::unordered_map<Key, Ref<Component>, KeyHash> components_;
    std::vector<Component*> made_; // every component made, in order
    std::size_t next_ = 0;         // the next of them whose fields are set
    std::unordered_map<const Node*, std::shared_ptr<LaterContents>> holders_;
};

std::string joinLines(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) {
        out += "\n" + l;
    }
    return out;
}

void LaterContents::make(GameObject& holder) {
    if (!state || !holderNode) {
        return;
    }
    LaterState& st = *state;
    auto sub = std::make_shared<scenedata::Tree>();
    scenedata::ErrorList errors;
    const scenedata::ContentFolder folder(st.contentDir);
    scenedata::SceneParser parser(folder, *sub, errors);
    const Node* root = nullptr;
    try {
        root = parser.readLaterFile(*holderNode, const_cast<scenedata::Scope*>(holderNode->scope));
        if (root) {
            st.readRoots[holderNode] = root;
        }
        scenedata::LinkResolver resolver(errors, st.resources);
        resolver.setReadRoots(&st.readRoots);
        resolver.resolve(*sub);
        // The scene's references into it, once it is good (into a bad file they would only repeat it).
        for (std::size_t i = 0; root && errors.empty() && i < cells.size(); ++i) {
            resolver.resolvePending(cells[i]->link, *cells[i]->field, *cells[i]->value, cells[i]->at);
        }
    } catch (const std::exception& e) {
        errors.add(holderNode->laterFile + ": can't be read: " + e.what());
    }
    if (!root || !errors.empty()) {
        st.readRoots.erase(holderNode);
        for (const auto& cell : cells) {
            cell->settled = true;
        }
        logError("'" + holder.path() +
                 "' came on, but its level couldn't be made; it stays empty:" + joinLines(errors.all()));
        return;
    }
    st.readTrees.push_back(sub);
    Builder builder(holder.world(), &st);
    builder.makeInto(*root, holder);
    builder.setFields(*root);
    for (const auto& cell : cells) {
        const bool objectKind =
            cell->value->kind == FieldKind::Object || cell->value->kind == FieldKind::ObjectList;
        if (objectKind) {
            cell->object.reset(builder.object(cell->link));
        } else {
            cell->component.reset(builder.component(cell->link));
        }
        cell->settled = true;
    }
    builder.keepIn(st);
}

} // namespace

std::vector<GameObject*> SceneData::build(World& world, GameObject* parent) const {
    std::vector<GameObject*> made;
    if (!ok() || !tree_ || !tree_->main) {
        return made;
    }
    Builder builder(world);
    builder.reserveFor(*tree_);
    for (const Node* top : tree_->main->tops) {
        made.push_back(builder.make(*top, parent, true));
    }
    for (const Node* top : tree_->main->tops) {
        builder.setFields(*top);
    }
    if (builder.madeHolders()) {
        auto state = std::make_shared<LaterState>();
        state->tree = tree_;
        state->contentDir = contentDir_;
        state->resources = resources_;
        builder.keepIn(*state);
        builder.handOut(state);
    }
    // Now that everything is whole its life may begin: in a running scene this wakes it.
    for (std::size_t i = 0; i < made.size(); ++i) {
        made[i]->SetActive(tree_->main->tops[i]->active);
    }
    return made;
}

} // namespace rl
