// The orbit camera, the first-person walker and the bloom memory gate, in a world of their own.
#include "SceneryFixture.h"
#include "driving/CharacterControl.h"
#include "driving/Orbit.h"
#include "driving/VehicleOptimized.h"
#include "rl/physics/CharacterController.h"
#include "rl/render/Bloom.h"
#include "rl/render/Camera.h"

#include <cmath>

using namespace scenerytest;

namespace {

// ---- Orbit ----

TEST(OrbitClampAngle, WrapsOnceThenClampsToTheLimits) {
    struct Case {
        float angle, min, max, expected;
    };
    // Just one turn is added or taken away before the clamp: -400 becomes -40 and stops at -20,
    // 420 becomes 60, and -700 becomes -340, not 20. The limit of that wrap is exclusive: -360
    // stays as it is and clamps to -20, where a wrapped 0 would have passed between the limits.
    const Case table[] = {
        {-400, -20, 80, -20}, {420, -20, 80, 60}, {-360, -20, 80, -20}, {30, -20, 80, 30},
        {-20, -20, 80, -20},  {80, -20, 80, 80},  {81, -20, 80, 80},    {-700, -360, 360, -340},
    };
    for (const Case& c : table) {
        EXPECT_FLOAT_EQ(game::Orbit::ClampAngle(c.angle, c.min, c.max), c.expected)
            << "ClampAngle(" << c.angle << ", " << c.min << ", " << c.max << ")";
    }
}

// An orbit camera round a point on a "bus" that faces +X; no level controller, as in the showroom.
class OrbitAlone : public SceneryFixture {
public:
    // The point is tagged but never handed to the orbit, which has to find it for itself. A yaw of
    // 90 turns the forward direction from +Z to +X, so "behind" means a smaller x in these tests.
    OrbitAlone() {
        busPoint = world.createObject("CamPoint");
        busPoint->setTag("cam_point");
        busPoint->transform().setPosition({5, 2, 0});
        busPoint->transform().setEulerAngles({0, 90, 0});
        rl::GameObject* cam = world.createObject("OrbitCamera");
        view = cam->AddComponent<rl::Camera>();
        // The view starts hidden, so a test that finds it enabled knows that the orbit turned it
        // on.
        view->setEnabled(false);
        orbit = cam->AddComponent<game::Orbit>();
    }
    rl::Vec3 cameraPosition() const { return orbit->transform().position(); }

    rl::GameObject* busPoint = nullptr;
    rl::Camera* view = nullptr;
    game::Orbit* orbit = nullptr;
};

// The point stands at (5, 2, 0) facing +X, so ten units behind it is x = 5 - 10 = -5 at the same
// height and z. The six seconds let the smoothed movement die down before the position is
// compared.
TEST_F(OrbitAlone, SettlesDistanceBehindTheBusAlongItsHeading) {
    orbit->distance = 10;
    seconds(6);
    EXPECT_EQ(game::Orbit::instance.get(), orbit);
    EXPECT_EQ(orbit->target.get(), busPoint);
    const rl::Vec3 p = cameraPosition();
    EXPECT_NEAR(p.x, 5 - 10, 0.05);
    EXPECT_NEAR(p.y, 2, 0.05);
    EXPECT_NEAR(p.z, 0, 0.05);
}

// The first frame lets the orbit start before any input arrives. Mouse and touch are both fed, and
// the touch rests for five frames before it moves, so that it is a drag and not a new touch. The
// velocity is checked as well as the angles, because gathered velocity would turn the camera
// later.
TEST_F(OrbitAlone, DragsAreIgnoredWithoutALevelController) {
    frames(1);
    rl::Input& input = world.facilities().input;
    input.setMouseButton(0, true);
    input.setAxis("Mouse X", 1);
    input.setAxis("Mouse Y", 1);
    input.beginTouch(1, {100, 100});
    frames(5);
    input.moveTouch(1, {300, 400});
    frames(20);
    EXPECT_FLOAT_EQ(orbit->rotationYAxis, 0);
    EXPECT_FLOAT_EQ(orbit->rotationXAxis, 0);
    EXPECT_FLOAT_EQ(orbit->velocityXValue(), 0);
}

TEST_F(OrbitAlone, AutomaticTurningSettlesAtItsBalanceAndShowsTheCamera) {
    orbit->autoRotateOn = true;
    seconds(10);
    // Added speed × dt each frame, decayed by dt × smoothTime: it balances at speed / smoothTime.
    EXPECT_NEAR(orbit->velocityXValue(), 1.0 / 2.0, 0.005);
    EXPECT_GT(orbit->rotationYAxis, 100);
    EXPECT_TRUE(view->enabled());
    // Reversing takes effect from the frame after the change.
    orbit->autoRotateReverse = true;
    frames(1);
    EXPECT_FLOAT_EQ(orbit->autoRotateSign(), -1);
    // Ten seconds are enough for the velocity to cross from +0.5 through zero and settle at the
    // opposite balance.
    seconds(10);
    EXPECT_NEAR(orbit->velocityXValue(), -0.5, 0.005);
}

// The extra frame lets the destroyed point go, and the camera is placed only after it, so nothing
// done in that frame can disturb the comparison. With a target the velocity climbs towards 0.5 and
// stays there; passing 0.5 within a second shows that the decay does not run without one.
TEST_F(OrbitAlone, WithoutACamPointTheCameraStaysButTurningStillGathers) {
    world.destroy(busPoint);
    frames(1);
    orbit->transform().setPosition({1, 2, 3});
    orbit->autoRotateOn = true;
    seconds(1);
    EXPECT_EQ(orbit->target.get(), nullptr);
    EXPECT_EQ(cameraPosition(), (rl::Vec3{1, 2, 3}));
    EXPECT_GT(orbit->velocityXValue(), 0.5);
}

TEST_F(OrbitAlone, ACamPointDestroyedLaterLeavesTheCameraWhereItIs) {
    seconds(1);
    world.destroy(busPoint);
    frames(1); // it goes at the end of the frame
    // Read after the frame in which the point goes, since the orbit may still follow it during
    // that frame.
    const rl::Vec3 before = cameraPosition();
    seconds(1);
    EXPECT_EQ(cameraPosition(), before);
}

TEST_F(OrbitAlone, PresetViewsSetTheirPoseAndShowTheCamera) {
    enum class Preset { side, top, reset };
    struct Case {
        Preset preset;
        bool freeMode;
        float yaw, pitch, distance;
    };
    // Free mode changes the reset alone: it gives the same pose as the top view (0, 42, 22)
    // instead of (0, 0, 15). The side view appears under both flags with the same numbers. The
    // flag changes between calls on one orbit, so it has to be read at the call, not remembered
    // from the start.
    const Case table[] = {
        {Preset::side, false, -20, 10, 12}, {Preset::top, false, 0, 42, 22},
        {Preset::reset, true, 0, 42, 22},   {Preset::reset, false, 0, 0, 15},
        {Preset::side, true, -20, 10, 12},
    };
    for (const Case& c : table) {
        game::MenuManager::FreeMode = c.freeMode;
        // Hiding the camera before each preset makes the enabled check below prove that this
        // preset showed it, not the row before. No frame runs in between, so the pose must be set
        // by the call itself.
        orbit->leave_view();
        switch (c.preset) {
        case Preset::side:
            orbit->side_view();
            break;
        case Preset::top:
            orbit->top_view();
            break;
        case Preset::reset:
            orbit->reset_view();
            break;
        }
        EXPECT_FLOAT_EQ(orbit->rotationYAxis, c.yaw);
        EXPECT_FLOAT_EQ(orbit->rotationXAxis, c.pitch);
        EXPECT_FLOAT_EQ(orbit->distance, c.distance);
        EXPECT_TRUE(view->enabled());
    }
    orbit->leave_view();
    EXPECT_FALSE(view->enabled());
}

TEST_F(OrbitAlone, OneSavedPoseComesBack) {
    orbit->rotationYAxis = 33;
    orbit->rotationXAxis = 12;
    orbit->SaveRotationValues();
    // The side view overwrites the pose with yaw -20 and pitch 10, so 33 and 12 can come back only
    // from the saved values.
    orbit->side_view();
    orbit->SetRotationValues();
    EXPECT_FLOAT_EQ(orbit->rotationYAxis, 33);
    EXPECT_FLOAT_EQ(orbit->rotationXAxis, 12);
}

TEST_F(OrbitAlone, TheFreeModeTrackStartsFromAbove) {
    // The flag is set after the orbit was added but before its first frame, which is when the
    // starting pose is chosen.
    game::MenuManager::FreeMode = true;
    frames(1);
    EXPECT_FLOAT_EQ(orbit->distance, 22);
    EXPECT_FLOAT_EQ(orbit->rotationXAxis, 42);
}

// ---- VehicleOptimized ----

TEST_F(SceneryFixture, TheBloomGateKeepsBloomFrom3000MegabytesUp) {
    struct Case {
        int megabytes;
        bool bloom;
    };
    const Case table[] = {{1024, false}, {2999, false}, {3000, true}, {3001, true}, {8192, true}};
    for (const Case& c : table) {
        // A fresh world for each row, because the gate may switch its own object off and the
        // memory size has to be in place before the gate first runs.
        rl::World w(options());
        w.facilities().device.setSystemMemorySize(c.megabytes);
        rl::GameObject* cam = w.createObject("Camera");
        cam->AddComponent<rl::Camera>();
        rl::Bloom* bloom = cam->AddComponent<rl::Bloom>();
        // Bloom starts in the opposite of the expected state, so the gate has to write the value
        // in both directions; leaving it alone would fail every row.
        bloom->setEnabled(!c.bloom);
        rl::GameObject* gate = w.createObject("HighDetail");
        gate->SetActive(!c.bloom);
        gate->SetActive(true);
        // The object is already active when the gate is added, and the camera is assigned after
        // that, so the gate must not read it before its first frame.
        gate->AddComponent<game::VehicleOptimized>()->_cam = cam;
        w.runFrames(2);
        EXPECT_EQ(bloom->enabled(), c.bloom) << c.megabytes << " MB";
        EXPECT_EQ(cam->GetComponent<rl::Camera>()->bloomOn(), c.bloom) << c.megabytes << " MB";
        EXPECT_EQ(gate->activeSelf(), c.bloom) << c.megabytes << " MB";
    }
}

TEST_F(SceneryFixture, TheBloomGateWithoutACameraStillGatesItsObject) {
    // 2048 is below the limit of 3000, so the object goes off although there is no camera to
    // change.
    world.facilities().device.setSystemMemorySize(2048);
    rl::GameObject* gate = world.createObject("HighDetail");
    gate->AddComponent<game::VehicleOptimized>();
    frames(2);
    EXPECT_FALSE(gate->activeSelf());
}

// ---- CharacterControl ----

class Walker : public SceneryFixture {
public:
    // The floor is 1 thick and centred at y = -0.5, so its top is at 0, and it reaches 100 units
    // from the origin along x and z. The eye is a child of the body and exists before the walker
    // is added, which is never told about it. Two frames let the walker start before a test sends
    // input.
    Walker() {
        ground("Floor", {0, -0.5f, 0}, {200, 1, 200}, 1.0f, false);
        body = world.createObject("Walker");
        body->AddComponent<rl::CharacterController>();
        eye = world.createObject("Camera", body);
        eye->transform().setLocalPosition({0, 1.7f, 0});
        walker = body->AddComponent<game::CharacterControl>();
        frames(2);
    }
    // Straight-line distance over the ground between the start and the end, without height. Over
    // one second it reads as a speed, provided the direction does not change meanwhile.
    float travelled(double s) {
        const rl::Vec3 from = body->transform().position();
        seconds(s);
        const rl::Vec3 d = body->transform().position() - from;
        return std::sqrt(d.x * d.x + d.z * d.z);
    }
    rl::GameObject* body = nullptr;
    rl::GameObject* eye = nullptr;
    game::CharacterControl* walker = nullptr;
};

TEST_F(Walker, WalksAtItsSpeedRunsWithShiftAndNeverFasterDiagonally) {
    EXPECT_EQ(world.facilities().cursor.lockState, rl::CursorLockMode::Locked);
    rl::Input& input = world.facilities().input;
    input.setKey(rl::KeyCode::W, true);
    seconds(1); // the axis comes up to full
    EXPECT_NEAR(travelled(1), 10, 0.3);
    input.setKey(rl::KeyCode::LeftShift, true);
    frames(1);
    EXPECT_NEAR(travelled(1), 16, 0.4);
    // Forward and sideways together at full strength would give 16 × √2, about 22.6, if the
    // direction were not limited in length. The second before the measurement lets the sideways
    // axis reach full strength too.
    input.setKey(rl::KeyCode::D, true);
    seconds(1);
    EXPECT_NEAR(travelled(1), 16, 0.4);
    EXPECT_NEAR(body->transform().position().y, 0, 0.05);
}

TEST_F(Walker, TheViewStopsAtSeventyDegreesWhileTheInputAddsUp) {
    rl::Input& input = world.facilities().input;
    input.setAxis("Mouse Y", -1); // down: the pitch input grows by 100 × dt each frame
    // One second brings the pitch input to about 100 while the view stops at 70. Going back by 10
    // leaves the input near 90, so the view does not move yet. Were the input itself held at 70,
    // the view would already have come back to 60.
    seconds(1);
    EXPECT_GT(walker->pitchInput(), 90);
    rl::Vec3 e = eye->transform().localEulerAngles();
    EXPECT_NEAR(e.x, 70, 0.01);
    input.setAxis("Mouse Y", 1);
    seconds(0.1); // back by 10, still past the limit
    e = eye->transform().localEulerAngles();
    EXPECT_NEAR(e.x, 70, 0.01);
}

TEST_F(Walker, FallsWhereThereIsNoGround) {
    // The floor ends at z = 100, so z = 150 has nothing below it.
    body->transform().setPosition({0, 0, 150});
    seconds(0.5);
    EXPECT_LT(body->transform().position().y, -0.5);
}

} // namespace
