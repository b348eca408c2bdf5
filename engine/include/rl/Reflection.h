#pragma once

#include "rl/Component.h"
#include "rl/Math.h"
#include "rl/Ref.h"
#include "rl/input/Vec2.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <variant>
#include <vector>

namespace rl {

class GameObject;
class Event;
class FloatEvent;
class Asset;

// The one argument a bound control or a delayed call can pass to an operation.
using OpArg = std::variant<std::monostate, bool, int, float, std::string, Ref<GameObject>>;

enum class ArgKind { None, Bool, Int, Float, String, Object };
std::string_view toString(ArgKind kind);

struct OperationInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    std::function<void(Component&, const OpArg&)> call;
};

// What kind of value an editable field holds, so that scene data can be checked and set.
enum class FieldKind {
    Bool,
    Int,
    Float,
    String,
    Vec3,
    Vec2, // a point or a size on the screen
    Color,
    Enum,      // an enumeration, set by member name or number
    EnumList,  // a list of enumeration values, or of small records keyed by one (see ClassBuilder::enumList)
    Object,    // Ref<GameObject>
    Component, // Ref<T> for a component class T
    BoolList,
    IntList,
    FloatList,
    StringList,
    Vec3List,
    ObjectList,
    ComponentList,
    Event,      // rl::Event: the calls a control makes (a button's click)
    FloatEvent, // rl::FloatEvent: the same with a float value (a slider's change)
    Asset, // std::shared_ptr<T> of an asset class T (a clip, a material): scene data gives its resource path
    AssetList, // std::vector of those
};
std::string_view toString(FieldKind kind);

struct FieldInfo {
    std::string name;
    FieldKind kind = FieldKind::Int;
    // The field's storage inside a component of the class.
    std::function<void*(Component&)> address;
    // Enum: member names in value order (value = index unless values are given).
    std::vector<std::pair<std::string, int>> enumMembers;
    // Enum: write an int into the field; Component/ComponentList: the referenced class and how to store.
    std::function<void(void* field, int value)> setEnum;
    std::function<int(const void* field)> getEnum;
    // EnumList: replace the list with one entry per value, in order; read the values back in order.
    std::function<void(void* field, const std::vector<int>& values)> setEnumList;
    std::function<std::vector<int>(const void* field)> getEnumList;
    std::function<bool(const Component*)> accepts;             // Component kinds: is this the right class?
    std::function<void(void* field, Component*)> setComponent; // Component: store; ComponentList: append
    std::function<void(void* field)> clearList;                // ComponentList
    // Component: store, ComponentList: append, a reference to what is not made yet (Ref::setPending).
    std::function<void(void* field, const std::weak_ptr<const Object>& cell)> setPending;
    std::function<Component*(const void* field, std::size_t i)> componentAt; // Component(List): read back
    std::function<std::size_t(const void* field)> componentCount;
    std::string componentClass; // the class a Component field refers to
    // Asset/AssetList: the asset class ("AudioClip", "Material"); store one asset (Asset) or append it
    // (AssetList, emptied with clearList). False, and nothing stored, when the asset is of another class.
    std::string assetClass;
    std::function<bool(void* field, const std::shared_ptr<Asset>& asset)> setAsset;
    // Int/Float (and their lists): the smallest value scene data may give (a length, a count).
    std::optional<double> minimum;
    // Asset/AssetList: read back (Asset: one, which may be null).
    std::function<std::shared_ptr<Asset>(const void* field, std::size_t i)> assetAt;
    std::function<std::size_t(const void* field)> assetCount;
};

class ClassInfo {
public:
    std::string name;
    std::type_index type = typeid(void);
    std::uint32_t callbacks = 0;
    std::function<std::shared_ptr<Component>()> create;
    std::function<std::shared_ptr<Component>(const Component&)> clone;
    std::vector<FieldInfo> fields;
    std::map<std::string, OperationInfo, std::less<>> operations;
    const ClassInfo* base = nullptr;

    const OperationInfo* findOperation(std::string_view op) const;
    const FieldInfo* findField(std::string_view field) const;
};

// Every component class that scene data, bound controls or delayed calls can name.
class ClassRegistry {
public:
    static ClassRegistry& instance();

    ClassInfo& add(std::string name, std::type_index type);
    const ClassInfo* find(std::string_view name) const;
    const ClassInfo* find(std::type_index type) const;
    std::vector<const ClassInfo*> all() const;

private:
    std::map<std::string, std::unique_ptr<ClassInfo>, std::less<>> byName_;
    std::unordered_map<std::type_index, ClassInfo*> byType_;
};

namespace detail {
template <class F> struct FieldKindOf;
template <> struct FieldKindOf<bool> { static constexpr FieldKind value = FieldKind::Bool; };
template <> struct FieldKindOf<int> { static constexpr FieldKind value = FieldKind::Int; };
template <> struct FieldKindOf<float> { static constexpr FieldKind value = FieldKind::Float; };
template <> struct FieldKindOf<std::string> { static constexpr FieldKind value = FieldKind::String; };
template <> struct FieldKindOf<Vec3> { static constexpr FieldKind value = FieldKind::Vec3; };
template <> struct FieldKindOf<Vec2> { static constexpr FieldKind value = FieldKind::Vec2; };
template <> struct FieldKindOf<Color> { static constexpr FieldKind value = FieldKind::Color; };
template <> struct FieldKindOf<Ref<GameObject>> { static constexpr FieldKind value = FieldKind::Object; };
template <> struct FieldKindOf<std::vector<bool>> { static constexpr FieldKind value = FieldKind::BoolList; };
template <> struct FieldKindOf<std::vector<int>> { static constexpr FieldKind value = FieldKind::IntList; };
template <> struct FieldKindOf<std::vector<float>> {
    static constexpr FieldKind value = FieldKind::FloatList;
};
template <> struct FieldKindOf<std::vector<std::string>> {
    static constexpr FieldKind value = FieldKind::StringList;
};
template <> struct FieldKindOf<std::vector<Vec3>> { static constexpr FieldKind value = FieldKind::Vec3List; };
template <> struct FieldKindOf<std::vector<Ref<GameObject>>> {
    static constexpr FieldKind value = FieldKind::ObjectList;
};
template <> struct FieldKindOf<Event> { static constexpr FieldKind value = FieldKind::Event; };
template <> struct FieldKindOf<FloatEvent> { static constexpr FieldKind value = FieldKind::FloatEvent; };

template <class T> struct IsEnumList : std::false_type {};
template <class E>
requires std::is_enum_v<E>
struct IsEnumList<std::vector<E>> : std::true_type {
    using Member = E;
};

template <class T> struct IsRef : std::false_type {};
template <class T> struct IsRef<Ref<T>> : std::true_type { using Target = T; };
template <class T> struct IsRefList : std::false_type {};
template <class T> struct IsRefList<std::vector<Ref<T>>> : std::true_type { using Target = T; };
// Asset classes name themselves with `static constexpr const char* kAssetClass`.
template <class T> struct IsAssetPtr : std::false_type {};
template <class T>
requires requires {
    T::kAssetClass;
}
struct IsAssetPtr<std::shared_ptr<T>> : std::true_type {
    using Target = T;
};
template <class T> struct IsAssetList : std::false_type {};
template <class T>
requires requires {
    T::kAssetClass;
}
struct IsAssetList<std::vector<std::shared_ptr<T>>> : std::true_type {
    using Target = T;
};
} // namespace detail

// Declares a component class's editable fields and callable operations, once, next to the class:
//
//     void Gameplay::describe(rl::ClassBuilder<Gameplay>& c) {
//         c.field("LevelNum", &Gameplay::LevelNum).op("OnComplete", &Gameplay::OnComplete);
//     }
//     rl::registerClass<Gameplay>("Gameplay");
template <class T> class ClassBuilder {
public:
    explicit ClassBuilder(ClassInfo& info) : info_(info) {}

    template <class F> ClassBuilder& field(std::string name, F T::*member) {
        FieldInfo f;
        f.name = std::move(name);
        f.address = [member](Component& c) -> void* { return &(static_cast<T&>(c).*member); };
        if constexpr (std::is_enum_v<F>) {
            f.kind = FieldKind::Enum;
            f.setEnum = [](void* p, int v) { *static_cast<F*>(p) = static_cast<F>(v); };
            f.getEnum = [](const void* p) { return static_cast<int>(*static_cast<const F*>(p)); };
        } else if constexpr (detail::IsEnumList<F>::value) {
            using E = typename detail::IsEnumList<F>::Member;
            f.kind = FieldKind::EnumList;
            f.setEnumList = [](void* p, const std::vector<int>& values) {
                auto& list = *static_cast<F*>(p);
                list.clear();
                for (int v : values) {
                    list.push_back(static_cast<E>(v));
                }
            };
            f.getEnumList = [](const void* p) {
                std::vector<int> out;
                for (E e : *static_cast<const F*>(p)) {
                    out.push_back(static_cast<int>(e));
                }
                return out;
            };
        } else if constexpr (detail::IsRef<F>::value && !std::is_same_v<F, Ref<GameObject>>) {
            using Target = typename detail::IsRef<F>::Target;
            f.kind = FieldKind::Component;
            f.accepts = [](const Component* c) { return dynamic_cast<const Target*>(c) != nullptr; };
            f.setComponent = [](void* p, Component* c) {
                static_cast<F*>(p)->reset(dynamic_cast<Target*>(c));
            };
            f.setPending = [](void* p, const std::weak_ptr<const Object>& cell) {
                static_cast<F*>(p)->setPending(cell);
            };
            f.componentAt = [](const void* p, std::size_t) -> Component* {
                return static_cast<const F*>(p)->get();
            };
            f.componentCount = [](const void*) -> std::size_t { return 1; };
        } else if constexpr (detail::IsRefList<F>::value &&
                             !std::is_same_v<F, std::vector<Ref<GameObject>>>) {
            using Target = typename detail::IsRefList<F>::Target;
            f.kind = FieldKind::ComponentList;
            f.accepts = [](const Component* c) { return dynamic_cast<const Target*>(c) != nullptr; };
            f.setComponent = [](void* p, Component* c) {
                static_cast<F*>(p)->emplace_back(dynamic_cast<Target*>(c));
            };
            f.setPending = [](void* p, const std::weak_ptr<const Object>& cell) {
                static_cast<F*>(p)->emplace_back().setPending(cell);
            };
            f.clearList = [](void* p) { static_cast<F*>(p)->clear(); };
            f.componentAt = [](const void* p, std::size_t i) -> Component* {
                return (*static_cast<const F*>(p))[i].get();
            };
            f.componentCount = [](const void* p) { return static_cast<const F*>(p)->size(); };
        } else if constexpr (detail::IsAssetPtr<F>::value) {
            using Target = typename detail::IsAssetPtr<F>::Target;
            f.kind = FieldKind::Asset;
            f.assetClass = Target::kAssetClass;
            f.setAsset = [](void* p, const std::shared_ptr<Asset>& a) {
                auto typed = std::dynamic_pointer_cast<Target>(a);
                if (a && !typed) {
                    return false;
                }
                *static_cast<F*>(p) = std::move(typed);
                return true;
            };
            f.assetAt = [](const void* p, std::size_t) -> std::shared_ptr<Asset> {
                return *static_cast<const F*>(p);
            };
            f.assetCount = [](const void*) -> std::size_t { return 1; };
        } else if constexpr (detail::IsAssetList<F>::value) {
            using Target = typename detail::IsAssetList<F>::Target;
            f.kind = FieldKind::AssetList;
            f.assetClass = Target::kAssetClass;
            f.setAsset = [](void* p, const std::shared_ptr<Asset>& a) {
                auto typed = std::dynamic_pointer_cast<Target>(a);
                if (!typed) {
                    return false;
                }
                static_cast<F*>(p)->push_back(std::move(typed));
                return true;
            };
            f.clearList = [](void* p) { static_cast<F*>(p)->clear(); };
            f.assetAt = [](const void* p, std::size_t i) -> std::shared_ptr<Asset> {
                return (*static_cast<const F*>(p))[i];
            };
            f.assetCount = [](const void* p) { return static_cast<const F*>(p)->size(); };
        } else {
            f.kind = detail::FieldKindOf<F>::value;
        }
        info_.fields.push_back(std::move(f));
        return *this;
    }

    // The last field added takes no value below `minimum` from scene data (a length, a count).
    ClassBuilder& atLeast(double minimum) {
        info_.fields.back().minimum = minimum;
        return *this;
    }

    // An enumeration field with the names scene data may use for its members.
    template <class F>
    ClassBuilder& enumField(std::string name, F T::*member,
                            std::vector<std::pair<std::string, int>> members) {
        static_assert(std::is_enum_v<F>);
        field(std::move(name), member);
        info_.fields.back().enumMembers = std::move(members);
        return *this;
    }

    // A list of enumeration values with the names scene data may use for its members.
    template <class E>
    ClassBuilder& enumListField(std::string name, std::vector<E> T::*member,
                                std::vector<std::pair<std::string, int>> members) {
        static_assert(std::is_enum_v<E>);
        field(std::move(name), member);
        info_.fields.back().enumMembers = std::move(members);
        return *this;
    }

    // A list of small records, one per enumeration value, written in scene data as the list of their
    // keys (the ad placements a scene serves): setting it makes one default record per value with its
    // `key` set, and reading it gives the keys in order. The rest of each record is the game's to fill.
    template <class R, class E>
    ClassBuilder& enumList(std::string name, std::vector<R> T::*member, E R::*key,
                           std::vector<std::pair<std::string, int>> members) {
        static_assert(std::is_enum_v<E>);
        static_assert(std::is_default_constructible_v<R>);
        FieldInfo f;
        f.name = std::move(name);
        f.kind = FieldKind::EnumList;
        f.address = [member](Component& c) -> void* { return &(static_cast<T&>(c).*member); };
        f.enumMembers = std::move(members);
        f.setEnumList = [key](void* p, const std::vector<int>& values) {
            auto& list = *static_cast<std::vector<R>*>(p);
            list.clear();
            for (int v : values) {
                R& record = list.emplace_back();
                record.*key = static_cast<E>(v);
            }
        };
        f.getEnumList = [key](const void* p) {
            std::vector<int> out;
            for (const R& record : *static_cast<const std::vector<R>*>(p)) {
                out.push_back(static_cast<int>(record.*key));
            }
            return out;
        };
        info_.fields.push_back(std::move(f));
        return *this;
    }

    ClassBuilder& op(std::string name, void (T::*fn)()) {
        return add(std::move(name), ArgKind::None,
                   [fn](Component& c, const OpArg&) { (static_cast<T&>(c).*fn)(); });
    }
    ClassBuilder& op(std::string name, void (T::*fn)(bool)) {
        return add(std::move(name), ArgKind::Bool, [fn](Component& c, const OpArg& a) {
            (static_cast<T&>(c).*fn)(std::holds_alternative<bool>(a) ? std::get<bool>(a) : false);
        });
    }
    ClassBuilder& op(std::string name, void (T::*fn)(int)) {
        return add(std::move(name), ArgKind::Int, [fn](Component& c, const OpArg& a) {
            (static_cast<T&>(c).*fn)(std::holds_alternative<int>(a) ? std::get<int>(a) : 0);
        });
    }
    ClassBuilder& op(std::string name, void (T::*fn)(float)) {
        return add(std::move(name), ArgKind::Float, [fn](Component& c, const OpArg& a) {
            (static_cast<T&>(c).*fn)(std::holds_alternative<float>(a) ? std::get<float>(a) : 0.0f);
        });
    }
    ClassBuilder& op(std::string name, void (T::*fn)(std::string)) {
        return add(std::move(name), ArgKind::String, [fn](Component& c, const OpArg& a) {
            (static_cast<T&>(c).*fn)(std::holds_alternative<std::string>(a) ? std::get<std::string>(a)
                                                                            : std::string());
        });
    }
    ClassBuilder& op(std::string name, void (T::*fn)(GameObject*)) {
        return add(std::move(name), ArgKind::Object, [fn](Component& c, const OpArg& a) {
            GameObject* o =
                std::holds_alternative<Ref<GameObject>>(a) ? std::get<Ref<GameObject>>(a).get() : nullptr;
            (static_cast<T&>(c).*fn)(o);
        });
    }

private:
    ClassBuilder& add(std::string name, ArgKind kind, std::function<void(Component&, const OpArg&)> call) {
        OperationInfo info{name, kind, std::move(call)};
        info_.operations[name] = std::move(info);
        return *this;
    }
    ClassInfo& info_;
};

// Registers a component class under its scene-data name. The class may declare
// `static void describe(rl::ClassBuilder<T>&)`; a class with a base that is registered too inherits
// the base's fields and operations when `Base` is given.
template <class T, class Base = void> const ClassInfo& registerClass(std::string name) {
    // Registering again is harmless: the first description stands, so what others hold of it stays.
    if (const ClassInfo* known = ClassRegistry::instance().find(typeid(T)); known && known->name == name) {
        return *known;
    }
    ClassInfo& info = ClassRegistry::instance().add(std::move(name), typeid(T));
    info.callbacks = callbacksOf<T>();
    info.fields.clear();
    info.operations.clear();
    if constexpr (!std::is_void_v<Base>) {
        if (const ClassInfo* base = ClassRegistry::instance().find(typeid(Base))) {
            info.base = base;
            info.fields = base->fields;
            info.operations = base->operations;
        }
    }
    if constexpr (std::is_default_constructible_v<T>) {
        info.create = [] { return std::static_pointer_cast<Component>(std::make_shared<T>()); };
    }
    if constexpr (std::is_copy_constructible_v<T>) {
        info.clone = [](const Component& c) {
            return std::static_pointer_cast<Component>(std::make_shared<T>(static_cast<const T&>(c)));
        };
    }
    ClassBuilder<T> builder(info);
    if constexpr (requires { T::describe(builder); }) {
        T::describe(builder);
    }
    return info;
}

} // namespace rl
