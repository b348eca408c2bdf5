/*
 * Exercises how a world switches scenes, then checks seeding, clocks and services on bare worlds.
 * The fixture registers four scenes whose build callbacks create objects, and each test starts
 * with a new world that has them registered but none loaded. Loads go two ways: loadScene and
 * loadSceneAsync only make a request that a later frame() carries out, while switchSceneNow builds
 * at once, so objects can be looked up straight after it. The tests read the outcome from the
 * active scene's name, from find() and from references held across the switch. Menu::instance is
 * static and thus shared between tests.
 */
#include "Probe.h"

#include <gtest/gtest.h>

using namespace rltest;

namespace {

// The menu of a small game: its controller keeps a static live-instance reference and a value that
// the next scene reads after the menu is gone.
class Menu : public rl::Component {
public:
    // Awake points this at the newest Menu. A test has to build the MainMenu scene before it reads
    // the reference, since an earlier test may have left it on a menu whose world is gone.
    static rl::LiveRef<Menu> instance;
    int season = 0;
    std::vector<int> big = std::vector<int>(1000, 7); // heap memory that must stay valid
    void Awake() override { instance = this; }
};
rl::LiveRef<Menu> Menu::instance;

// Counts in two ways: the routine adds one per resume, and Tick adds one per call made by name.
// Both add to the same counter, so a test that wants exact numbers should run only one of them on
// an object.
class Looper : public rl::Component {
public:
    int ticks = 0;
    void Tick() { ++ticks; }
    // Waits before it counts, so starting the routine adds nothing by itself. It has no end of its
    // own and stops only when the world drops it, which is what the survivor test relies on.
    rl::Routine forever() {
        for (;;) {
            co_await rl::NextFrame();
            ++ticks;
        }
    }
    static void describe(rl::ClassBuilder<Looper>& c) { c.op("Tick", &Looper::Tick); }
};

struct SceneFixture : ::testing::Test {
    rl::World world;
    void SetUp() override {
        rl::registerClass<Looper>("Looper");
        world.registerScene({"First", 0, [](rl::World& w, rl::Scene&, std::string&) {
                                 auto* keeper = w.createObject("Keeper");
                                 // Only Keeper is marked to survive. Splash, made the same way two
                                 // lines further on, is the control that must go with its scene.
                                 w.dontDestroyOnLoad(keeper);
                                 keeper->AddComponent<Looper>();
                                 w.createObject("Splash")->AddComponent<Looper>();
                                 return true;
                             }});
        world.registerScene({"MainMenu", 1, [](rl::World& w, rl::Scene&, std::string&) {
                                 w.createObject("Menu")->AddComponent<Menu>();
                                 return true;
                             }});
        world.registerScene({"GameScene", 2, [](rl::World& w, rl::Scene&, std::string&) {
                                 w.createObject("Level");
                                 return true;
                             }});
        // Creates an object before it reports failure, so a test can tell whether a half-built
        // scene is cleared away.
        world.registerScene({"Broken", 3, [](rl::World& w, rl::Scene&, std::string& error) {
                                 w.createObject("Half");
                                 error = "bad data";
                                 return false;
                             }});
    }
};

TEST_F(SceneFixture, LoadsByNameAndIndexAtTheNextFrame) {
    ASSERT_TRUE(world.loadScene(1));
    // The request has been accepted, yet the unnamed starting scene stays active until frame()
    // runs.
    EXPECT_EQ(world.activeScene()->name(), "");
    world.frame();
    EXPECT_EQ(world.activeScene()->name(), "MainMenu");
    EXPECT_EQ(world.activeScene()->buildIndex(), 1);
    ASSERT_TRUE(world.loadScene("GameScene"));
    world.frame();
    EXPECT_EQ(world.activeScene()->name(), "GameScene");
    EXPECT_FALSE(world.loadScene("Nowhere"));
    // Registered indexes run from 0 to 3, so 9 is refused at the call itself, like the unknown
    // name.
    EXPECT_FALSE(world.loadScene(9));
}

TEST_F(SceneFixture, SurvivorsKeepTheirRoutinesAndCallsTheRestEnds) {
    world.switchSceneNow("First");
    auto* keeper = world.find("Keeper")->GetComponent<Looper>();
    auto* splash = world.find("Splash")->GetComponent<Looper>();
    keeper->StartCoroutine(keeper->forever());
    splash->StartCoroutine(splash->forever());
    splash->InvokeRepeating("Tick", 0, 0.1f);
    world.frame();
    // After the next frame the splash pointer must not be used, because its object goes with the
    // First scene. The keeper pointer stays good.
    world.loadScene("MainMenu");
    world.frame();
    EXPECT_NE(world.find("Keeper"), nullptr);
    EXPECT_EQ(world.find("Splash"), nullptr);
    // Two routines were started; the one left belongs to Keeper.
    EXPECT_EQ(world.routineCount(), 1u);
    // The baseline is taken after the switch because earlier frames have already counted. Three
    // frames then resume the routine three times, giving before + 3.
    const int before = keeper->ticks;
    world.runFrames(3);
    EXPECT_EQ(keeper->ticks, before + 3);
}

TEST_F(SceneFixture, AsyncLoadHoldsAtNinetyPercentUntilReleased) {
    world.switchSceneNow("First");
    auto op = world.loadSceneAsync("MainMenu");
    ASSERT_NE(op, nullptr);
    // Has to be cleared before any frame runs, or the scene could switch in during the loop.
    op->allowSceneActivation = false;
    // Starts below zero so that a first progress of 0 passes the check that it never falls.
    float last = -1;
    for (int i = 0; i < 20; ++i) {
        world.frame();
        EXPECT_GE(op->progress(), last);
        last = op->progress();
    }
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(world.activeScene()->name(), "First");
    op->allowSceneActivation = true;
    world.frame();
    EXPECT_TRUE(op->isDone());
    EXPECT_FLOAT_EQ(op->progress(), 1.0f);
    EXPECT_EQ(world.activeScene()->name(), "MainMenu");
}

// Two parts of a scene that both load the next one share the load in flight: letting it in switches
// the scene once.
TEST_F(SceneFixture, APendingAsyncLoadIsFoundByItsSceneUntilItSwitchesIn) {
    world.switchSceneNow("First");
    EXPECT_EQ(world.pendingSceneLoad("MainMenu"), nullptr);
    auto op = world.loadSceneAsync("MainMenu");
    op->allowSceneActivation = false;
    for (int i = 0; i < 20; ++i) {
        world.frame();
    }
    EXPECT_EQ(world.pendingSceneLoad("MainMenu"), op);
    EXPECT_EQ(world.pendingSceneLoad("First"), nullptr);
    // Released through the handle that was looked up, then checked through op: both must refer to
    // one operation.
    world.pendingSceneLoad("MainMenu")->allowSceneActivation = true;
    world.frame();
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(world.activeScene()->name(), "MainMenu");
    EXPECT_EQ(world.pendingSceneLoad("MainMenu"), nullptr);
}

TEST_F(SceneFixture, AFailedBuildKeepsTheSceneThatWasThere) {
    world.switchSceneNow("MainMenu");
    auto cap = std::make_shared<rl::CaptureSink>();
    // The logger is shared by the process, so the sink is taken out again right after the failing
    // switch.
    rl::logger().addSink(cap);
    EXPECT_FALSE(world.switchSceneNow("Broken"));
    rl::logger().removeSink(cap);
    EXPECT_EQ(world.activeScene()->name(), "MainMenu");
    EXPECT_EQ(world.find("Half"), nullptr);
    EXPECT_TRUE(cap->contains("Scene 'Broken' couldn't be loaded: bad data"));
}

TEST_F(SceneFixture, LiveReferenceOutlivesItsSceneWithItsLastValues) {
    world.switchSceneNow("MainMenu");
    ASSERT_TRUE(Menu::instance);
    Menu::instance->season = 3;
    world.loadScene("GameScene");
    world.frame();
    EXPECT_FALSE(Menu::instance) << "no live menu in the driving scene";
    EXPECT_EQ(Menu::instance.get(), nullptr);
    ASSERT_NE(Menu::instance.last(), nullptr);
    EXPECT_EQ(Menu::instance.last()->season, 3);
    // Reads the last element through the vector's heap buffer, which would be freed memory if the
    // component had been destroyed with its scene.
    EXPECT_EQ(Menu::instance.last()->big[999], 7);
    EXPECT_EQ(Menu::instance.last()->gameObject(), nullptr);
    // Arrow access demands a live object and throws, whereas last() still hands out the old one
    // for reading.
    EXPECT_THROW(Menu::instance->season = 1, rl::MissingReference);
    world.loadScene("MainMenu");
    world.frame();
    EXPECT_TRUE(Menu::instance);
    EXPECT_EQ(Menu::instance->season, 0) << "a new menu starts from its own values";
}

TEST(World, SameSeedSameNumbers) {
    rl::World a(rl::WorldOptions{nullptr, 42});
    rl::World b(rl::WorldOptions{nullptr, 42});
    rl::World c(rl::WorldOptions{nullptr, 43});
    std::vector<int> va, vb, vc;
    // With four possible values, single draws often agree across seeds. Comparing a hundred in
    // order makes the sequences tell the seeds apart.
    for (int i = 0; i < 100; ++i) {
        va.push_back(a.random().rangeInclusive(0, 3));
        vb.push_back(b.random().rangeInclusive(0, 3));
        vc.push_back(c.random().rangeInclusive(0, 3));
    }
    EXPECT_EQ(va, vb);
    EXPECT_NE(va, vc);
}

TEST(World, BackgroundStopsFramesButNotRealTime) {
    rl::World w;
    int updates = 0;
    struct Counter : rl::Component {
        int* n = nullptr;
        void Update() override { ++*n; }
    };
    // Update writes through n without a check, so it must be set before the first frame.
    w.createObject("C")->AddComponent<Counter>()->n = &updates;
    w.runFrames(10);
    w.setApplicationPaused(true);
    w.runSeconds(5);
    EXPECT_EQ(updates, 10);
    w.setApplicationPaused(false);
    w.frame();
    EXPECT_EQ(updates, 11);
    // Eleven frames of 1/60 s plus the 5 s in the background give about 5.183 s of real time. The
    // frame after the pause would span those 5 s, but its deltaTime is held to 1/3 s.
    EXPECT_NEAR(w.time().unscaledTime, 11.0 / 60 + 5, 1e-6);
    EXPECT_NEAR(w.time().deltaTime, 1.0 / 3, 1e-6) << "a long frame is cut for game time";
}

TEST(World, TimeScaleLastWriteWinsAndSmoothFollows) {
    rl::World w;
    w.setTimeScale(0.5f);
    w.setTimeScale(0.0f);
    w.setTimeScale(2.0f);
    w.runFrames(30);
    EXPECT_FLOAT_EQ(w.timeScale(), 2.0f);
    // 30 frames of 1/60 s at scale 2 make 1.0 s of game time, and each frame's step is 2/60 s.
    EXPECT_NEAR(w.time().time, 1.0, 1e-9);
    EXPECT_NEAR(w.time().smoothDeltaTime, 2.0 / 60, 1e-6);
    w.setTimeScale(-1.0f);
    EXPECT_FLOAT_EQ(w.timeScale(), 2.0f) << "a negative scale is refused";
}

} // namespace

namespace {
struct Wallet {
    int cash = 0;
};
TEST(World, ServicesAreFoundByTypeAndBelongToOneWorld) {
    // Declared before the worlds so that it outlives them; provide() is given its address.
    Wallet wallet;
    rl::World a;
    rl::World b;
    a.provide(&wallet);
    EXPECT_EQ(a.service<Wallet>(), &wallet);
    EXPECT_EQ(b.service<Wallet>(), nullptr);
    // The type is spelled out because it can't be deduced from nullptr. Providing null withdraws
    // the service.
    a.provide<Wallet>(nullptr);
    EXPECT_EQ(a.service<Wallet>(), nullptr);
}
} // namespace
