/*
 * Runs once per scene index: a host loads the scene, its roots are walked for controls on a screen
 * canvas, and that one list of pointers serves for the three shapes. Changing shape only
 * overwrites the screen size in the world's facilities, after which the placements are asked for
 * again. Controls are first checked singly for size, bounds and banners, then in pairs for
 * overlap, with filters dropping the pairs that may share space. Rectangles are in screen pixels
 * with y growing upwards, so the top banner takes the highest y values.
 */
#include "host/GameHost.h"
#include "rl/Facilities.h"
#include "rl/GameObject.h"
#include "rl/World.h"
#include "rl/scenedata/SceneLoader.h"
#include "rl/ui/Button.h"
#include "rl/ui/Canvas.h"
#include "rl/ui/Image.h"
#include "rl/ui/Layout.h"
#include "rl/ui/PointerTrigger.h"
#include "rl/ui/Slider.h"
#include "rl/ui/Text.h"

#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

// Every scene of the game's content laid out on a wide, a 4:3 and a tall phone-shaped screen: each
// control lies inside the screen and clear of the banners, and no two controls that are shown
// together overlap.
namespace {

struct Shape {
    const char* name;
    int w, h;
};
const Shape kShapes[] = {{"1280x720", 1280, 720}, {"1024x768", 1024, 768}, {"720x1280", 720, 1280}};

// Controls that share a place because only one of them is ever shown: the two faces of the driving
// screen's control toggle, and the touch controls of each control mode.
const std::vector<std::vector<std::string>> kShownOneAtATime = {
    {"Canvas/GameplayPanel/SteerBtn", "Canvas/GameplayPanel/LrBtn"},
    {"Canvas/GameplayPanel/DriveControls/Wheel", "Canvas/GameplayPanel/DriveControls/Arrows",
     "Canvas/GameplayPanel/DriveControls/Tilt"},
};

// The sandbox's banners as the window draws them: 50 dp tall across the top, and the 300x250 dp
// rectangle at the top-right corner beside the panels that show it, at two canvas units a dp.
constexpr float kBannerUnits = 100.0f;
constexpr float kRectWidthUnits = 600.0f, kRectHeightUnits = 500.0f;
const std::vector<std::string> kShownWithTheRectangle = {"Canvas/SettingsPanel", "Canvas/QuitPanel",
                                                         "Canvas/PausePanel", "Canvas/FailPanel",
                                                         "Canvas/CompletePanel"};

bool isControl(const rl::GameObject& o) {
    return o.GetComponent<rl::ui::Button>() || o.GetComponent<rl::ui::Slider>() ||
           o.GetComponent<rl::ui::PointerTrigger>();
}

// A control that draws nothing of its own (a touch area under the others) is not compared.
bool drawsSomething(const rl::GameObject& o) {
    if (o.GetComponent<rl::ui::Image>() || o.GetComponent<rl::ui::Text>() ||
        o.GetComponent<rl::ui::Slider>()) {
        return true;
    }
    // Only direct children are looked at: a button whose label is its child counts as drawn, one
    // whose label sits a level deeper does not.
    for (const rl::GameObject* c : o.children()) {
        if (c->GetComponent<rl::ui::Text>() || c->GetComponent<rl::ui::Image>()) {
            return true;
        }
    }
    return false;
}

// The panel a control belongs to: the nearest object above it that draws a backdrop (a dialog), or
// else the canvas's child it lies under.
const rl::GameObject* groupOf(const rl::GameObject& o) {
    // The walk starts at the parent, so a control's own image never makes it its own group. A
    // control directly under a root canvas without an image gets null, and two such controls then
    // count as one group.
    for (const rl::GameObject* p = o.parent(); p; p = p->parent()) {
        if (p->GetComponent<rl::ui::Image>()) {
            return p;
        }
        if (p->parent() && p->parent()->GetComponent<rl::ui::Canvas>()) {
            return p;
        }
    }
    return nullptr;
}

bool under(const rl::GameObject& o, const std::string& path) {
    const std::string p = o.path();
    // The added slash keeps the match to whole names: Canvas/QuitPanel/Yes is under
    // Canvas/QuitPanel, Canvas/QuitPanelOld is not.
    return p == path || p.rfind(path + "/", 0) == 0;
}

bool shownOneAtATime(const rl::GameObject& a, const rl::GameObject& b) {
    for (const auto& set : kShownOneAtATime) {
        for (std::size_t i = 0; i < set.size(); ++i) {
            for (std::size_t j = 0; j < set.size(); ++j) {
                // Two controls under the same entry, such as both inside Arrows, do not match and
                // are still compared. Both loops cover the full set, so the order of a and b does
                // not matter.
                if (i != j && under(a, set[i]) && under(b, set[j])) {
                    return true;
                }
            }
        }
    }
    return false;
}

bool isAncestor(const rl::GameObject& a, const rl::GameObject& b) {
    for (const rl::GameObject* p = b.parent(); p; p = p->parent()) {
        if (p == &a) {
            return true;
        }
    }
    return false;
}

// Adds the object itself, then its subtree. Active state is not looked at here or in the caller.
void collect(rl::GameObject& o, std::vector<rl::GameObject*>& out) {
    out.push_back(&o);
    for (rl::GameObject* c : o.children()) {
        collect(*c, out);
    }
}

std::string describe(const rl::ui::Rect& r) {
    std::ostringstream s;
    s << "(" << r.x << ", " << r.y << ", " << r.w << " x " << r.h << ")";
    return s.str();
}

class ScreenLayout : public ::testing::TestWithParam<int> {};

TEST_P(ScreenLayout, EveryControlFitsEveryScreenAndNoneOverlap) {
    // The process id and scene index in the name keep parallel runs from sharing a save folder.
    const std::filesystem::path saves =
        std::filesystem::path(::testing::TempDir()) /
        ("routeline-layout-" + std::to_string(::getpid()) + "-" + std::to_string(GetParam()));
    std::filesystem::remove_all(saves);
    {
        // The host lives in this inner block so that it is destroyed before its data folder is
        // removed below.
        app::HostOptions options;
        options.dataDir = saves;
        options.contentDir = ROUTELINE_CONTENT_DIR;
        app::GameHost host(options);
        rl::World& world = host.createWorld();
        // The index must have a definition, as the result is dereferenced unchecked.
        const std::string scene = world.sceneDefinition(GetParam())->name;
        ASSERT_TRUE(world.switchSceneNow(scene));
        std::vector<rl::GameObject*> controls;
        for (rl::GameObject* root : world.allRoots()) {
            std::vector<rl::GameObject*> all;
            collect(*root, all);
            for (rl::GameObject* o : all) {
                // Controls without a screen canvas are left out, because the canvas of each
                // collected control is dereferenced further down.
                if (isControl(*o) && rl::ui::screenCanvasOf(*o)) {
                    controls.push_back(o);
                }
            }
        }
        // Without this, a scene that yielded no controls would pass with nothing checked.
        ASSERT_FALSE(controls.empty()) << scene;
        for (const Shape& shape : kShapes) {
            world.facilities().screen.width = shape.w;
            world.facilities().screen.height = shape.h;
            const rl::ui::Rect screen{0, 0, static_cast<float>(shape.w), static_cast<float>(shape.h)};
            for (const rl::GameObject* o : controls) {
                const rl::ui::Rect r = rl::ui::placementOf(*o).value().rect;
                EXPECT_TRUE(r.w >= 20 && r.h >= 20) << scene << " " << shape.name << ": " << o->path()
                                                    << " is too small to press: " << describe(r);
                EXPECT_TRUE(r.inside(screen)) << scene << " " << shape.name << ": " << o->path()
                                              << " leaves the screen: " << describe(r);
                const rl::ui::Canvas* canvas = rl::ui::screenCanvasOf(*o);
                // Screen pixels per canvas unit. At a scale of 0.5 on a 720 high screen the top
                // banner takes 50 pixels, so a control's top may reach 670.5, the last half pixel
                // being tolerance.
                const float units = rl::ui::canvasScale(*canvas);
                // Splash and canvases of another name are exempt from the top banner; the
                // rectangle check below has no such exemption.
                if (scene != "Splash" && canvas->gameObject()->name() == "Canvas" && drawsSomething(*o)) {
                    EXPECT_LE(r.top(), screen.h - kBannerUnits * units + 0.5f)
                        << scene << " " << shape.name << ": " << o->path()
                        << " lies under the top banner: " << describe(r);
                }
                for (const std::string& panel : kShownWithTheRectangle) {
                    // At a scale of 0.5 on 1280x720 this is x 980, y 470, 300 wide and 250 high.
                    const rl::ui::Rect banner{screen.w - kRectWidthUnits * units,
                                              screen.h - kRectHeightUnits * units, kRectWidthUnits * units,
                                              kRectHeightUnits * units};
                    if (under(*o, panel)) {
                        EXPECT_FALSE(r.overlaps(banner))
                            << scene << " " << shape.name << ": " << o->path()
                            << " lies under the rectangle banner: " << describe(r);
                    }
                }
            }
            // j starts after i, so each pair is tested once and no control against itself.
            for (std::size_t i = 0; i < controls.size(); ++i) {
                for (std::size_t j = i + 1; j < controls.size(); ++j) {
                    const rl::GameObject& a = *controls[i];
                    const rl::GameObject& b = *controls[j];
                    // A pair counts only within one group, where both draw something. A control
                    // nested in another is expected to lie over it, so ancestors are skipped in
                    // both directions.
                    if (groupOf(a) != groupOf(b) || !drawsSomething(a) || !drawsSomething(b) ||
                        isAncestor(a, b) || isAncestor(b, a) || shownOneAtATime(a, b)) {
                        continue;
                    }
                    const rl::ui::Rect ra = rl::ui::placementOf(a)->rect;
                    const rl::ui::Rect rb = rl::ui::placementOf(b)->rect;
                    EXPECT_FALSE(ra.overlaps(rb))
                        << scene << " " << shape.name << ": " << a.path() << " " << describe(ra)
                        << " overlaps " << b.path() << " " << describe(rb);
                }
            }
        }
    }
    // Set through a free function rather than on the host, so the value is still in force after
    // this test, for whatever runs next in the process.
    rl::setContentRoot("content");
    std::filesystem::remove_all(saves);
}

INSTANTIATE_TEST_SUITE_P(Scenes, ScreenLayout, ::testing::Values(0, 1, 2),
                         [](const auto& p) { return "BuildIndex" + std::to_string(p.param); });

} // namespace
