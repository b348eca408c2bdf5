// Every scene of a content folder (with every level it includes read at once) and every prefab, built
// into a world and written out object by object: paths, identities, names, tags, layers, flags, local
// transforms, components and every field, numbers as their bits. Two builds that make the same worlds
// write the same text: `scene_dump CONTENT_DIR SCRATCH_DIR > out.txt` with each, then compare. A level
// read on its own tells the errors of its references into the scene (written out too).
#include "host/GameHost.h"
#include "rl/Event.h"
#include "rl/Facilities.h"
#include "rl/FieldText.h"
#include "rl/GameObject.h"
#include "rl/World.h"
#include "rl/resources/Asset.h"
#include "rl/scenedata/SceneLoader.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <typeindex>

namespace {
// The float's four bytes as eight hex digits, so 1.0f gives 3f800000. Decimal text could round two
// close values to the same digits; here a difference in the last bit shows, and so does 0 against
// -0. memcpy reads the bytes without breaking the aliasing rules.
std::string bits(float f) {
    unsigned u;
    std::memcpy(&u, &f, 4);
    char b[16];
    std::snprintf(b, sizeof b, "%08x", u);
    return b;
}
std::string v3(const rl::Vec3& v) {
    return bits(v.x) + "," + bits(v.y) + "," + bits(v.z);
}

// Starts at the class registered for the component's run-time type and climbs through base, so a
// derived class's own fields come before the inherited ones. A type that isn't registered finds no
// class and writes no fields.
void dumpFields(std::ostream& out, rl::Component& c) {
    for (const rl::ClassInfo* k = rl::ClassRegistry::instance().find(std::type_index(typeid(c))); k;
         k = k->base) {
        for (const rl::FieldInfo& f : k->fields) {
            // An untyped address: each cast below has to match the field's kind, so a new kind
            // with a case of its own needs the right type there.
            void* a = f.address(c);
            out << "    " << k->name << "." << f.name << " = ";
            switch (f.kind) {
            case rl::FieldKind::Float:
                out << bits(*static_cast<float*>(a));
                break;
            case rl::FieldKind::Vec3:
                out << v3(*static_cast<rl::Vec3*>(a));
                break;
            case rl::FieldKind::Vec2: {
                auto* v = static_cast<rl::Vec2*>(a);
                out << bits(v->x) << "," << bits(v->y);
                break;
            }
            case rl::FieldKind::Color: {
                auto* v = static_cast<rl::Color*>(a);
                out << bits(v->r) << "," << bits(v->g) << "," << bits(v->b) << "," << bits(v->a);
                break;
            }
            // Every element ends with a semicolon, so an empty list leaves nothing after the
            // equals sign and lists of different lengths can't look alike.
            case rl::FieldKind::FloatList:
                for (float x : *static_cast<std::vector<float>*>(a))
                    out << bits(x) << ";";
                break;
            case rl::FieldKind::Vec3List:
                for (auto& x : *static_cast<std::vector<rl::Vec3>*>(a))
                    out << v3(x) << ";";
                break;
            // A reference is written as the target's path and instance id, since objects may share
            // a path; the target's own fields are not followed, so components that refer to each
            // other can't cause endless recursion. A field without a count function is written as
            // empty.
            case rl::FieldKind::Component:
            case rl::FieldKind::ComponentList: {
                const std::size_t n = f.componentCount ? f.componentCount(a) : 0;
                for (std::size_t i = 0; i < n; ++i) {
                    rl::Component* t = f.componentAt(a, i);
                    out << (t && t->gameObject()
                                ? t->gameObject()->path() + ":" + std::to_string(t->instanceId())
                                : "none")
                        << ";";
                }
                break;
            }
            case rl::FieldKind::Event:
            case rl::FieldKind::FloatEvent: {
                const auto& calls = f.kind == rl::FieldKind::Event ? static_cast<rl::Event*>(a)->calls
                                                                   : static_cast<rl::FloatEvent*>(a)->calls;
                // The argument is told by the index of the alternative it holds, not by its value.
                for (const auto& pc : calls) {
                    out << (pc.target.get() ? pc.target->path() : "none") << "|" << pc.className << "|"
                        << pc.operation << "|" << pc.argument.index() << ";";
                }
                break;
            }
            case rl::FieldKind::Asset:
            case rl::FieldKind::AssetList: {
                const std::size_t n = f.assetCount ? f.assetCount(a) : 0;
                for (std::size_t i = 0; i < n; ++i) {
                    auto as = f.assetAt(a, i);
                    out << (as ? as->name() : "null") << ";";
                }
                break;
            }
            // The remaining kinds go through the field's text form, with a question mark where
            // there is none.
            default: {
                auto t = rl::fieldToText(rl::accessOf(f, c));
                out << (t ? *t : "?");
            }
            }
            out << "\n";
        }
    }
}

// Writes the object, then its components with their fields, then its children in the same way,
// depth first. The order of components and children is therefore part of what gets compared.
void dumpTree(std::ostream& out, rl::GameObject& o) {
    out << o.path() << " #" << o.instanceId() << " name=" << o.name() << " tag=" << o.tag()
        << " layer=" << o.layer() << " active=" << o.activeSelf()
        << " p=" << v3(o.transform().localPosition()) << " q=" << bits(o.transform().localRotation().x) << ","
        << bits(o.transform().localRotation().y) << "," << bits(o.transform().localRotation().z) << ","
        << bits(o.transform().localRotation().w) << " s=" << v3(o.transform().localScale()) << "\n";
    for (const auto& c : o.components()) {
        // Looked up by run-time type, as in dumpFields: an unregistered component still gets its
        // line, with a question mark for its name.
        const rl::ClassInfo* k = rl::ClassRegistry::instance().find(std::type_index(typeid(*c)));
        out << "  [" << (k ? k->name : "?") << "] #" << c->instanceId() << " enabled=" << c->enabled()
            << "\n";
        dumpFields(out, *c);
    }
    for (rl::GameObject* child : o.children()) {
        dumpTree(out, *child);
    }
}
} // namespace

// A wrong number of arguments returns 2. Errors found in reading a file go into the text and leave
// the exit status at 0.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: scene_dump CONTENT_DIR SCRATCH_DIR\n";
        return 2;
    }
    const std::filesystem::path content = argv[1];
    for (const auto& e : std::filesystem::recursive_directory_iterator(content)) {
        // The generic form has forward slashes on every platform, which the prefix tests below
        // rely on; rfind with position 0 matches only at the start.
        const auto rel = std::filesystem::relative(e.path(), content).generic_string();
        const bool scene = rel.rfind("scenes/", 0) == 0 && rel != "scenes/index.json";
        const bool prefab = rel.rfind("prefabs/", 0) == 0;
        // A file such as levels/career/3.json passes as neither scene nor prefab and is read by
        // readScene below; scenes/index.json fails all three tests and is skipped.
        if (e.path().extension() != ".json" || (!scene && !prefab && rel.rfind("levels/", 0) != 0)) {
            continue;
        }
        // Each file gets a host and world of its own, so objects built from one file are not there
        // when the next is built. The loader holds a pointer to this world's resources; being
        // declared after the host, it is destroyed before it.
        app::HostOptions options;
        options.dataDir = std::filesystem::path(argv[2]);
        options.contentDir = content;
        app::GameHost host(options);
        rl::World& world = host.createWorld();
        rl::SceneLoader loader(content, &world.facilities().resources, rl::SceneLoader::LaterIncludes::Now);
        const rl::SceneData data = prefab ? loader.readPrefab(rel) : loader.readScene(rel);
        // Gathered in memory and printed once the file is done, so a file's text is not cut short
        // if reading or building it throws.
        std::ostringstream out;
        out << "=== " << rel << " errors=" << data.errors().size() << "\n";
        for (const auto& err : data.errors())
            out << "! " << err << "\n";
        // Built even when there were errors, so the text also shows what such a file still yields.
        for (rl::GameObject* top : data.build(world)) {
            dumpTree(out, *top);
        }
        std::cout << out.str();
    }
}
