// The checks of the levels as the game plays them, on the shipped content and on copies of it with
// the mistakes a designer makes by hand.
#include "autoplay/LevelCheck.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

class LevelCheck : public ::testing::Test {
public:
    // Every test gets its own copy of the content, so edits never reach the shipped files or
    // another test. A failure here throws because a fatal gtest assertion can't be used in a
    // constructor.
    LevelCheck() {
        std::string dir = (fs::temp_directory_path() / "routeline_levelcheck_XXXXXX").string();
        if (!mkdtemp(dir.data())) {
            throw std::runtime_error("no temporary folder");
        }
        root_ = dir;
        fs::copy(ROUTELINE_CONTENT_DIR, root_ / "content", fs::copy_options::recursive);
    }
    ~LevelCheck() override {
        // With an error code the removal reports failure without throwing, which a destructor must
        // not do.
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    fs::path content() const { return root_ / "content"; }

    // Changes one level file as a designer would.
    void edit(const std::string& file, const std::function<void(json& level)>& change) {
        const fs::path p = content() / file;
        std::ifstream in(p);
        json doc = json::parse(in);
        // The callback gets the first entry of "objects" by reference, so its changes are in the
        // document when it is written back over the file.
        change(doc["objects"][0]);
        std::ofstream(p) << doc.dump(1);
    }
    // Returns a reference into the document, so assigning through it edits the level. The first
    // child of that name wins, and a missing one throws, so a renamed object stops the test
    // instead of leaving the file unedited.
    static json& child(json& o, const std::string& name) {
        for (json& c : o["children"]) {
            if (c.value("name", "") == name) {
                return c;
            }
        }
        throw std::runtime_error("no child " + name);
    }
    static bool has(const std::vector<std::string>& errors, const std::string& start,
                    const std::string& part) {
        return std::any_of(errors.begin(), errors.end(), [&](const std::string& e) {
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test; the part may stand anywhere in the same error.
            return e.rfind(start, 0) == 0 && e.find(part) != std::string::npos;
        });
    }

private:
    fs::path root_;
};

TEST_F(LevelCheck, TheShippedLevelsAreSound) {
    const auto errors = app::checkLevels(ROUTELINE_CONTENT_DIR);
    for (const auto& e : errors) {
        ADD_FAILURE() << e;
    }
}

TEST_F(LevelCheck, NamesEachMistakeWithItsFileAndObject) {
    // No route at all.
    edit("levels/career/02.json", [](json& level) {
        // The children to keep are collected in a new array, as erasing from the one being walked
        // would invalidate the loop.
        json kept = json::array();
        for (json& c : level["children"]) {
            if (c["name"] != "Route") {
                kept.push_back(c);
            }
        }
        level["children"] = kept;
    });
    // A stop moved off the road, and a passenger put where no pavement leads to the door.
    edit("levels/career/03.json", [](json& level) {
        json& stop = child(child(level, "Route"), "Point2")["children"][0];
        stop["transform"]["position"][0] = stop["transform"]["position"][0].get<double>() + 30;
        child(level, "Passengers")["children"][0]["transform"]["position"] = {60, 0.15, 1700};
    });
    // A chain that stops short of the end.
    edit("levels/career/04.json", [](json& level) {
        child(child(level, "Route"), "Point2")["children"][0]["components"][1]["fields"]["NextPoint"] =
            nullptr;
    });
    // A sign level without its sign.
    edit("levels/free/05.json", [](json& level) {
        json kept = json::array();
        for (json& c : child(level, "Town")["children"]) {
            // The search covers the child's whole JSON text, so an object is dropped even when the
            // name stands deep inside it.
            if (c.dump().find("RoadSign") == std::string::npos) {
                kept.push_back(c);
            }
        }
        child(level, "Town")["children"] = kept;
    });
    const auto errors = app::checkLevels(content());
    EXPECT_TRUE(has(errors, "levels/career/02.json: /Levels/Career/Level02: ", "has no route"));
    EXPECT_TRUE(has(errors, "levels/career/03.json: /Levels/Career/Level03/Route/Point2/",
                    "out of reach of the road"));
    EXPECT_TRUE(has(errors, "levels/career/03.json: /Levels/Career/Level03/Passengers/Boarding1: ",
                    "no path to the door"));
    EXPECT_TRUE(
        has(errors, "levels/career/04.json: /Levels/Career/Level04/Route/Point2/", "can't be completed"));
    EXPECT_TRUE(has(errors, "levels/free/05.json: /Levels/Free/Level05: ", "without its sign"));
    // The five searches above pass on a first match and can't notice extra lines; the exact count
    // does.
    EXPECT_EQ(errors.size(), 6u) << "each mistake once, nothing else";
}

} // namespace
