/*
 * Checks the screen-space UI from the scale of a canvas to the control that a press or key ends up
 * at. The fixture builds a canvas in a world, places widgets on it in canvas units and reads their
 * rectangles back in screen pixels, with y growing upwards. Pointer and key tests write into the
 * world's input state and then run a frame, so changes that must be told apart need a frame
 * between them. Tests that set no screen size count on 1280x720, which puts the middle at (640,
 * 360).
 */
#include "rl/ui/Layout.h"

#include "FacilityTest.h"
#include "rl/ui/BackKey.h"
#include "rl/ui/Button.h"
#include "rl/ui/Canvas.h"
#include "rl/ui/CanvasScaler.h"
#include "rl/ui/Focus.h"
#include "rl/ui/Image.h"
#include "rl/ui/Pointer.h"
#include "rl/ui/RectTransform.h"
#include "rl/ui/Slider.h"

using namespace factest;
using rl::Vec2;
using rl::ui::Rect;

namespace {

// Throws with the object's name when the component is missing, so a badly arranged case fails with
// a message instead of dereferencing null.
template <class T> T& comp(const rl::GameObject& o) {
    T* c = o.GetComponent<T>();
    if (!c) {
        throw std::runtime_error(o.name() + " lacks the component");
    }
    return *c;
}

// A canvas scaled from 1280x720 with widgets placed on it by their rectangles.
class UiTest : public FacilityTest {
public:
    void SetUp() override { canvas = addCanvas("Canvas", 0); }

    // Expand takes the smaller of the width and height ratios, so the whole reference area stays
    // on the screen. A canvas with a higher order gets the pointer before a lower one.
    rl::ui::Canvas* addCanvas(const std::string& name, int order) {
        auto* c = make<rl::ui::Canvas>(name);
        c->sortingOrder = order;
        auto* s = c->gameObject()->AddComponent<rl::ui::CanvasScaler>();
        s->screenMatchMode = rl::ui::CanvasScaler::ScreenMatchMode::Expand;
        return c;
    }
    void screen(int w, int h) {
        facilities().screen.width = w;
        facilities().screen.height = h;
    }
    // A null parent stands for the fixture's canvas. Size and position are in canvas units, and
    // size is added to the span between the anchors: with equal anchors it is the size itself,
    // while anchors 0 and 1 with a width of -40 give the parent's width less 40.
    rl::GameObject* widget(const std::string& name, rl::GameObject* parent, Vec2 anchorMin, Vec2 anchorMax,
                           Vec2 pivot, Vec2 size, Vec2 pos) {
        auto* o = world.createObject(name, parent ? parent : canvas->gameObject());
        auto* rt = o->AddComponent<rl::ui::RectTransform>();
        rt->anchorMin = anchorMin;
        rt->anchorMax = anchorMax;
        rt->pivot = pivot;
        rt->sizeDelta = size;
        rt->anchoredPosition = pos;
        return o;
    }
    // Both anchors are the same point, so size is the button's real size and pos the offset of its
    // centre from that point. The listener keeps the raw clicks pointer, so the counter has to
    // outlive any press on the button; null adds no listener.
    rl::ui::Button* button(const std::string& name, rl::GameObject* parent, Vec2 anchor, Vec2 size, Vec2 pos,
                           int* clicks) {
        auto* o = widget(name, parent, anchor, anchor, {0.5f, 0.5f}, size, pos);
        auto* b = o->AddComponent<rl::ui::Button>();
        o->AddComponent<rl::ui::Image>();
        if (clicks) {
            b->onClick.addListener([clicks] { ++*clicks; });
        }
        return b;
    }
    Rect rectOf(const rl::GameObject* o) { return rl::ui::placementOf(*o).value().rect; }
    // A tap at a point as the front end makes it: the mouse moves there, goes down and comes up.
    void clickAt(Vec2 at) {
        // Press and release each get their own frame; with both set before one frame, the press
        // would be gone by the time the frame ran.
        auto& in = facilities().input;
        in.setMousePosition(at);
        in.setMouseButton(0, true);
        world.frame();
        in.setMouseButton(0, false);
        world.frame();
    }

    rl::ui::Canvas* canvas = nullptr;
};

void expectRect(const Rect& r, float x, float y, float w, float h) {
    EXPECT_NEAR(r.x, x, 0.01f);
    EXPECT_NEAR(r.y, y, 0.01f);
    EXPECT_NEAR(r.w, w, 0.01f);
    EXPECT_NEAR(r.h, h, 0.01f);
}

struct ScaleCase {
    const char* name;
    rl::ui::CanvasScaler::ScreenMatchMode mode;
    float match;
    int w, h;
    float scale;
};

class ScalerScale : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(ScalerScale, FollowsTheScreen) {
    rl::ui::CanvasScaler s;
    s.screenMatchMode = GetParam().mode;
    s.matchWidthOrHeight = GetParam().match;
    EXPECT_NEAR(s.scaleFor(GetParam().w, GetParam().h), GetParam().scale, 1e-4f);
}

using Mode = rl::ui::CanvasScaler::ScreenMatchMode;
const ScaleCase kScaleCases[] = {
    {"ReferenceSize", Mode::MatchWidthOrHeight, 0.0f, 1280, 720, 1.0f},
    {"FullHdByWidth", Mode::MatchWidthOrHeight, 0.0f, 1920, 1080, 1.5f},
    {"FourThreeByWidth", Mode::MatchWidthOrHeight, 0.0f, 1024, 768, 0.8f},
    {"FourThreeByHeight", Mode::MatchWidthOrHeight, 1.0f, 1024, 768, 768.0f / 720.0f},
    // Half way between width (0.8) and height (1.0667) on a logarithmic scale: their geometric mean.
    {"FourThreeBlended", Mode::MatchWidthOrHeight, 0.5f, 1024, 768, 0.92376f},
    {"TallExpand", Mode::Expand, 0.0f, 720, 1280, 0.5625f},
    {"TallShrink", Mode::Shrink, 0.0f, 720, 1280, 1280.0f / 720.0f},
    {"EmptyScreen", Mode::Expand, 0.0f, 0, 0, 1.0f},
};
INSTANTIATE_TEST_SUITE_P(Layout, ScalerScale, ::testing::ValuesIn(kScaleCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(LayoutScaler, NonsenseReferenceDrawsAtOneUnitAPixel) {
    rl::ui::CanvasScaler s;
    // A ratio against 0 would be infinite and one against -5 negative, so such a reference falls
    // back to exactly 1.
    s.referenceResolution = {0.0f, -5.0f};
    EXPECT_EQ(s.scaleFor(1280, 720), 1.0f);
    s.uiScaleMode = rl::ui::CanvasScaler::ScaleMode::ConstantPixelSize;
    s.scaleFactor = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(s.scaleFor(1280, 720), 1.0f);
}

// One layout at the three window shapes: a bar stretched along the top, a button pinned to the
// bottom-right corner, a centred panel with a child inside, and a widget without a rectangle that
// fills its parent.
struct ShapeCase {
    const char* name;
    int w, h;
    Rect bar, corner, panel, child;
};

// WithParamInterface adds the parameter without a second testing::Test base, which TestWithParam
// would bring in beside the one from UiTest.
class LayoutShapes : public UiTest, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(LayoutShapes, PlacesEveryWidget) {
    const ShapeCase& c = GetParam();
    screen(c.w, c.h);
    // At 1280x720 the width is 1280 - 40 = 1240, centred from x = 20. The pivot is on the top
    // edge, 10 below the top of the canvas at 710, so the bar begins at y = 630.
    auto* bar = widget("Bar", nullptr, {0, 1}, {1, 1}, {0.5f, 1}, {-40, 80}, {0, -10});
    auto* corner = widget("Pause", nullptr, {1, 0}, {1, 0}, {1, 0}, {120, 100}, {-20, 20});
    auto* panel = widget("Panel", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {600, 400}, {0, 0});
    // Anchored to the panel's bottom edge, not the canvas's: x = 640 - 100 = 540 and y = 160 + 30
    // = 190 at 1280x720.
    auto* child = widget("Ok", panel, {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {200, 60}, {0, 30});
    auto* filler = world.createObject("Backdrop", panel);
    const float s = std::min(static_cast<float>(c.w) / 1280.0f, static_cast<float>(c.h) / 720.0f);
    expectRect(rectOf(bar), c.bar.x, c.bar.y, c.bar.w, c.bar.h);
    expectRect(rectOf(corner), c.corner.x, c.corner.y, c.corner.w, c.corner.h);
    expectRect(rectOf(panel), c.panel.x, c.panel.y, c.panel.w, c.panel.h);
    expectRect(rectOf(child), c.child.x, c.child.y, c.child.w, c.child.h);
    expectRect(rectOf(filler), c.panel.x, c.panel.y, c.panel.w, c.panel.h);
    EXPECT_NEAR(rl::ui::placementOf(*child)->scale, s, 1e-5f);
}

const ShapeCase kShapes[] = {
    // 1280x720: one unit a pixel.
    {"Wide1280x720",
     1280,
     720,
     {20, 630, 1240, 80},
     {1140, 20, 120, 100},
     {340, 160, 600, 400},
     {540, 190, 200, 60}},
    // 1024x768: 0.8 pixels a unit (the width decides); the canvas is 1280x960 units.
    {"FourThree1024x768",
     1024,
     768,
     {16, 696, 992, 64},
     {912, 16, 96, 80},
     {272, 224, 480, 320},
     {432, 248, 160, 48}},
    // 720x1280: 0.5625 pixels a unit; the canvas is 1280 units wide and 2275.6 tall.
    {"Tall720x1280",
     720,
     1280,
     {11.25f, 1229.375f, 697.5f, 45},
     {641.25f, 11.25f, 67.5f, 56.25f},
     {191.25f, 527.5f, 337.5f, 225},
     {303.75f, 544.375f, 112.5f, 33.75f}},
};
INSTANTIATE_TEST_SUITE_P(Layout, LayoutShapes, ::testing::ValuesIn(kShapes),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(UiTest, ScaleGrowsAWidgetRoundItsPivotWithItsChildren) {
    auto* b = widget("Level1", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 100}, {0, 0});
    auto* icon = widget("Lock", b, {0, 0}, {0, 0}, {0, 0}, {20, 20}, {0, 0});
    // Centred at (640, 360), 100 units grow to 120, so the corner moves from 590 to 580 in x and
    // from 310 to 300 in y. The icon sits in that corner and grows from 20 to 24.
    b->transform().setLocalScale({1.2f, 1.2f, 1});
    expectRect(rectOf(b), 580, 300, 120, 120);
    expectRect(rectOf(icon), 580, 300, 24, 24);
}

TEST_F(UiTest, WorldSpaceAndSwitchedOffCanvasesAreNotLaidOut) {
    auto* b = widget("Sign", nullptr, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    canvas->renderMode = rl::ui::Canvas::RenderMode::WorldSpace;
    EXPECT_FALSE(rl::ui::placementOf(*b));
    EXPECT_TRUE(rl::ui::screenCanvases(world).empty());
    canvas->renderMode = rl::ui::Canvas::RenderMode::ScreenSpaceOverlay;
    canvas->setEnabled(false);
    EXPECT_FALSE(rl::ui::placementOf(*b));
}

TEST_F(UiTest, NumbersThatAreNotNumbersFillTheParent) {
    auto* b = widget("Broken", nullptr, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    // The finite values alone already fill the canvas, so the check is that one NaN neither
    // spreads into the rectangle nor drops the widget.
    comp<rl::ui::RectTransform>(*b).sizeDelta.x = std::numeric_limits<float>::quiet_NaN();
    expectRect(rectOf(b), 0, 0, 1280, 720);
}

// Taps at screen positions, as a front end feeds them through rl::Input.
TEST_F(UiTest, ClickAtAButtonReachesItAndBesideItNothing) {
    int play = 0;
    button("Play", nullptr, {0.5f, 0.5f}, {200, 80}, {0, 0}, &play);
    clickAt({640, 360});
    EXPECT_EQ(play, 1);
    // The button covers x 540 to 740 and y 320 to 400, so these two taps miss it by one pixel, to
    // the right and below.
    clickAt({640 + 101, 360});
    clickAt({640, 360 - 41});
    EXPECT_EQ(play, 1);
}

TEST_F(UiTest, ClickReachesTheButtonAtItsPlaceOnATallScreen) {
    screen(720, 1280);
    int pause = 0;
    // The anchor is the top-right corner, so the button goes with it: 60 * 0.5625 = 33.75 pixels
    // in puts the centre at (686.25, 1246.25).
    button("Pause", nullptr, {1, 1}, {100, 100}, {-60, -60}, &pause);
    // The button's centre: 60 units in from the top-right corner, at 0.5625 pixels a unit.
    clickAt({720 - 60 * 0.5625f, 1280 - 60 * 0.5625f});
    EXPECT_EQ(pause, 1);
    clickAt({1280 - 60, 720 - 60}); // where it would be at 1280x720: outside the tall screen
    EXPECT_EQ(pause, 1);
}

struct CoverCase {
    const char* name;
    std::function<void(UiTest&, rl::GameObject& button, rl::ui::Canvas& top)> arrange;
    int clicks;
};

class Covering : public UiTest, public ::testing::WithParamInterface<CoverCase> {};

// A button under a dialog's backdrop on a second canvas: what is drawn on top takes the tap.
TEST_P(Covering, OnlyTheTopmostVisibleControlIsReached) {
    int clicks = 0;
    auto* b = button("Store", nullptr, {0.5f, 0.5f}, {200, 80}, {0, 0}, &clicks);
    auto* top = addCanvas("Dialogs", 5);
    // Without a RectTransform the backdrop fills its canvas, so once active it lies over the
    // button wherever that is.
    auto* backdrop = world.createObject("Backdrop", top->gameObject());
    backdrop->AddComponent<rl::ui::Image>();
    backdrop->SetActive(false);
    GetParam().arrange(*this, *b->gameObject(), *top);
    clickAt({640, 360});
    EXPECT_EQ(clicks, GetParam().clicks);
}

// Relies on the backdrop being the first child of the canvas; the canvas must have at least one
// child for front() to be defined.
rl::GameObject& backdropOf(rl::ui::Canvas& top) {
    return *top.gameObject()->children().front();
}

const CoverCase kCoverCases[] = {
    {"Uncovered", [](UiTest&, rl::GameObject&, rl::ui::Canvas&) {}, 1},
    {"CoveredByABackdrop", [](UiTest&, rl::GameObject&, rl::ui::Canvas& t) { backdropOf(t).SetActive(true); },
     0},
    {"BackdropLetsThePointerThrough",
     [](UiTest&, rl::GameObject&, rl::ui::Canvas& t) {
         backdropOf(t).SetActive(true);
         comp<rl::ui::Image>(backdropOf(t)).raycastTarget = false;
     },
     1},
    {"BackdropOnALowerCanvas",
     [](UiTest&, rl::GameObject&, rl::ui::Canvas& t) {
         backdropOf(t).SetActive(true);
         t.sortingOrder = -1;
     },
     1},
    {"ButtonHidden", [](UiTest&, rl::GameObject& b, rl::ui::Canvas&) { b.SetActive(false); }, 0},
    {"ParentPanelHidden",
     [](UiTest& t, rl::GameObject& b, rl::ui::Canvas&) {
         auto* panel = t.widget("Panel", nullptr, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
         b.setParent(panel, false);
         panel->SetActive(false);
     },
     0},
    {"NotInteractable",
     [](UiTest&, rl::GameObject& b, rl::ui::Canvas&) { comp<rl::ui::Button>(b).interactable = false; }, 0},
    // A later sibling drawn over the button (a picture without a control) takes the tap and does nothing.
    {"CoveredByALaterSibling",
     [](UiTest& t, rl::GameObject& b, rl::ui::Canvas&) {
         // Created after the button under the same parent, so it is drawn later; its 400x100
         // covers the whole 200x80 button.
         auto* cover =
             t.widget("Banner", b.parent(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 100}, {0, 0});
         cover->AddComponent<rl::ui::Image>();
     },
     0},
    // The button's own label, drawn over it, passes the tap to the button.
    {"ItsOwnIconOnTop",
     [](UiTest& t, rl::GameObject& b, rl::ui::Canvas&) {
         // A child of the button right at the tapped point; the tap climbs from the picture to the
         // control that holds it.
         auto* icon = t.widget("Icon", &b, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {40, 40}, {0, 0});
         icon->AddComponent<rl::ui::Image>();
     },
     1},
};
INSTANTIATE_TEST_SUITE_P(Layout, Covering, ::testing::ValuesIn(kCoverCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(UiTest, PressedAndDraggedOffIsNoClick) {
    int clicks = 0;
    auto* b = button("Horn", nullptr, {0.5f, 0.5f}, {100, 100}, {0, 0}, &clicks);
    auto& in = facilities().input;
    in.setMousePosition({640, 360});
    in.setMouseButton(0, true);
    world.frame();
    EXPECT_TRUE(rl::ui::isPressed(*b->gameObject()));
    in.setMousePosition({900, 360});
    world.frame();
    // The press stays with the button it began on, and its position goes on following the pointer
    // outside the rectangle, which ends at x = 690.
    EXPECT_EQ(rl::ui::pressPosition(*b->gameObject())->x, 900);
    in.setMouseButton(0, false);
    world.frame();
    EXPECT_FALSE(rl::ui::isPressed(*b->gameObject()));
    EXPECT_EQ(clicks, 0);
}

TEST_F(UiTest, FingersPressControlsSideBySide) {
    int gas = 0, brake = 0;
    auto* g = button("Gas", nullptr, {1, 0}, {100, 160}, {-80, 100}, &gas);
    auto* b = button("Brake", nullptr, {1, 0}, {100, 160}, {-200, 100}, &brake);
    auto& in = facilities().input;
    // The centres are 1280 - 80 = 1200 and 1280 - 200 = 1080; the buttons are 100 wide, so each
    // finger has one to itself.
    in.beginTouch(0, {1200, 100});
    in.beginTouch(1, {1080, 100});
    world.frame();
    EXPECT_TRUE(rl::ui::isPressed(*g->gameObject()));
    EXPECT_TRUE(rl::ui::isPressed(*b->gameObject()));
    in.endTouch(1);
    world.frame();
    world.frame();
    EXPECT_TRUE(rl::ui::isPressed(*g->gameObject()));
    EXPECT_FALSE(rl::ui::isPressed(*b->gameObject()));
    EXPECT_EQ(brake, 1);
    EXPECT_EQ(gas, 0);
}

TEST_F(UiTest, SliderFollowsThePointerAlongItsLength) {
    auto* o = widget("Sound", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 40}, {0, 0});
    auto* s = o->AddComponent<rl::ui::Slider>();
    auto& in = facilities().input;
    // The slider runs from x = 440 to 840, so this is (540 - 440) / 400 = 0.25.
    in.setMousePosition({540, 360}); // a quarter of the way along
    in.setMouseButton(0, true);
    world.frame();
    EXPECT_NEAR(s->value(), 0.25f, 1e-5f);
    in.setMousePosition({2000, 360}); // beyond the end: the maximum
    world.frame();
    EXPECT_NEAR(s->value(), 1.0f, 1e-5f);
    in.setMouseButton(0, false);
    world.frame();
}

// The focus on a panel of three buttons in a row and a fourth below the middle one.
class FocusTest : public UiTest {
protected:
    void SetUp() override {
        // The base has to go first, because button() hangs its widgets on the canvas made there.
        UiTest::SetUp();
        left = button("Career", nullptr, {0.5f, 0.5f}, {200, 80}, {-300, 100}, &clicks[0])->gameObject();
        mid = button("Signs", nullptr, {0.5f, 0.5f}, {200, 80}, {0, 100}, &clicks[1])->gameObject();
        right = button("Free", nullptr, {0.5f, 0.5f}, {200, 80}, {300, 100}, &clicks[2])->gameObject();
        below = button("Back", nullptr, {0.5f, 0.5f}, {200, 80}, {0, -150}, &clicks[3])->gameObject();
    }
    rl::GameObject* focused() { return rl::ui::focusedControl(world); }
    // The frame after the release lets the next call with the same key count as a new press.
    void key(rl::KeyCode k) {
        facilities().input.setKey(k, true);
        world.frame();
        facilities().input.setKey(k, false);
        world.frame();
    }
    int clicks[4] = {0, 0, 0, 0};
    rl::GameObject *left = nullptr, *mid = nullptr, *right = nullptr, *below = nullptr;
};

TEST_F(FocusTest, TabGoesRoundThePanelInReadingOrder) {
    EXPECT_EQ(rl::ui::focusCandidates(world), (std::vector<rl::GameObject*>{left, mid, right, below}));
    key(rl::KeyCode::Tab); // shows the focus on the first control
    EXPECT_EQ(focused(), left);
    key(rl::KeyCode::Tab);
    key(rl::KeyCode::Tab);
    key(rl::KeyCode::Tab);
    EXPECT_EQ(focused(), below);
    key(rl::KeyCode::Tab);
    EXPECT_EQ(focused(), left);
    // Shift stays held while key() presses Tab, so the focus goes backwards and wraps from the
    // first control to the last.
    facilities().input.setKey(rl::KeyCode::LeftShift, true);
    key(rl::KeyCode::Tab);
    EXPECT_EQ(focused(), below);
}

TEST_F(FocusTest, ControllerCommandsMoveByDirectionAndPress) {
    auto& focus = facilities().focus;
    focus.push(rl::ui::NavCommand::Right); // shows it
    world.frame();
    EXPECT_EQ(focused(), left);
    // Each step starts where the last one ended. Right at the end of the row stays put; Down from
    // the right button goes to the one control below, and Up from there picks the middle one,
    // straight above at x = 640.
    const std::pair<rl::ui::NavCommand, rl::GameObject*> steps[] = {
        {rl::ui::NavCommand::Right, mid},   {rl::ui::NavCommand::Right, right},
        {rl::ui::NavCommand::Right, right}, {rl::ui::NavCommand::Down, below},
        {rl::ui::NavCommand::Up, mid},      {rl::ui::NavCommand::Left, left},
    };
    for (const auto& [command, expected] : steps) {
        focus.push(command);
        world.frame();
        EXPECT_EQ(focused(), expected);
    }
    focus.push(rl::ui::NavCommand::Submit);
    world.frame();
    EXPECT_EQ(clicks[0], 1);
    key(rl::KeyCode::Return);
    EXPECT_EQ(clicks[0], 2);
}

TEST_F(FocusTest, ArrowKeysLeaveTheFocusAloneWhileTheyDrive) {
    key(rl::KeyCode::Tab);
    facilities().focus.arrowKeys = false;
    key(rl::KeyCode::RightArrow);
    EXPECT_EQ(focused(), left);
    facilities().focus.arrowKeys = true;
    key(rl::KeyCode::RightArrow);
    EXPECT_EQ(focused(), mid);
}

TEST_F(FocusTest, ADialogOnTopTakesTheFocusAndThePointerHidesIt) {
    key(rl::KeyCode::Tab);
    auto* top = addCanvas("Consent", 10);
    auto* backdrop = world.createObject("Backdrop", top->gameObject());
    backdrop->AddComponent<rl::ui::Image>();
    int agree = 0;
    auto* ok = button("Agree", backdrop, {0.5f, 0.5f}, {200, 80}, {0, 0}, &agree)->gameObject();
    // The backdrop covers the four buttons of the lower canvas, which takes them out of the
    // candidates as well as out of the pointer's reach.
    EXPECT_EQ(rl::ui::focusCandidates(world), std::vector<rl::GameObject*>{ok});
    EXPECT_EQ(focused(), nullptr); // the covered control lost it
    key(rl::KeyCode::Tab);
    EXPECT_EQ(focused(), ok);
    // The point hits the backdrop and misses Agree, so use of the pointer is enough to hide the
    // focus.
    clickAt({10, 10});
    EXPECT_FALSE(facilities().focus.shown);
}

TEST_F(FocusTest, BackRunsTheTopmostBackKey) {
    // The calls below name their class and method by string, so the class has to be registered
    // before Escape runs them.
    rl::registerClass<Counter>("Counter");
    auto* menu = make<Counter>("Menu");
    auto* dialog = make<Counter>("DialogTarget");
    auto* panelKey = canvas->gameObject()->AddComponent<rl::ui::BackKey>();
    panelKey->onBack.calls.push_back({menu->gameObject(), "Counter", "Hit", {}});
    auto* top = addCanvas("Dialogs", 3);
    auto* dialogKey = top->gameObject()->AddComponent<rl::ui::BackKey>();
    dialogKey->onBack.calls.push_back({dialog->gameObject(), "Counter", "Hit", {}});
    key(rl::KeyCode::Escape);
    EXPECT_EQ(dialog->hits, 1);
    EXPECT_EQ(menu->hits, 0);
    top->gameObject()->SetActive(false);
    key(rl::KeyCode::Escape);
    EXPECT_EQ(menu->hits, 1);
}

TEST_F(FocusTest, SliderTakesLeftAndRightAsSteps) {
    // Placed at y = 360 + 300 = 660, above the row of buttons, so the first Tab lands on it.
    auto* o = widget("Sound", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 40}, {0, 300});
    auto* s = o->AddComponent<rl::ui::Slider>();
    s->setValue(0.5f);
    key(rl::KeyCode::Tab);
    EXPECT_EQ(focused(), o);
    // While a slider has the focus, Left and Right change its value by 0.1 instead of moving on:
    // 0.5, 0.6, 0.5, 0.4.
    key(rl::KeyCode::RightArrow);
    EXPECT_NEAR(s->value(), 0.6f, 1e-5f);
    key(rl::KeyCode::LeftArrow);
    key(rl::KeyCode::LeftArrow);
    EXPECT_NEAR(s->value(), 0.4f, 1e-5f);
}

} // namespace
