// The checks of check-content that need the driving scene put together: a boarding skip button that
// could never be pressed, and a bus put inside a solid collider, on copies of the game's own content
// with one mistake each.
#include "check/DrivingSceneCheck.h"

#include "host/GameHost.h"

#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using ::testing::AllOf;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

// One text replaced in one file of the content, or, with an empty `from`, text added to a scene
// file's list of top objects.
struct Edit {
    const char* file;
    std::string from;
    std::string to;
};

struct CheckCase {
    const char* name;
    std::vector<Edit> edits;
    std::vector<std::string> expected; // parts of one error line; empty: the content is good
};
void PrintTo(const CheckCase& c, std::ostream* os) {
    *os << c.name;
}

class DrivingSceneCheck : public ::testing::TestWithParam<CheckCase> {
public:
    DrivingSceneCheck() {
        app::registerClasses();
        dir_ = fs::path(::testing::TempDir()) /
               ("routeline-driving-check-" + std::to_string(::getpid()) + "-" + std::string(GetParam().name));
        fs::remove_all(dir_);
        fs::copy(ROUTELINE_CONTENT_DIR, dir_, fs::copy_options::recursive);
    }
    ~DrivingSceneCheck() override { fs::remove_all(dir_); }

    void apply(const Edit& e) {
        const fs::path file = dir_ / e.file;
        std::stringstream text;
        text << std::ifstream(file).rdbuf();
        std::string s = text.str();
        const std::string from = e.from.empty() ? "\"objects\": [" : e.from;
        const auto at = s.find(from);
        ASSERT_NE(at, std::string::npos) << e.file << " has no " << from;
        s.replace(at, from.size(), e.from.empty() ? from + e.to + "," : e.to);
        std::ofstream(file) << s;
    }

    fs::path dir_;
};

TEST_P(DrivingSceneCheck, FindsTheMistakeWithItsFileAndObject) {
    for (const Edit& e : GetParam().edits) {
        apply(e);
    }
    const std::vector<std::string> errors = app::checkDrivingScene(dir_);
    if (GetParam().expected.empty()) {
        EXPECT_THAT(errors, IsEmpty());
        return;
    }
    ::testing::Matcher<std::string> line = StartsWith(GetParam().expected[0]);
    for (std::size_t i = 1; i < GetParam().expected.size(); ++i) {
        line = AllOf(line, HasSubstr(GetParam().expected[i]));
    }
    EXPECT_THAT(errors, Contains(line));
}

const char* kPark = R"("transform": {"position": [1.75, 0, 6]})";
const char* kSkip = R"("canskip_obj": "/Canvas/SkipBoardingBtn")";
// A kiosk by the road, whatever level is on, just ahead of the parking place and of the longest bus
// (12.8 m) parked there: square on, it only
// touches the bus's nose; turned 45 degrees, its corner reaches into the bus.
std::string kiosk(int turn) {
    return R"({"name": "Kiosk", "transform": {"position": [1.75, 0, 13.4], "rotation": [0, )" +
           std::to_string(turn) +
           R"(, 0]}, "components": [{"class": "BoxCollider", "fields": {"size": [2, 3, 2]}}]})";
}

const CheckCase kCases[] = {
    {"TheShippedContentIsGood", {}, {}},
    {"AParkingPlaceInsideABuildingOfOneLevel",
     {{"scenes/GameScene.json", kPark, R"("transform": {"position": [8, 0, 20]})"}},
     {"scenes/GameScene.json: /SpawnPoints/ParkPos: the bus Gameplay.park_pos puts at (8, 0, 20)",
      "of '/Levels/Free/Level01/", "in free-mode level 1"}},
    {"AStartInsideABuilding",
     {{"scenes/GameScene.json", R"({"name": "Start4", "transform": {"position": [6, 0, 1550]}})",
       R"({"name": "Start4", "transform": {"position": [13, 0, 1578]}})"}},
     {"scenes/GameScene.json: /SpawnPoints/Start4: the bus Gameplay._start_pos[3] puts at (13, 0, 1578)",
      "of '/Levels/Career/Level01/", "in career level 1"}},
    {"AKioskSquareOnOnlyTouchesTheBus", {{"scenes/GameScene.json", "", kiosk(0)}}, {}},
    {"AKioskTurnedReachesIntoTheBus",
     {{"scenes/GameScene.json", "", kiosk(45)}},
     {"scenes/GameScene.json: /SpawnPoints/ParkPos: the bus Gameplay.park_pos puts at (1.75, 0, 6)",
      "BoxCollider of '/Kiosk'; move"}},
    {"ATriggerIsNoObstacle",
     {{"scenes/GameScene.json", "",
       R"({"name": "Gate", "transform": {"position": [1.75, 0, 6]}, "components": [{"class": "BoxCollider", "fields": {"isTrigger": true, "size": [4, 4, 4]}}]})"}},
     {}},
    {"AnObjectThatIsOffIsNoObstacle",
     {{"scenes/GameScene.json", "",
       R"({"name": "Wall", "active": false, "transform": {"position": [1.75, 0, 6]}, "components": [{"class": "BoxCollider"}]})"}},
     {}},
    {"TheSkipButtonUnderTheDrivingControls",
     {{"levels/career/01.json", kSkip, R"("canskip_obj": "/Canvas/GameplayPanel/PauseBtn")"}},
     {"scenes/GameScene.json: /Levels/Career/Level01/Route/Point2/Boarding: Sitting_Script.canskip_obj: "
      "'/Canvas/GameplayPanel/PauseBtn' is under '/Canvas/GameplayPanel'",
      "the stop hides while the passengers board"}},
    {"TheSkipButtonOnThePausePanel",
     {{"levels/career/01.json", kSkip, R"("canskip_obj": "/Canvas/PausePanel")"}},
     {"scenes/GameScene.json: /Levels/Career/Level01/Route/Point2/Boarding: Sitting_Script.canskip_obj: "
      "'/Canvas/PausePanel' is under '/Canvas/PausePanel' (Gameplay.pausePanel)",
      "is hidden while the bus is driven"}},
};
INSTANTIATE_TEST_SUITE_P(CheckContent, DrivingSceneCheck, ::testing::ValuesIn(kCases),
                         [](const auto& p) { return std::string(p.param.name); });

} // namespace
