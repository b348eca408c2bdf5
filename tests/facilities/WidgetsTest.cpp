/*
 * Checks the value rules of sliders, filled images and rich text, mostly with tables of named
 * cases. The table suites run one body per row, and the widget ones build their widget anew each
 * time. The SliderEvents tests share a listener that records each notification, so a test can see
 * both where the value went and whether the move was announced. Text is tested twice, once through
 * the function that strips markup and once through the component that must keep its text as
 * written.
 */
#include "FacilityTest.h"
#include "rl/ui/Image.h"
#include "rl/ui/Slider.h"
#include "rl/ui/Text.h"

#include <cmath>
#include <limits>

using namespace factest;

namespace {

// NaN equals nothing, itself included, so the tests only pass it in and compare the results with
// ordinary numbers.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

struct ClampCase {
    const char* name;
    float minValue, maxValue;
    bool whole;
    float input;
    float expected;
};

class SliderClamp : public FacilityTest, public ::testing::WithParamInterface<ClampCase> {};

TEST_P(SliderClamp, ValueStaysInTheRange) {
    const ClampCase& c = GetParam();
    auto* slider = make<rl::ui::Slider>("Sound");
    // The range and the rounding are in place before the input arrives, because changing the range
    // later can move the value too.
    slider->setMaxValue(c.maxValue);
    slider->setMinValue(c.minValue);
    slider->setWholeNumbers(c.whole);
    slider->setValue(c.input);
    EXPECT_FLOAT_EQ(slider->value(), c.expected);
}

// The expected values follow from clamping and rounding: 2.5 becomes 2 and not 3, since halves go
// to the even neighbour, and 12.7 ends at the maximum of 10. With a minimum of 5 and a maximum of
// 1, an input of 9 gives 5.
const ClampCase kClampCases[] = {
    {"InsideStays", 0, 1, false, 0.25f, 0.25f},
    {"AboveTakesTheMaximum", 0, 1, false, 1.5f, 1.0f},
    {"BelowTakesTheMinimum", 0, 1, false, -3.0f, 0.0f},
    {"WholeNumbersRound", 0, 10, true, 3.6f, 4.0f},
    {"WholeNumbersRoundHalvesToEven", 0, 10, true, 2.5f, 2.0f},
    {"WholeNumbersClampFirst", 0, 10, true, 12.7f, 10.0f},
    {"RangeTheWrongWayRoundStillHolds", 5, 1, false, 9.0f, 5.0f},
    {"InfinityTakesTheMaximum", 0, 1, false, std::numeric_limits<float>::infinity(), 1.0f},
};
// The case name becomes part of the test's name, so GoogleTest needs it to be unique in the table
// and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Slider, SliderClamp, ::testing::ValuesIn(kClampCases),
                         [](const auto& p) { return std::string(p.param.name); });

class SliderEvents : public FacilityTest {
protected:
    void SetUp() override {
        slider = make<rl::ui::Slider>("Sound");
        // The lambda holds this and writes to the list of the running test. GoogleTest builds a
        // new fixture for each test, so the list starts empty.
        slider->onValueChanged.addListener([this](float v) { seen.push_back(v); });
    }
    rl::ui::Slider* slider = nullptr;
    std::vector<float> seen;
};

TEST_F(SliderEvents, FireOncePerActualChange) {
    slider->setValue(0.5f);
    slider->setValue(0.5f); // no change
    slider->setValue(7.0f); // clamps to 1: a change
    slider->setValue(2.0f); // clamps to 1 again: no change
    EXPECT_EQ(seen, (std::vector<float>{0.5f, 1.0f}));
}

TEST_F(SliderEvents, WithoutNotifyMovesSilently) {
    slider->setValueWithoutNotify(0.75f);
    EXPECT_FLOAT_EQ(slider->value(), 0.75f);
    EXPECT_TRUE(seen.empty());
    // The silent move has already stored 0.75, so an ordinary set to the same number is no change
    // and stays silent as well.
    slider->setValue(0.75f);
    EXPECT_TRUE(seen.empty());
}

TEST_F(SliderEvents, NarrowingTheRangeMovesTheValueAndTellsSo) {
    slider->setValue(0.8f);
    // Lowering the maximum pulls 0.8 down to 0.5 and notifies. The old 0.8 is not remembered, so
    // widening the range afterwards does not bring it back.
    slider->setMaxValue(0.5f);
    slider->setMaxValue(0.6f); // the value stays at 0.5
    EXPECT_EQ(seen, (std::vector<float>{0.8f, 0.5f}));
}

TEST_F(SliderEvents, PlayerDragsOnlyAnInteractableSlider) {
    EXPECT_TRUE(slider->drag(0.3f));
    slider->interactable = false;
    EXPECT_FALSE(slider->drag(0.9f));
    // Made interactable again, so that the next refusal can come only from the inactive object.
    slider->interactable = true;
    slider->gameObject()->SetActive(false);
    EXPECT_FALSE(slider->drag(0.9f));
    EXPECT_EQ(seen, (std::vector<float>{0.3f}));
}

TEST_F(SliderEvents, NotANumberIsRefused) {
    slider->setValue(0.4f);
    slider->setValue(kNaN);
    EXPECT_FLOAT_EQ(slider->value(), 0.4f);
    // The single entry is the 0.4 set first; the refused NaN adds a log line but no notification.
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_EQ(log.count("a slider's value must be a number"), 1u);
}

TEST_F(SliderEvents, PersistentCallsReceiveTheValue) {
    rl::registerClass<Counter>("Counter");
    auto* target = make<Counter>("Settings");
    // The receiver is given as data: an object, a class name and a method name. Keep the class
    // name equal to the one registered above. The last field is empty, so the 0.25 that arrives
    // comes from the slider.
    slider->onValueChanged.calls.push_back({target->gameObject(), "Counter", "Take", {}});
    slider->setValue(0.25f);
    EXPECT_FLOAT_EQ(target->last, 0.25f);
}

struct FillCase {
    const char* name;
    float input;
    float expected;
};

class ImageFill : public FacilityTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(ImageFill, AmountStaysInZeroToOne) {
    auto* image = make<rl::ui::Image>("LoadingImg");
    image->setFillAmount(GetParam().input);
    EXPECT_FLOAT_EQ(image->fillAmount(), GetParam().expected);
}

// NaN must read back as 0 here, whereas the slider refuses it and keeps its former value.
const FillCase kFillCases[] = {
    {"Inside", 0.25f, 0.25f}, {"Zero", 0.0f, 0.0f},  {"One", 1.0f, 1.0f},
    {"Below", -0.5f, 0.0f},   {"Above", 2.0f, 1.0f}, {"NotANumber", kNaN, 0.0f},
};
INSTANTIATE_TEST_SUITE_P(Image, ImageFill, ::testing::ValuesIn(kFillCases),
                         [](const auto& p) { return std::string(p.param.name); });

struct MarkupCase {
    const char* name;
    const char* text;
    const char* shown;
};

class TextMarkup : public ::testing::TestWithParam<MarkupCase> {};

TEST_P(TextMarkup, DisplayDropsOnlyRichTextTags) {
    EXPECT_EQ(rl::ui::stripMarkup(GetParam().text), GetParam().shown);
}

// Tags are judged one by one and not in pairs: in the row with a value on the bold tag the opening
// stays, yet its closing tag is dropped. An unknown name, a missing closing bracket or a space
// after the opening bracket leaves the text as it is.
const MarkupCase kMarkupCases[] = {
    {"NamedColour", "<color=yellow>Stop</color> here", "Stop here"},
    {"HexColour", "<color=#ff0000ff>Red</color>", "Red"},
    {"Nested", "<b><i>Go</i></b> <size=40>now</size>", "Go now"},
    {"PlainAngleBracketsStay", "a < b > c", "a < b > c"},
    {"UnknownTagStays", "<blink>x</blink>", "<blink>x</blink>"},
    {"UnclosedTagStays", "<color=red no end", "<color=red no end"},
    {"HeartStays", "I <3 buses", "I <3 buses"},
    {"BoldTakesNoValue", "<b=1>x</b>", "<b=1>x"},
    {"Empty", "", ""},
};
INSTANTIATE_TEST_SUITE_P(Text, TextMarkup, ::testing::ValuesIn(kMarkupCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(FacilityTest, TextKeepsItsMarkupVerbatim) {
    auto* label = make<rl::ui::Text>("texttype");
    label->text = "<color=yellow>Well done!</color>";
    EXPECT_EQ(label->text, "<color=yellow>Well done!</color>");
    EXPECT_EQ(label->displayText(), "Well done!");
}

} // namespace
