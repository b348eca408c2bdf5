/*
 * Checks the descriptions through which scene data reaches engine classes: a class is looked up by
 * name in the registry, then its fields and operations by theirs. A table of class and field pairs
 * covers the declared kinds, and single tests follow a description through to a live object,
 * setting a field by address and calling an operation. Each test calls registerEngineClasses
 * first, so none depends on another having run. The registry is shared by the whole process, so
 * registering again must leave the lookups working.
 */
#include "rl/EngineClasses.h"

#include "FacilityTest.h"
#include "rl/audio/AudioSource.h"
#include "rl/audio/Synth.h"
#include "rl/render/LineRenderer.h"
#include "rl/render/Material.h"

using namespace factest;

namespace {

struct FieldCase {
    const char* className;
    const char* field;
    rl::FieldKind kind;
};

class EngineClassFields : public ::testing::TestWithParam<FieldCase> {
protected:
    // Runs before each row of the table, so within one process the same classes are registered
    // many times over.
    void SetUp() override { rl::registerEngineClasses(); }
};

TEST_P(EngineClassFields, DeclaredForSceneData) {
    const rl::ClassInfo* info = rl::ClassRegistry::instance().find(GetParam().className);
    // The lookup gives null for a name that isn't registered; the test must end here, before the
    // pointer is used. The same goes for the field below.
    ASSERT_NE(info, nullptr) << GetParam().className;
    // Being found by name is not enough: the description must also have its create member set.
    ASSERT_TRUE(info->create);
    const rl::FieldInfo* field = info->findField(GetParam().field);
    ASSERT_NE(field, nullptr) << GetParam().className << "." << GetParam().field;
    EXPECT_EQ(field->kind, GetParam().kind) << rl::toString(field->kind);
}

// One row for each field to check. A pair of class and field may stand here only once, since the
// test's name is made from it.
const FieldCase kFieldCases[] = {
    {"Button", "interactable", rl::FieldKind::Bool},
    {"Button", "onClick", rl::FieldKind::Event},
    {"Image", "sprite", rl::FieldKind::String},
    {"Image", "fillAmount", rl::FieldKind::Float},
    {"Image", "color", rl::FieldKind::Color},
    {"Text", "text", rl::FieldKind::String},
    {"Slider", "value", rl::FieldKind::Float},
    {"Slider", "wholeNumbers", rl::FieldKind::Bool},
    {"Slider", "onValueChanged", rl::FieldKind::FloatEvent},
    {"Canvas", "renderMode", rl::FieldKind::Enum},
    {"Canvas", "worldCamera", rl::FieldKind::Component},
    {"PointerTrigger", "pointerDown", rl::FieldKind::Event},
    {"PointerTrigger", "pointerClick", rl::FieldKind::Event},
    {"AudioSource", "clip", rl::FieldKind::Asset},
    {"AudioSource", "loop", rl::FieldKind::Bool},
    {"Animator", "controller", rl::FieldKind::String},
    {"ActivationAnimation", "length", rl::FieldKind::Float},
    {"Camera", "farClipPlane", rl::FieldKind::Float},
    {"Bloom", "intensity", rl::FieldKind::Float},
    {"Light", "type", rl::FieldKind::Enum},
    {"Light", "color", rl::FieldKind::Color},
    {"LineRenderer", "positions", rl::FieldKind::Vec3List},
    {"LineRenderer", "material", rl::FieldKind::Asset},
};
// Names a test after its row, such as Button_interactable.
INSTANTIATE_TEST_SUITE_P(Registration, EngineClassFields, ::testing::ValuesIn(kFieldCases),
                         [](const auto& p) { return std::string(p.param.className) + "_" + p.param.field; });

TEST(EngineClasses, EnumFieldsNameTheirMembers) {
    rl::registerEngineClasses();
    const auto* field = rl::ClassRegistry::instance().find("Canvas")->findField("renderMode");
    // Ends the test on a wrong count, as members 0 and 2 are read next. Their order is part of
    // what is checked.
    ASSERT_EQ(field->enumMembers.size(), 3u);
    EXPECT_EQ(field->enumMembers[0].first, "ScreenSpaceOverlay");
    EXPECT_EQ(field->enumMembers[2].first, "WorldSpace");
}

TEST_F(FacilityTest, AssetFieldTakesOnlyItsOwnClass) {
    rl::registerEngineClasses();
    auto* source = make<rl::AudioSource>("Music");
    const auto* info = rl::ClassRegistry::instance().find("AudioSource");
    const auto* field = info->findField("clip");
    EXPECT_EQ(field->assetClass, "AudioClip");
    // An untyped pointer to the clip field of this very source; what setAsset writes through it
    // shows up in source->clip.
    void* address = field->address(*source);
    const auto clip = rl::synth::tone("music", 220.0f, 0.1f);
    EXPECT_TRUE(field->setAsset(address, clip));
    EXPECT_EQ(source->clip, clip);
    // A material is not an AudioClip, so the call must return false and leave the earlier clip in
    // place.
    EXPECT_FALSE(field->setAsset(address, std::make_shared<rl::Material>()));
    EXPECT_EQ(source->clip, clip);
    EXPECT_TRUE(field->setAsset(address, nullptr)); // "no clip"
    EXPECT_EQ(source->clip, nullptr);
}

TEST_F(FacilityTest, EngineOperationsCanBeCalledBySceneData) {
    rl::registerEngineClasses();
    auto* source = make<rl::AudioSource>("Music");
    // With playOnAwake off, the only thing that can start the source is the operation called
    // below.
    source->playOnAwake = false;
    source->clip = rl::synth::tone("music", 220.0f, 1.0f);
    ASSERT_NE(source->classInfo(), nullptr);
    const auto* play = source->classInfo()->findOperation("Play");
    ASSERT_NE(play, nullptr);
    // Play takes no arguments, so the list is empty; the object to act on is handed over apart
    // from it.
    play->call(*source, {});
    EXPECT_TRUE(source->isPlaying());
}

} // namespace
