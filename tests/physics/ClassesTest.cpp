// The physics and vehicle components as scene data names and fills them.
#include "backends/physics/BusCamera.h"
#include "backends/physics/BusVehicle.h"
#include "backends/physics/VehicleClasses.h"
#include "rl/Reflection.h"
#include "rl/physics/BoxCollider.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

// Looks classes up in the registry by the names scene data uses, and checks that they can be built
// and that their fields are there. One table-driven test compares field names and tries the create
// function; a second reads the enum tables and writes an enum through the reflected field into a
// new camera. Both tests register first, so either can run alone, and registration has to stand
// being repeated in one process.
std::vector<std::string> fieldNames(const rl::ClassInfo& info) {
    std::vector<std::string> out;
    for (const auto& f : info.fields) {
        out.push_back(f.name);
    }
    return out;
}

struct ClassCase {
    const char* name;
    std::vector<std::string> fields;
};

class SceneDataClasses : public ::testing::TestWithParam<ClassCase> {};

TEST_P(SceneDataClasses, AreRegisteredWithTheirFields) {
    backends::registerVehicleClasses();
    const rl::ClassInfo* info = rl::ClassRegistry::instance().find(GetParam().name);
    ASSERT_NE(info, nullptr);
    // Only the listed fields must be present, in whatever order; a class may gain fields without
    // breaking this, but dropping or renaming a listed one fails.
    EXPECT_THAT(fieldNames(*info), ::testing::IsSupersetOf(GetParam().fields));
    ASSERT_TRUE(info->create);
    EXPECT_NE(info->create(), nullptr);
    EXPECT_TRUE(info->clone);
}

// Each name is both the registry key and the test's suffix, so it has to be unique and made of
// characters gtest accepts in a test name.
INSTANTIATE_TEST_SUITE_P(
    Physics, SceneDataClasses,
    ::testing::Values(
        ClassCase{"Rigidbody", {"mass", "drag", "angularDrag", "isKinematic", "useGravity", "centerOfMass"}},
        ClassCase{"BoxCollider", {"isTrigger", "center", "size"}},
        ClassCase{"SphereCollider", {"isTrigger", "center", "radius"}},
        ClassCase{"CapsuleCollider", {"isTrigger", "center", "radius", "height", "direction"}},
        ClassCase{"BusVehicle", {"engineRunning", "fuelConsumptionRate", "audioType", "model", "wheels"}},
        ClassCase{"VehicleCamera", {"cameraMode", "target", "distance", "height"}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(SceneDataEnums, NameTheAudioTypeAndCameraModes) {
    backends::registerVehicleClasses();
    const rl::FieldInfo* audio = rl::ClassRegistry::instance().find("BusVehicle")->findField("audioType");
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->kind, rl::FieldKind::Enum);
    EXPECT_THAT(audio->enumMembers, ::testing::Contains(std::pair<std::string, int>{"off", 2}));
    const rl::FieldInfo* mode = rl::ClassRegistry::instance().find("VehicleCamera")->findField("cameraMode");
    ASSERT_NE(mode, nullptr);
    EXPECT_THAT(mode->enumMembers, ::testing::Contains(std::pair<std::string, int>{"TPS", 0}));
    EXPECT_THAT(mode->enumMembers, ::testing::Contains(std::pair<std::string, int>{"WHEEL", 2}));
    // The field writes the member of the camera the scene made.
    auto camera = rl::ClassRegistry::instance().find("VehicleCamera")->create();
    // Writes 2, the number listed for WHEEL above, through the field's address in this object;
    // reading it back through the typed member proves that the address is right.
    mode->setEnum(mode->address(*camera), 2);
    EXPECT_EQ(dynamic_cast<game::VehicleCamera&>(*camera).cameraMode, game::CameraMode::WHEEL);
}

} // namespace
