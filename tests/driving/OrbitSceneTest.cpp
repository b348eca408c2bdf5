// The orbit camera of the driving scene under the player's drags, its preset views and the finish.
#include "GameSceneFixture.h"
#include "driving/FinishPoint.h"
#include "driving/Orbit.h"
#include "rl/physics/Collider.h"
#include "rl/render/Camera.h"

#include <algorithm>
#include <cmath>

using drivingtest::GameSceneTest;
using drivingtest::Mode;

namespace {

class OrbitScene : public GameSceneTest {
public:
    game::Orbit& orbit() { return component<game::Orbit>("OrbitCamera"); }
    rl::Camera& orbitView() { return component<rl::Camera>("OrbitCamera"); }
    rl::Input& input() { return world().facilities().input; }
    // The player holds the free part of the screen and drags with the mouse.
    void drag(float x, float y) {
        gameplay().can_orbit_Can();
        input().setMouseButton(0, true);
        input().setAxis("Mouse X", x);
        input().setAxis("Mouse Y", y);
    }
    void release() {
        input().setAxis("Mouse X", 0);
        input().setAxis("Mouse Y", 0);
        input().setMouseButton(0, false);
        gameplay().can_orbit_Can_not();
    }
};

TEST_F(OrbitScene, ThePitchStopsAtBothLimitsAndStaysThereWhileTheDragPushesOn) {
    start(Mode::freeDrive);
    EXPECT_EQ(game::Orbit::instance.get(), &orbit());
    struct Case {
        float dragY;
        float limit;
    };
    // Dragging up lowers the view to its lowest pitch, dragging down raises it to its highest.
    const Case table[] = {{1, -20}, {-1, 80}, {1, -20}};
    for (const Case& c : table) {
        drag(0, c.dragY);
        seconds(8);
        EXPECT_FLOAT_EQ(orbit().rotationXAxis, c.limit);
        seconds(1);
        EXPECT_FLOAT_EQ(orbit().rotationXAxis, c.limit) << "it stays while the drag pushes beyond";
        release();
        const float velocity = orbit().velocityYValue();
        seconds(1);
        EXPECT_FLOAT_EQ(orbit().rotationXAxis, c.limit);
        EXPECT_LT(std::abs(orbit().velocityYValue()), std::abs(velocity)) << "the pitch velocity decays";
    }
}

TEST_F(OrbitScene, DragsCountOnlyWhileTheLevelLetsTheCameraOrbit) {
    start(Mode::freeDrive);
    frames(2);
    input().setMouseButton(0, true);
    input().setAxis("Mouse X", 1);
    frames(1);
    // The press may land on the orbit area of the screen; the level then takes the orbit back.
    gameplay().can_orbit_Can_not();
    const float velocity = orbit().velocityXValue();
    seconds(1);
    EXPECT_LE(orbit().velocityXValue(), std::max(velocity, 0.0f) * 0.5f + 1e-6f)
        << "canorbit is clear: the drag adds nothing";
    release();
    seconds(3);
    drag(1, 0);
    seconds(1);
    EXPECT_GT(orbit().rotationYAxis, 10);
    // A finger's movement replaces the mouse's, a quarter of a unit per pixel.
    release();
    seconds(3);
    frames(1);
    const float yaw = orbit().rotationYAxis;
    gameplay().can_orbit_Can();
    input().beginTouch(1, {400, 300});
    frames(1);
    input().moveTouch(1, {440, 300});
    frames(1);
    EXPECT_NEAR(orbit().velocityXValue(), 40 * 0.25 * 0.05, 0.05);
    input().endTouch(1);
    seconds(3);
    EXPECT_GT(orbit().rotationYAxis, yaw + 0.4f);
}

TEST_F(OrbitScene, TheOrbitButtonAlternatesSideAndResetViewsAndTheViewButtonLeavesThem) {
    start(Mode::career);
    EXPECT_FALSE(orbitView().enabled());
    gameplay().cam_change();
    EXPECT_FLOAT_EQ(orbit().rotationYAxis, -20);
    EXPECT_FLOAT_EQ(orbit().distance, 12);
    EXPECT_TRUE(orbitView().enabled());
    gameplay().cam_change();
    EXPECT_FLOAT_EQ(orbit().rotationYAxis, 0);
    EXPECT_FLOAT_EQ(orbit().rotationXAxis, 0);
    EXPECT_FLOAT_EQ(orbit().distance, 15);
    orbit().leave_view();
    EXPECT_FALSE(orbitView().enabled());
}

TEST_F(OrbitScene, TheFinishSetsTheCameraCirclingTheBus) {
    start(Mode::freeMode, 0);
    // The finish line's stretch of the route, switched on as the point before it would.
    object("Levels/Free/Level01/Route/Point3").SetActive(true);
    rl::GameObject& finishObject = object("Levels/Free/Level01/Route/Point3/Finish");
    frames(1);
    auto* finish = finishObject.GetComponent<game::FinishPoint>();
    ASSERT_NE(finish, nullptr);
    auto* busCollider = object("Buses/Bus1").GetComponentInChildren<rl::Collider>();
    ASSERT_NE(busCollider, nullptr);
    finish->OnTriggerEnter(*busCollider);
    EXPECT_TRUE(orbit().autoRotateOn);
    seconds(5);
    EXPECT_TRUE(orbitView().enabled());
    EXPECT_NEAR(orbit().velocityXValue(), 0.5, 0.01);
    const float yaw = orbit().rotationYAxis;
    frames(100);
    EXPECT_NEAR(orbit().rotationYAxis - yaw, 0.5f * 100, 1) << "half a degree a frame";
    // The camera keeps `distance` from the bus's point.
    const rl::Vec3 point = object("Buses/Bus1/CamPoint").transform().position();
    EXPECT_NEAR(rl::distance(orbit().transform().position(), point), orbit().distance, 0.01);
}

} // namespace
