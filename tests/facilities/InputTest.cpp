/*
 * Feeds keys, buttons, axes, mouse and touches into the input and checks what game code reads
 * back. Key, button and touch changes wait until world.frame() takes them in, so a test feeds,
 * runs a frame and then reads; raw axis values that were set directly can be read without one.
 * Down and up edges hold for a single frame, while the held state lasts until it is changed. The
 * last tests attach a listener that hears what is fed, and play its events into a second world's
 * input to compare the readings.
 */
#include "rl/input/Input.h"

#include "FacilityTest.h"

using namespace factest;

namespace {

// Reads input the way game code does, in its Update.
class Reader : public rl::Component {
public:
    // One entry for each Update, in frame order.
    std::vector<bool> shiftDown;
    void Update() override {
        shiftDown.push_back(world().facilities().input.GetKeyDown(rl::KeyCode::LeftShift));
    }
};

class InputTest : public FacilityTest {
protected:
    rl::Input& in() { return facilities().input; }
};

TEST_F(InputTest, DownAndUpLastOneFrame) {
    in().setKey(rl::KeyCode::Space, true);
    world.frame();
    EXPECT_TRUE(in().GetKeyDown(rl::KeyCode::Space));
    EXPECT_TRUE(in().GetKey(rl::KeyCode::Space));
    // A second frame with nothing fed: the edge is gone, but the key still counts as held.
    world.frame();
    EXPECT_FALSE(in().GetKeyDown(rl::KeyCode::Space));
    EXPECT_TRUE(in().GetKey(rl::KeyCode::Space));
    in().setKey(rl::KeyCode::Space, false);
    world.frame();
    EXPECT_TRUE(in().GetKeyUp(rl::KeyCode::Space));
    EXPECT_FALSE(in().GetKey(rl::KeyCode::Space));
    world.frame();
    EXPECT_FALSE(in().GetKeyUp(rl::KeyCode::Space));
}

// Both edges show up in the same frame while the held state is already false. Comparing only the
// key's state from frame to frame would lose such a tap.
TEST_F(InputTest, PressReleasedBeforeTheFrameIsStillSeen) {
    in().setKey(rl::KeyCode::Escape, true);
    in().setKey(rl::KeyCode::Escape, false);
    world.frame();
    EXPECT_TRUE(in().GetKeyDown(rl::KeyCode::Escape));
    EXPECT_TRUE(in().GetKeyUp(rl::KeyCode::Escape));
    EXPECT_FALSE(in().GetKey(rl::KeyCode::Escape));
}

TEST_F(InputTest, UpdateSeesThisFramesInput) {
    auto* reader = make<Reader>("Walker");
    world.frame();
    in().setKey(rl::KeyCode::LeftShift, true);
    world.frame();
    world.frame();
    // False before the press, true in the frame that takes it in, false again while the key is
    // merely held. The true in second place shows that input is taken in before Update runs;
    // otherwise it would come a frame late.
    EXPECT_EQ(reader->shiftDown, (std::vector<bool>{false, true, false}));
}

TEST_F(InputTest, TouchReportsItsMovementSinceTheLastFrame) {
    in().beginTouch(0, {100, 100});
    world.frame();
    ASSERT_EQ(in().touchCount(), 1);
    EXPECT_EQ(in().GetTouch(0).phase, rl::TouchPhase::Began);
    EXPECT_EQ(in().GetTouch(0).deltaPosition, rl::Vec2{});
    EXPECT_TRUE(in().GetMouseButtonDown(0)); // a finger is the primary pointer
    EXPECT_TRUE(in().GetMouseButton(0));

    in().moveTouch(0, {104, 100});
    in().moveTouch(0, {110, 95}); // two moves in one frame add up
    world.frame();
    EXPECT_EQ(in().GetTouch(0).phase, rl::TouchPhase::Moved);
    // Measured from the last frame's position, not from the move in between: 110 - 100 = 10 and 95
    // - 100 = -5.
    EXPECT_EQ(in().GetTouch(0).deltaPosition, (rl::Vec2{10, -5}));
    EXPECT_FALSE(in().GetMouseButtonDown(0));

    world.frame();
    EXPECT_EQ(in().GetTouch(0).phase, rl::TouchPhase::Stationary);
    EXPECT_EQ(in().GetTouch(0).deltaPosition, rl::Vec2{});

    in().endTouch(0);
    world.frame();
    // An ended touch stays readable for one frame, so that game code can see it end, and is gone
    // in the next.
    EXPECT_EQ(in().GetTouch(0).phase, rl::TouchPhase::Ended);
    EXPECT_TRUE(in().GetMouseButtonUp(0));
    EXPECT_FALSE(in().GetMouseButton(0));
    world.frame();
    EXPECT_EQ(in().touchCount(), 0);
}

TEST_F(InputTest, QuickTapBetweenFramesBeginsThenEnds) {
    in().beginTouch(3, {50, 60});
    in().endTouch(3);
    world.frame();
    ASSERT_EQ(in().touchCount(), 1);
    // Began and Ended can't both be the phase of one frame, so the end is held back until the
    // next.
    EXPECT_EQ(in().GetTouch(0).phase, rl::TouchPhase::Began);
    // GetTouch takes a place in the list, not a finger's number: finger 3 is found at place 0.
    EXPECT_EQ(in().GetTouch(0).fingerId, 3);
    world.frame();
    ASSERT_EQ(in().touchCount(), 1);
    EXPECT_EQ(in().GetTouch(0).phase, rl::TouchPhase::Ended);
    world.frame();
    EXPECT_EQ(in().touchCount(), 0);
    EXPECT_EQ(in().GetTouch(0).fingerId, 0); // out of range: a default touch
}

TEST_F(InputTest, KeyAxesEaseInAndSnapBackOnReverse) {
    in().setKey(rl::KeyCode::D, true);
    world.frame();
    EXPECT_FLOAT_EQ(in().GetAxisRaw("Horizontal"), 1.0f);
    EXPECT_NEAR(in().GetAxis("Horizontal"), 0.05f, 1e-5f); // 3 units a second for 1/60 s
    // With the first frame that makes 31 steps of 0.05, or 1.55, so this also checks that the
    // value stops at 1.
    world.runFrames(30);
    EXPECT_FLOAT_EQ(in().GetAxis("Horizontal"), 1.0f);

    in().setKey(rl::KeyCode::D, false);
    in().setKey(rl::KeyCode::LeftArrow, true);
    world.frame();
    // The value drops from 1 straight to 0 before it takes its first step the other way. Without
    // the snap it would still be at 0.95.
    EXPECT_NEAR(in().GetAxis("Horizontal"), -0.05f, 1e-5f);

    in().setKey(rl::KeyCode::LeftArrow, false);
    in().setKey(rl::KeyCode::W, true);
    world.frame();
    // With no key held the axis eases back towards zero, and a single step of 0.05 is enough from
    // here.
    EXPECT_NEAR(in().GetAxis("Horizontal"), 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(in().GetAxisRaw("Vertical"), 1.0f);
}

TEST_F(InputTest, StickAddsToTheKeysWithinOne) {
    EXPECT_TRUE(in().setAxis("Vertical", 0.5f));
    in().setKey(rl::KeyCode::UpArrow, true);
    world.frame();
    // The key's 1 and the stick's 0.5 add up to 1.5, which is cut to 1.
    EXPECT_FLOAT_EQ(in().GetAxisRaw("Vertical"), 1.0f);
    in().setKey(rl::KeyCode::UpArrow, false);
    // Ample time for the key's part to ease away: at 3 units a second, a full unit takes 20
    // frames. What stays is the stick's 0.5.
    world.runFrames(60);
    EXPECT_FLOAT_EQ(in().GetAxis("Vertical"), 0.5f);
}

// The controller's stick and the on-screen wheel steer side by side: one source setting its value
// leaves the other's alone.
TEST_F(InputTest, AxisSourcesAddUpAndKeepTheirOwnValues) {
    EXPECT_TRUE(in().setAxis("Horizontal", 0.25f));
    EXPECT_TRUE(in().setAxisFrom("wheel", "Horizontal", 0.5f));
    EXPECT_FLOAT_EQ(in().GetAxisRaw("Horizontal"), 0.75f);
    // Setting a source replaces its own earlier value, so 0 takes the wheel out of the sum and
    // leaves the stick's 0.25.
    EXPECT_TRUE(in().setAxisFrom("wheel", "Horizontal", 0.0f));
    EXPECT_FLOAT_EQ(in().GetAxisRaw("Horizontal"), 0.25f);
    EXPECT_TRUE(in().setAxisFrom("wheel", "Horizontal", 1.0f));
    EXPECT_FLOAT_EQ(in().GetAxisRaw("Horizontal"), 1.0f); // still within one
    // An axis name that isn't known is refused, whichever source feeds it.
    EXPECT_FALSE(in().setAxisFrom("wheel", "Jump", 1.0f));
}

// The sources' values add up in the order of their names (then the axis), whatever order they came
// in: float sums depend on it. 1 + 1e8 is 1e8 in floats, so "a, b, c" gives 0 where "c, b, a" gives 1.
TEST_F(InputTest, AxisSourcesAddUpInTheOrderOfTheirNames) {
    // Fed in the order c, b, a on purpose, the reverse of their names, so that adding in order of
    // arrival would give 1 and fail.
    EXPECT_TRUE(in().setAxisFrom("c", "Horizontal", -1e8f));
    EXPECT_TRUE(in().setAxisFrom("b", "Vertical", 0.5f)); // another axis between them
    EXPECT_TRUE(in().setAxisFrom("b", "Horizontal", 1e8f));
    EXPECT_TRUE(in().setAxisFrom("a", "Horizontal", 1.0f));
    EXPECT_EQ(in().GetAxisRaw("Horizontal"), 0.0f);
    EXPECT_EQ(in().GetAxisRaw("Vertical"), 0.5f);
    EXPECT_EQ(in().fedAxis("Horizontal"), 0.0f);
    // A source set again keeps its place.
    EXPECT_TRUE(in().setAxisFrom("c", "Horizontal", -1e8f + 8.0f));
    // Comes to 8: the 1 is lost against 1e8, whose neighbours as floats lie 8 apart. Adding in
    // order of arrival would give 9. The sum is read with fedAxis because, unlike the raw axis, it
    // isn't cut to one.
    EXPECT_EQ(in().fedAxis("Horizontal"), (1.0f + 1e8f) + (-1e8f + 8.0f));
}

// Only keys fed since the last frame, or down or up in it, are looked at when a frame takes the keys
// in. Against a model of every key taken in every frame, over a long run of presses, releases, taps
// between frames and the same state fed again, every key reads the same every frame.
TEST_F(InputTest, KeysReadAsIfEveryKeyWereTakenInEveryFrame) {
    // `fed` is the state last given to setKey; `pressed` and `released` gather the edges since the
    // last frame. `held`, `down` and `up` are what the input must report once the frame has taken
    // those in.
    struct Model {
        bool fed = false, pressed = false, released = false, held = false, down = false, up = false;
    };
    constexpr int kKeys = 6;
    const rl::KeyCode keys[kKeys] = {rl::KeyCode::Space,  rl::KeyCode::A,       rl::KeyCode::LeftShift,
                                     rl::KeyCode::Escape, rl::KeyCode::UpArrow, rl::KeyCode::Return};
    Model model[kKeys];
    // A fixed seed makes the run the same each time, so a failure's key and frame can be found
    // again.
    std::uint32_t seed = 12345;
    // A linear congruential generator that relies on unsigned arithmetic wrapping round at 32
    // bits. Only the upper 16 bits are handed out, since the lowest bits of such a generator
    // repeat in short cycles and `next() & 1` would show it.
    auto next = [&seed] { return (seed = seed * 1664525u + 1013904223u) >> 16; };
    for (int frame = 0; frame < 400; ++frame) {
        // 0 to 3 events, so some frames bring none at all and the edges of the frame before must
        // still be cleared.
        const int events = static_cast<int>(next() % 4);
        for (int e = 0; e < events; ++e) {
            const int k = static_cast<int>(next() % kKeys);
            const bool down = (next() & 1) != 0;
            in().setKey(keys[k], down);
            Model& m = model[k];
            // Only a real change makes an edge; the same state fed again adds none. A key that is
            // up and gets pressed, released and pressed before one frame ends with both edges set
            // and the key held.
            m.pressed = m.pressed || (down && !m.fed);
            m.released = m.released || (!down && m.fed);
            m.fed = down;
        }
        world.frame();
        for (int k = 0; k < kKeys; ++k) {
            Model& m = model[k];
            // The model's own frame: the gathered edges become this frame's readings and are then
            // cleared, so that they don't show again in the next one.
            m.held = m.fed;
            m.down = m.pressed;
            m.up = m.released;
            m.pressed = m.released = false;
            ASSERT_EQ(in().GetKey(keys[k]), m.held) << "key " << k << " on frame " << frame;
            ASSERT_EQ(in().GetKeyDown(keys[k]), m.down) << "key " << k << " on frame " << frame;
            ASSERT_EQ(in().GetKeyUp(keys[k]), m.up) << "key " << k << " on frame " << frame;
        }
        EXPECT_FALSE(in().GetKey(rl::KeyCode::B)); // never fed
    }
}

TEST_F(InputTest, MouseAxesAreThisFramesMovement) {
    // The starting position is taken in by a frame of its own, so the axes below see only the move
    // that follows.
    in().setMousePosition({400, 300});
    world.frame();
    in().moveMouse({50, -20});
    world.frame();
    // The axes give a tenth of the movement: 50 becomes 5 and -20 becomes -2. The position moves
    // by the full amount, from (400, 300) to (450, 280).
    EXPECT_FLOAT_EQ(in().GetAxis("Mouse X"), 5.0f);
    EXPECT_FLOAT_EQ(in().GetAxisRaw("Mouse Y"), -2.0f);
    EXPECT_EQ(in().mousePosition(), (rl::Vec2{450, 280}));
    world.frame();
    EXPECT_FLOAT_EQ(in().GetAxis("Mouse X"), 0.0f);
}

TEST_F(InputTest, UnknownAxisReadsZeroWithOneWarning) {
    EXPECT_FLOAT_EQ(in().GetAxis("Jump"), 0.0f);
    EXPECT_FLOAT_EQ(in().GetAxisRaw("Jump"), 0.0f);
    EXPECT_FALSE(in().setAxis("Jump", 1.0f));
    // Three calls with the unknown name, two reads and one set, share a single warning, so polling
    // it every frame can't flood the log.
    EXPECT_EQ(log.count("there is no axis named \"Jump\""), 1u);
}

TEST_F(InputTest, MouseButtonsHaveTheirOwnEdges) {
    in().setMouseButton(1, true);
    world.frame();
    EXPECT_TRUE(in().GetMouseButtonDown(1));
    EXPECT_FALSE(in().GetMouseButton(0));
    // Asking for a button that was never fed simply reads as not held.
    EXPECT_FALSE(in().GetMouseButton(7));
}

TEST(KeyNames, RoundTrip) {
    // Needs the key codes to run from 0 to kKeyCount - 1 without gaps, each with a name of its
    // own: two keys sharing a name could not both come back as themselves.
    for (int i = 0; i < rl::kKeyCount; ++i) {
        const auto key = static_cast<rl::KeyCode>(i);
        EXPECT_EQ(rl::keyCodeFromName(rl::toString(key)), key);
    }
    EXPECT_EQ(rl::keyCodeFromName("LeftShift"), rl::KeyCode::LeftShift);
    EXPECT_EQ(rl::keyCodeFromName("Hyper"), std::nullopt);
}

} // namespace

namespace {

// Keeps a copy of each event in the order in which it was heard.
class Journal : public rl::InputListener {
public:
    std::vector<rl::InputEvent> events;
    void inputFed(const rl::InputEvent& e) override { events.push_back(e); }
};

// Everything fed reaches the listener once; fed again unchanged, it is not told twice.
TEST_F(InputTest, TheListenerHearsEachChangeOnce) {
    Journal journal;
    in().setListener(&journal);
    in().setKey(rl::KeyCode::W, true);
    in().setKey(rl::KeyCode::W, true);
    in().setAxisFrom("wheel", "Horizontal", 0.5f);
    in().setAxisFrom("wheel", "Horizontal", 0.5f);
    in().setAxis("Horizontal", 0.5f); // another source: a change of its own
    in().setMousePosition({10, 20});
    // A move by nothing changes nothing, so it makes no event.
    in().moveMouse({0, 0});
    in().setAcceleration({0.1f, 0, -1});
    in().beginTouch(3, {5, 6});
    in().endTouch(3);
    // The journal is a local and goes before the fixture's world does, so it has to be taken off
    // the input first. The key fed next shows that nothing is heard after that.
    in().setListener(nullptr);
    in().setKey(rl::KeyCode::S, true);
    using K = rl::InputEvent::Kind;
    std::vector<K> kinds;
    for (const auto& e : journal.events) {
        kinds.push_back(e.kind);
    }
    // Ten calls give seven events: the second W, the second wheel value and the empty move are
    // left out.
    EXPECT_EQ(kinds, (std::vector<K>{K::Key, K::Axis, K::Axis, K::MousePosition, K::Acceleration,
                                     K::TouchBegin, K::TouchEnd}));
    // Events 1 and 2 set the same axis to the same value and differ only in their source.
    EXPECT_EQ(journal.events[1].source, "wheel");
    EXPECT_EQ(journal.events[2].source, "");
}

// What the listener heard, fed to a second input, reads back the same: a replay's promise.
TEST_F(InputTest, FeedingWhatWasHeardGivesTheSameReadings) {
    Journal journal;
    in().setListener(&journal);
    rl::World other;
    rl::Input& copy = other.facilities().input;
    // One step of the replay: hands the events heard since the last step to the copy, then moves
    // both worlds on by one frame and compares them. The events must go in before the frames run,
    // or the copy would lag a frame behind.
    auto frame = [&] {
        for (const auto& e : journal.events) {
            EXPECT_TRUE(copy.feed(e));
        }
        // Without this, old events would be fed again in the next step, and the touch, for one,
        // would begin twice.
        journal.events.clear();
        world.frame();
        other.frame();
        for (const char* axis : {"Horizontal", "Vertical", "Mouse X"}) {
            // Compared exactly, with no tolerance: the same events over the same frames must give
            // the very same floats.
            EXPECT_EQ(in().GetAxis(axis), copy.GetAxis(axis)) << axis;
        }
        EXPECT_EQ(in().GetKeyDown(rl::KeyCode::W), copy.GetKeyDown(rl::KeyCode::W));
        EXPECT_EQ(in().GetMouseButtonDown(0), copy.GetMouseButtonDown(0));
        EXPECT_EQ(in().touchCount(), copy.touchCount());
        EXPECT_EQ(in().acceleration().x, copy.acceleration().x);
    };
    in().setKey(rl::KeyCode::W, true);
    in().setAxisFrom("pad", "Horizontal", -0.25f);
    frame();
    in().setMousePosition({100, 50});
    in().setMouseButton(0, true);
    in().beginTouch(1, {3, 4});
    frame();
    // Changes an axis-free mix of touch, acceleration and key in one step, while the pad's value,
    // not fed again, must persist in both inputs.
    in().moveTouch(1, {8, 4});
    in().setAcceleration({0.4f, 0, -0.9f});
    in().setKey(rl::KeyCode::W, false);
    frame();
    in().endTouch(1);
    in().setMouseButton(0, false);
    frame();
    // The input outlives the local journal, so it must not keep pointing at it.
    in().setListener(nullptr);
}

} // namespace
