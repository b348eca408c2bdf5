#include "SceneDataFixture.h"
#include "rl/scenedata/SceneLoader.h"

#include <nlohmann/json.hpp>

using namespace sdtest;

namespace {

using Json = nlohmann::ordered_json;

// Every place a value can be in a JSON document, as JSON pointers.
void collectPointers(const Json& v, const Json::json_pointer& at, std::vector<Json::json_pointer>& out) {
    out.push_back(at);
    if (v.is_object()) {
        for (const auto& [key, item] : v.items()) {
            collectPointers(item, at / key, out);
        }
    } else if (v.is_array()) {
        for (std::size_t i = 0; i < v.size(); ++i) {
            collectPointers(v[i], at / i, out);
        }
    }
}

// A scene that uses every construct; each of its values in turn is replaced by a value of every other
// kind. Each damaged file must be read without a crash and either load or say what is wrong.
TEST(MangledFile, EveryValueOfTheWrongKindIsAnErrorNeverACrash) {
    registerTestClasses();
    ContentFolder content;
    content.write("prefabs/p.json", R"({"object": {"name": "P", "components": [{"class": "Stop"}]}})");
    content.write("levels/l.json", R"({"objects": [{"name": "L"}]})");
    const Json scene = Json::parse(R"({"comment": "c", "objects": [
      {"name": "Bus", "tag": "Player", "layer": 1, "active": true,
       "transform": {"position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [1, 1, 1]},
       "components": [{"class": "Driver", "enabled": true, "fields": {
         "on": true, "lives": 2, "speed": 1.5, "label": "x", "spawn": [1, 2, 3], "tint": [1, 0, 0, 1],
         "mode": "Fast", "modes": ["Fast", 0], "slots": ["Slow"],
         "flags": [true], "ints": [1], "floats": [1.5], "names": ["a"], "points": [[1, 2, 3]],
         "target": "./Wheel", "levels": ["/Bus", null], "firstStop": "/P:Stop",
         "stops": [{"object": "/P", "component": "Stop"}],
         "onTap": [{"target": ".", "class": "Driver", "op": "SetLives", "arg": 1}],
         "onSlide": [{"target": ".", "class": "Driver", "op": "Boost"}],
         "clip": null, "clips": []}}],
       "children": [{"name": "Wheel"}, {"include": "levels/l.json"}]},
      {"prefab": "prefabs/p.json", "name": "P", "active": true, "transform": {"position": [0, 0, 1]},
       "fields": {"Stop": {"order": 3}}}
    ]})");
    ASSERT_TRUE(rl::SceneLoader(content.dir()).readSceneText("scenes/m.json", scene.dump()).ok());

    std::vector<Json::json_pointer> places;
    collectPointers(scene, Json::json_pointer(), places);
    const Json replacements[] = {nullptr,        7,
                                 -3000000000LL,  2.5,
                                 "text",         "/Bus",
                                 "./..",         true,
                                 Json::array(),  Json::array({1, "a"}),
                                 Json::object(), Json::object({{"k", 1}})};
    const rl::SceneLoader loader(content.dir());
    int refused = 0;
    for (const auto& place : places) {
        for (const Json& r : replacements) {
            Json damaged = scene;
            damaged[place] = r;
            const rl::SceneData data = loader.readSceneText("scenes/m.json", damaged.dump());
            for (const auto& e : data.errors()) {
                const bool named = e.rfind("scenes/m.json: ", 0) == 0 || e.rfind("prefabs/", 0) == 0 ||
                                   e.rfind("levels/", 0) == 0;
                EXPECT_TRUE(named) << e;
                // The checks themselves catch every wrong kind; the library never has to refuse it.
                EXPECT_EQ(e.find("can't be read"), std::string::npos) << e;
            }
            refused += data.ok() ? 0 : 1;
        }
    }
    EXPECT_GT(refused, static_cast<int>(places.size()));

    // Cut short anywhere, the file is bad JSON and nothing else.
    const std::string text = scene.dump(2);
    for (std::size_t n = 0; n + 1 < text.size(); n += 7) {
        const auto errors = loader.readSceneText("scenes/m.json", text.substr(0, n)).errors();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].rfind("scenes/m.json: bad JSON at line ", 0), 0u) << errors[0];
    }
}

} // namespace
