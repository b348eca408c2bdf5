/*
 * Exercises the pointer calls directly on objects, without a screen position or layout. A press
 * remembers its object, a release tells that object and counts as a click when it comes on the
 * same one, and tap does both and reports how far it got. The fixture for the locked button writes
 * events from the trigger and the button into one journal, so its tests compare the order across
 * both as well as which events came.
 */
#include "rl/ui/Pointer.h"

#include "FacilityTest.h"
#include "rl/ui/Button.h"
#include "rl/ui/Image.h"
#include "rl/ui/PointerTrigger.h"

#include <functional>

using namespace factest;

namespace {

struct TapCase {
    const char* name;
    std::function<void(rl::ui::Button&)> arrange;
    // True when the tap gets to the object at all; a reached button may still decline to click.
    bool reached;
    bool clicked;
};

class ButtonTap : public FacilityTest, public ::testing::WithParamInterface<TapCase> {};

// A button "Next" under a panel, with an icon below it; the tap goes to the button.
TEST_P(ButtonTap, ClicksOnlyWhenItCan) {
    auto* panel = world.createObject("CompletePanel");
    auto* button = make<rl::ui::Button>("Next", panel);
    int clicks = 0;
    button->onClick.addListener([&] { ++clicks; });
    GetParam().arrange(*button);
    const auto result = rl::ui::tap(*button->gameObject());
    EXPECT_EQ(result.reached, GetParam().reached);
    EXPECT_EQ(result.clicked, GetParam().clicked);
    EXPECT_EQ(clicks, GetParam().clicked ? 1 : 0);
}

// An inactive object or parent makes the tap miss altogether. Switching off the button alone, by
// interactable or by its component, leaves the object reachable and stops just the click.
const TapCase kTapCases[] = {
    {"Interactable", [](rl::ui::Button&) {}, true, true},
    {"NotInteractable", [](rl::ui::Button& b) { b.interactable = false; }, true, false},
    {"InactiveObject", [](rl::ui::Button& b) { b.gameObject()->SetActive(false); }, false, false},
    {"InactiveParent", [](rl::ui::Button& b) { b.gameObject()->parent()->SetActive(false); }, false, false},
    {"DisabledButton", [](rl::ui::Button& b) { b.setEnabled(false); }, true, false},
};
INSTANTIATE_TEST_SUITE_P(Pointer, ButtonTap, ::testing::ValuesIn(kTapCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(FacilityTest, TapOnAButtonsPictureClicksTheButton) {
    auto* button = make<rl::ui::Button>("Play");
    auto* icon = make<rl::ui::Image>("Icon", button->gameObject());
    int clicks = 0;
    button->onClick.addListener([&] { ++clicks; });
    // The picture has no control of its own, so the tap goes up to its parent's button.
    EXPECT_TRUE(rl::ui::tap(*icon->gameObject()).clicked);
    EXPECT_EQ(clicks, 1);
}

TEST_F(FacilityTest, ButtonRunsItsSceneCalls) {
    rl::registerClass<Counter>("Counter");
    auto* target = make<Counter>("Menu");
    auto* button = make<rl::ui::Button>("Rate");
    // The call finds Counter and Hit by name, which is why the class is registered first.
    button->onClick.calls.push_back({target->gameObject(), "Counter", "Hit", {}});
    rl::ui::tap(*button->gameObject());
    EXPECT_EQ(target->hits, 1);
}

// A locked level button: not interactable, with a pointer trigger the level panel adds at run time.
class LockedButton : public FacilityTest {
protected:
    void SetUp() override {
        button = make<rl::ui::Button>("Level3");
        button->interactable = false;
        button->onClick.addListener([this] { journal.push_back("click"); });
    }
    // The journal's listeners are added first, so one that a test adds afterwards runs behind the
    // journal entry.
    rl::ui::PointerTrigger* addTrigger() {
        auto* t = button->gameObject()->AddComponent<rl::ui::PointerTrigger>();
        t->pointerDown.addListener([this] { journal.push_back("down"); });
        t->pointerUp.addListener([this] { journal.push_back("up"); });
        t->pointerClick.addListener([this] { journal.push_back("trigger-click"); });
        return t;
    }
    rl::GameObject& go() { return *button->gameObject(); }

    rl::ui::Button* button = nullptr;
    std::vector<std::string> journal;
};

TEST_F(LockedButton, PressAloneFiresPointerDownOnly) {
    addTrigger();
    rl::ui::pointerDown(go());
    EXPECT_EQ(journal, (std::vector<std::string>{"down"}));
}

TEST_F(LockedButton, TapFiresTheTriggerButNeverTheLockedButton) {
    addTrigger();
    const auto result = rl::ui::tap(go());
    EXPECT_FALSE(result.clicked);
    EXPECT_EQ(journal, (std::vector<std::string>{"down", "up", "trigger-click"}));
}

TEST_F(LockedButton, ReleasingElsewhereIsNoClick) {
    addTrigger();
    auto* other = make<rl::ui::Button>("Level4");
    rl::ui::pointerDown(go());
    // The up goes to the button that was pressed, though the release is over another; Level4 has
    // no trigger that could have written it.
    rl::ui::pointerUp(*other->gameObject());
    EXPECT_EQ(journal, (std::vector<std::string>{"down", "up"}));
}

TEST_F(LockedButton, TriggerAddedAndRemovedAtRunTime) {
    rl::ui::tap(go());
    EXPECT_TRUE(journal.empty());

    auto* trigger = addTrigger();
    world.frame();
    rl::ui::tap(go());
    EXPECT_EQ(journal.size(), 3u);

    // The frame after destroy() lets the removal take effect, and the journal is cleared so that
    // the next tap is judged alone.
    world.destroy(trigger);
    world.frame();
    journal.clear();
    rl::ui::tap(go());
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(go().GetComponent<rl::ui::PointerTrigger>(), nullptr);
}

TEST_F(LockedButton, DisabledTriggerStaysQuiet) {
    addTrigger()->setEnabled(false);
    rl::ui::tap(go());
    EXPECT_TRUE(journal.empty());
}

TEST_F(LockedButton, OnceOpenTheTriggerFiresBeforeTheClick) {
    addTrigger();
    button->interactable = true;
    EXPECT_TRUE(rl::ui::tap(go()).clicked);
    EXPECT_EQ(journal, (std::vector<std::string>{"down", "up", "trigger-click", "click"}));
}

TEST_F(LockedButton, PressThatHidesTheButtonEndsTheTap) {
    // This listener runs after the one that writes "down". Hiding the button there ends the tap,
    // so no up or click follows even though the button is interactable.
    addTrigger()->pointerDown.addListener([this] { go().SetActive(false); });
    button->interactable = true;
    EXPECT_FALSE(rl::ui::tap(go()).clicked);
    EXPECT_EQ(journal, (std::vector<std::string>{"down"}));
}

TEST_F(LockedButton, EachWorldHasItsOwnPointer) {
    addTrigger();
    rl::World other;
    auto* elsewhere = other.createObject("Level3")->AddComponent<rl::ui::PointerTrigger>();
    int otherUps = 0;
    elsewhere->pointerUp.addListener([&] { ++otherUps; });
    rl::ui::pointerDown(go());
    rl::ui::pointerUp(*elsewhere->gameObject()); // nothing was pressed in that world
    EXPECT_EQ(otherUps, 0);
    // The release in the other world leaves this press open, so no "up" is written here either.
    EXPECT_EQ(journal, (std::vector<std::string>{"down"}));
}

} // namespace
