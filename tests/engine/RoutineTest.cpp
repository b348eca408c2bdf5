#include "Probe.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

using namespace rltest;

namespace {

// Owns routines for the tests and counts what they did.
class Runner : public rl::Component {
public:
    std::vector<std::string> log;
    std::int64_t frameAt() const { return world().time().frameCount; }

    rl::Routine twoSteps() {
        log.push_back("begin@" + std::to_string(frameAt()));
        co_await rl::NextFrame();
        log.push_back("next@" + std::to_string(frameAt()));
        co_await rl::EndOfFrame();
        log.push_back("end@" + std::to_string(frameAt()));
    }
    rl::Routine scaled(double s) {
        co_await rl::WaitForSeconds(s);
        log.push_back("scaled@" + std::to_string(frameAt()));
    }
    rl::Routine real(double s) {
        co_await rl::WaitForSecondsRealtime(s);
        log.push_back("real@" + std::to_string(frameAt()));
    }
    rl::Routine until(const bool* flag) {
        co_await rl::WaitUntil([flag] { return *flag; });
        log.push_back("until@" + std::to_string(frameAt()));
    }
    rl::Routine loop() {
        for (;;) {
            co_await rl::NextFrame();
            log.push_back("tick");
        }
    }
    rl::Routine parent() {
        log.push_back("parent starts");
        co_await rl::WaitFor(StartCoroutine(child()));
        log.push_back("parent resumes@" + std::to_string(frameAt()));
    }
    rl::Routine child() {
        co_await rl::NextFrame();
        co_await rl::NextFrame();
        log.push_back("child done@" + std::to_string(frameAt()));
    }
    rl::Routine selfDeactivating() {
        co_await rl::NextFrame();
        gameObject()->SetActive(false);
        log.push_back("runs on to its next wait");
        co_await rl::NextFrame();
        log.push_back("never");
    }
    rl::Routine async(std::shared_ptr<rl::AsyncOperation> op) {
        co_await rl::WaitFor(op);
        log.push_back("async@" + std::to_string(frameAt()));
    }
    rl::Routine throws() {
        co_await rl::NextFrame();
        throw std::runtime_error("boom");
    }
};

struct RoutineFixture : ::testing::Test {
    rl::World world;
    Runner* runner = nullptr;
    void SetUp() override { runner = world.createObject("Runner")->AddComponent<Runner>(); }
};

TEST_F(RoutineFixture, StartRunsToTheFirstWaitThenFollowsTheFrame) {
    world.frame(); // frame 1
    runner->StartCoroutine(runner->twoSteps());
    EXPECT_EQ(runner->log, std::vector<std::string>{"begin@1"});
    world.frame();
    world.frame();
    EXPECT_EQ(runner->log, (std::vector<std::string>{"begin@1", "next@2", "end@2"}));
    EXPECT_EQ(world.routineCount(), 0u);
}

struct WaitCase {
    const char* name;
    float timeScale;
    double seconds;
    bool realTime;
    std::int64_t expectedFrame; // 0: never within 200 frames
};

// Cases show by name in test listings.
void PrintTo(const WaitCase& c, std::ostream* os) {
    *os << c.name;
}

class WaitTable : public ::testing::TestWithParam<WaitCase> {};

TEST_P(WaitTable, ResumesOnTheRightFrame) {
    const WaitCase& c = GetParam();
    rl::World world;
    auto* r = world.createObject("R")->AddComponent<Runner>();
    world.setTimeScale(c.timeScale);
    world.frame(); // frame 1, time 1/60 (or 0 at scale 0)
    r->StartCoroutine(c.realTime ? r->real(c.seconds) : r->scaled(c.seconds));
    world.runFrames(199);
    if (c.expectedFrame == 0) {
        EXPECT_TRUE(r->log.empty());
    } else {
        ASSERT_EQ(r->log.size(), 1u);
        EXPECT_EQ(r->log[0], std::string(c.realTime ? "real@" : "scaled@") + std::to_string(c.expectedFrame));
    }
}

// At 1/60 s a frame, a wait of one second started on frame 1 ends on frame 61.
const WaitCase kWaits[] = {
    {"ScaledSecond", 1.0f, 1.0, false, 61},
    {"ScaledStandsStillAtScaleZero", 0.0f, 1.0, false, 0},
    {"ScaledAtHalfSpeedTakesTwice", 0.5f, 1.0, false, 121},
    {"RealSecondAtScaleZero", 0.0f, 1.0, true, 61},
    {"RealSecondAtScaleOne", 1.0f, 1.0, true, 61},
    {"ZeroSecondsIsTheNextFrame", 1.0f, 0.0, false, 2},
    {"ThreeRealSecondsAtScaleZero", 0.0f, 3.0, true, 181},
};

INSTANTIATE_TEST_SUITE_P(Waits, WaitTable, ::testing::ValuesIn(kWaits),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(RoutineFixture, ConditionIsTestedOnceAFrame) {
    bool flag = false;
    world.frame();
    runner->StartCoroutine(runner->until(&flag));
    world.runFrames(3);
    EXPECT_TRUE(runner->log.empty());
    flag = true;
    world.frame(); // frame 5
    EXPECT_EQ(runner->log, std::vector<std::string>{"until@5"});
}

TEST_F(RoutineFixture, StoppedByHandleNeverResumes) {
    auto h = runner->StartCoroutine(runner->loop());
    world.runFrames(2);
    runner->StopCoroutine(h);
    world.runFrames(3);
    EXPECT_EQ(runner->log.size(), 2u);
    EXPECT_FALSE(world.routineRunning(h));
}

TEST_F(RoutineFixture, DeactivatingAParentEndsEveryRoutineUnderIt) {
    auto* child = world.createObject("Child", runner->gameObject());
    auto* other = child->AddComponent<Runner>();
    runner->StartCoroutine(runner->loop());
    other->StartCoroutine(other->loop());
    other->StartCoroutine(other->scaled(0.5));
    world.frame();
    runner->gameObject()->SetActive(false);
    EXPECT_EQ(world.routineCount(), 0u);
    runner->gameObject()->SetActive(true);
    world.runFrames(60);
    EXPECT_EQ(runner->log.size(), 1u) << "reactivation does not bring routines back";
    EXPECT_EQ(other->log.size(), 1u);
}

TEST_F(RoutineFixture, ARoutineThatDeactivatesItsObjectEndsAtItsNextWait) {
    runner->StartCoroutine(runner->selfDeactivating());
    world.runFrames(5);
    EXPECT_EQ(runner->log, std::vector<std::string>{"runs on to its next wait"});
}

TEST_F(RoutineFixture, AWaitedRoutineHandsBackWhenItEnds) {
    world.frame();
    runner->StartCoroutine(runner->parent());
    world.runFrames(4);
    ASSERT_EQ(runner->log.size(), 3u);
    EXPECT_EQ(runner->log[1], "child done@3");
    EXPECT_EQ(runner->log[2], "parent resumes@4");
}

TEST_F(RoutineFixture, WaitsForAnAsyncOperation) {
    auto op = std::make_shared<rl::AsyncOperation>();
    world.frame();
    runner->StartCoroutine(runner->async(op));
    world.runFrames(3);
    EXPECT_TRUE(runner->log.empty());
    op->finish();
    world.frame();
    EXPECT_EQ(runner->log, std::vector<std::string>{"async@5"});
}

TEST_F(RoutineFixture, RefusedOnAnInactiveObject) {
    runner->gameObject()->SetActive(false);
    auto cap = std::make_shared<rl::CaptureSink>();
    rl::logger().addSink(cap);
    auto h = runner->StartCoroutine(runner->loop());
    rl::logger().removeSink(cap);
    EXPECT_FALSE(h);
    EXPECT_EQ(cap->size(), 1u);
}

TEST_F(RoutineFixture, AThrowingRoutineIsLoggedAndEnds) {
    auto cap = std::make_shared<rl::CaptureSink>();
    rl::logger().addSink(cap);
    runner->StartCoroutine(runner->throws());
    world.runFrames(3);
    rl::logger().removeSink(cap);
    EXPECT_EQ(world.routineCount(), 0u);
    ASSERT_EQ(cap->size(), 1u);
    EXPECT_NE(cap->entries()[0].text.find("boom"), std::string::npos);
}

TEST_F(RoutineFixture, DestroyingTheOwnerEndsItsRoutines) {
    runner->StartCoroutine(runner->loop());
    world.destroy(runner->gameObject());
    world.runFrames(3);
    EXPECT_EQ(world.routineCount(), 0u);
}

// Routines of every kind of wait that are due in one frame resume in the order they started, which is
// what keeps a replay's timeline the same byte for byte.
class Mixer : public rl::Component {
public:
    std::vector<std::string> log;
    bool flag = false;
    rl::Routine wait(std::string name, int kind) {
        for (int round = 0; round < 3; ++round) {
            switch (kind) {
            case 0:
                co_await rl::NextFrame();
                break;
            case 1:
                co_await rl::WaitForSeconds(0.0);
                break;
            case 2:
                co_await rl::WaitForSecondsRealtime(0.0);
                break;
            default: {
                // A condition with state of its own, more than a function object keeps inline.
                int seen = 0;
                const double since = 0.5;
                co_await rl::WaitUntil(
                    [this, pseen = &seen, since, kind] { return ++*pseen > 0 && flag && since + kind > 0; });
                break;
            }
            }
            log.push_back(name);
        }
    }
};

TEST(Routines, DueRoutinesResumeInTheOrderTheyStartedWhateverTheirWait) {
    rl::World world;
    auto* m = world.createObject("M")->AddComponent<Mixer>();
    m->flag = true;
    const char* names[] = {"a", "b", "c", "d", "e", "f", "g", "h"};
    for (int i = 0; i < 8; ++i) {
        m->StartCoroutine(m->wait(names[i], (i * 3) % 4));
    }
    world.runFrames(3);
    std::vector<std::string> once(std::begin(names), std::end(names));
    std::vector<std::string> expected;
    for (int r = 0; r < 3; ++r) {
        expected.insert(expected.end(), once.begin(), once.end());
    }
    EXPECT_EQ(m->log, expected);
    EXPECT_EQ(world.routineCount(), 0u);
}

class Stopper : public rl::Component {
public:
    std::vector<std::string> log;
    rl::RoutineHandle victim;
    rl::Routine killer() {
        co_await rl::NextFrame();
        log.push_back("killer");
        StopCoroutine(victim);
    }
    rl::Routine looping(std::string name) {
        for (;;) {
            co_await rl::NextFrame();
            log.push_back(name);
        }
    }
    rl::Routine whileFlag(const bool* flag) {
        co_await rl::WaitWhile([flag] { return *flag; });
        log.push_back("while ended");
    }
};

TEST(Routines, OneStoppedByAnEarlierOneInTheSameFrameNeverResumesAndItsHandleStaysDead) {
    rl::World world;
    auto* s = world.createObject("S")->AddComponent<Stopper>();
    s->StartCoroutine(s->killer());
    s->victim = s->StartCoroutine(s->looping("victim"));
    world.frame();
    EXPECT_EQ(s->log, std::vector<std::string>{"killer"});
    EXPECT_FALSE(world.routineRunning(s->victim));
    // The freed place goes to the next routine; the old handle must not reach it.
    const rl::RoutineHandle old = s->victim;
    const rl::RoutineHandle next = s->StartCoroutine(s->looping("next"));
    s->StopCoroutine(old);
    EXPECT_TRUE(world.routineRunning(next));
    EXPECT_NE(old, next);
    world.frame();
    EXPECT_EQ(s->log, (std::vector<std::string>{"killer", "next"}));
}

TEST(Routines, WaitWhileAndAnEmptyCondition) {
    rl::World world;
    auto* s = world.createObject("S")->AddComponent<Stopper>();
    bool flag = true;
    s->StartCoroutine(s->whileFlag(&flag));
    world.runFrames(3);
    EXPECT_TRUE(s->log.empty());
    flag = false;
    world.frame();
    EXPECT_EQ(s->log, std::vector<std::string>{"while ended"});

    struct Empty : rl::Component {
        bool done = false;
        rl::Routine run() {
            co_await rl::WaitUntil(std::function<bool()>{});
            done = true;
        }
    };
    auto* e = s->gameObject()->AddComponent<Empty>();
    e->StartCoroutine(e->run());
    world.frame();
    EXPECT_TRUE(e->done) << "an empty condition holds at once";
}

// A wait writes itself into the world's entry for its routine as the routine suspends. The entry can
// have moved by then: routines started inside the run grow the world's list.
class Spawner : public rl::Component {
public:
    std::vector<std::string> log;
    void note(const std::string& what) {
        log.push_back(what + "@" + std::to_string(world().time().frameCount));
    }
    rl::Routine timed(std::string name, double seconds, bool real) {
        if (real) {
            co_await rl::WaitForSecondsRealtime(seconds);
        } else {
            co_await rl::WaitForSeconds(seconds);
        }
        note(name);
    }
    rl::Routine spawner(int count) {
        co_await rl::NextFrame(); // what follows runs inside the frame's walk
        for (int i = 0; i < count; ++i) {
            StartCoroutine(timed("inner" + std::to_string(i), (i % 4) / 60.0, i % 2 == 1));
        }
        co_await rl::WaitForSeconds(0.5);
        note("spawner");
    }
};

TEST(Routines, TimedWaitsStartedInsideAnotherRoutinesRunFindTheirPlaceAfterTheListMoves) {
    rl::World world;
    auto* s = world.createObject("S")->AddComponent<Spawner>();
    world.frame(); // frame 1
    s->StartCoroutine(s->spawner(100));
    world.runFrames(40);
    // Started in frame 2's walk, none resumes in it: a wait of k frames' worth ends on frame 2 + k,
    // a wait of nothing on frame 3; each frame in the order they started. The spawner's own half
    // second, written after its list grew a hundredfold, ends on frame 32.
    std::vector<std::string> expected;
    for (int frame = 3; frame <= 5; ++frame) {
        for (int i = 0; i < 100; ++i) {
            if (2 + std::max(1, i % 4) == frame) {
                expected.push_back("inner" + std::to_string(i) + "@" + std::to_string(frame));
            }
        }
    }
    expected.push_back("spawner@32");
    EXPECT_EQ(s->log, expected);
    EXPECT_EQ(world.routineCount(), 0u);
}

// The frame's walk reads the world's list of routines in place. Routines started during the walk grow
// the list, which moves: from a routine's run, from a condition, and from a routine's locals as they go
// at its end. The walk goes on from where it was each time: every routine after them resumes once, in
// the order they started, and those started wait for a later frame.
class Grower : public rl::Component {
public:
    std::vector<std::string> log;
    void note(const std::string& what) {
        log.push_back(what + "@" + std::to_string(world().time().frameCount));
    }
    void grow() {
        for (int i = 0; i < 300; ++i) {
            StartCoroutine(quiet());
        }
    }
    rl::Routine quiet() {
        note("quiet");
        co_await rl::WaitForSeconds(100);
    }
    rl::Routine ticker(std::string name) {
        for (;;) {
            co_await rl::NextFrame();
            note(name);
        }
    }
    rl::Routine growsInItsRun() {
        co_await rl::NextFrame();
        grow();
        note("grew");
        co_await rl::NextFrame();
        note("after");
    }
    bool grown = false;
    bool growOnce() {
        if (!grown) {
            grown = true;
            grow();
            return false;
        }
        return true;
    }
    rl::Routine growsInACondition() {
        co_await rl::WaitUntil([this] { return growOnce(); });
        note("condition");
    }
    struct GrowsAsItGoes {
        Grower* owner;
        ~GrowsAsItGoes() { owner->grow(); }
    };
    rl::Routine growsAsItEnds() {
        const GrowsAsItGoes local{this};
        co_await rl::NextFrame();
        note("ends");
    }
};

TEST(Routines, TheWalkFindsItsPlaceAgainAfterRoutinesStartedInItMoveTheList) {
    rl::World world;
    auto* g = world.createObject("G")->AddComponent<Grower>();
    world.frame(); // frame 1
    g->StartCoroutine(g->ticker("t0"));
    g->StartCoroutine(g->growsInItsRun());
    g->StartCoroutine(g->ticker("t1"));
    g->StartCoroutine(g->growsInACondition());
    g->StartCoroutine(g->ticker("t2"));
    g->StartCoroutine(g->growsAsItEnds());
    g->StartCoroutine(g->ticker("t3"));
    world.frame(); // frame 2
    world.frame();
    std::vector<std::string> expected = {"t0@2", "grew@2",  "t1@2", "t2@2",        "ends@2", "t3@2",
                                         "t0@3", "after@3", "t1@3", "condition@3", "t2@3",   "t3@3"};
    std::vector<std::string> seen;
    int quiet = 0;
    for (const std::string& line : g->log) {
        if (line == "quiet@2") {
            ++quiet;
        } else {
            seen.push_back(line);
        }
    }
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(quiet, 900) << "each started once, in frame 2, and none resumed";
    EXPECT_EQ(world.routineCount(), 904u);
}

TEST(Routines, TimeScaleZeroThenBackHoldsScaledWaitsOnlyAndAZeroWaitIsStillTheNextFrame) {
    rl::World world;
    auto* s = world.createObject("S")->AddComponent<Spawner>();
    world.frame(); // frame 1, 1/60 s
    s->StartCoroutine(s->timed("scaled", 1.0, false));
    s->StartCoroutine(s->timed("real", 1.0, true));
    world.runFrames(10); // frames 2-11
    world.setTimeScale(0);
    world.runFrames(8); // frames 12-19: scaled time stands still
    s->StartCoroutine(s->timed("zero", 0.0, false));
    s->StartCoroutine(s->timed("held", 0.25, false));
    world.runFrames(22); // frames 20-41
    world.setTimeScale(1);
    world.runFrames(100);
    // 10 frames of scaled time before the pause and 50 after it make the second; the quarter second
    // started in the pause takes 15 frames from its end.
    EXPECT_EQ(s->log, (std::vector<std::string>{"zero@20", "held@56", "real@61", "scaled@91"}));
}

// A routine stopped while it waits, by one that waits for the same and resumes just before it, never
// resumes, whatever it waits for; a routine the stopper starts in the same pass takes the freed place
// and resumes on the next frame.
struct StopCase {
    const char* name;
    int kind;
};

void PrintTo(const StopCase& c, std::ostream* os) {
    *os << c.name;
}

class Stoppable : public rl::Component {
public:
    std::vector<std::string> log;
    bool flag = true;
    std::shared_ptr<rl::AsyncOperation> op = std::make_shared<rl::AsyncOperation>();
    rl::RoutineHandle victim;
    void note(const std::string& what) {
        log.push_back(what + "@" + std::to_string(world().time().frameCount));
    }
    rl::Routine waitOnce(int kind, bool kills) {
        switch (kind) {
        case 0:
            co_await rl::NextFrame();
            break;
        case 1:
            co_await rl::WaitForSeconds(0.0);
            break;
        case 2:
            co_await rl::WaitForSecondsRealtime(0.0);
            break;
        case 3:
            co_await rl::WaitUntil([this] { return flag; });
            break;
        case 4:
            co_await rl::WaitFor(op);
            break;
        case 5:
            co_await rl::WaitFor(rl::RoutineHandle{});
            break;
        case 6:
            co_await rl::EndOfFrame();
            break;
        default:
            co_await rl::WaitForFixedUpdate();
            break;
        }
        if (kills) {
            StopCoroutine(victim);
            StartCoroutine(after());
            note("killer");
        } else {
            note("victim");
        }
    }
    rl::Routine after() {
        co_await rl::WaitForSeconds(0.0);
        note("after");
    }
};

class StopWhileWaiting : public ::testing::TestWithParam<StopCase> {};

TEST_P(StopWhileWaiting, NeverResumesAndItsPlaceGoesToTheNext) {
    rl::WorldOptions options;
    options.fixedDeltaTime = static_cast<float>(1.0 / 60.0); // one physics step a frame
    rl::World world(std::move(options));
    auto* s = world.createObject("S")->AddComponent<Stoppable>();
    s->op->finish();
    world.frame(); // frame 1
    s->StartCoroutine(s->waitOnce(GetParam().kind, true));
    s->victim = s->StartCoroutine(s->waitOnce(GetParam().kind, false));
    world.runFrames(4);
    EXPECT_EQ(s->log, (std::vector<std::string>{"killer@2", "after@3"}));
    EXPECT_FALSE(world.routineRunning(s->victim));
    EXPECT_EQ(world.routineCount(), 0u);
}

const StopCase kStopCases[] = {
    {"NextFrame", 0}, {"Seconds", 1},      {"RealSeconds", 2}, {"Until", 3},
    {"Async", 4},     {"EndedRoutine", 5}, {"EndOfFrame", 6},  {"FixedUpdate", 7},
};

INSTANTIATE_TEST_SUITE_P(Waits, StopWhileWaiting, ::testing::ValuesIn(kStopCases),
                         [](const auto& p) { return std::string(p.param.name); });

// Whether a routine is running decides whether a stop ends it at once or at its next wait. A
// condition runs between routines, none of them running: a routine it stops ends at once. A routine
// whose run starts another is still running while the other runs: stopped from there, it runs on to
// its next wait and ends there.
class Interrupter : public rl::Component {
public:
    std::vector<std::string> log;
    rl::RoutineHandle target;
    void note(const std::string& what) {
        log.push_back(what + "@" + std::to_string(world().time().frameCount));
    }
    rl::Routine ticking() {
        for (;;) {
            co_await rl::NextFrame();
            note("tick");
        }
    }
    rl::Routine stoppingFromACondition() {
        co_await rl::WaitUntil([this] {
            StopCoroutine(target);
            return false;
        });
    }
    rl::Routine starter() {
        co_await rl::NextFrame();
        StartCoroutine(stopsItsStarter());
        note("starter runs on");
        co_await rl::NextFrame();
        note("never");
    }
    rl::Routine stopsItsStarter() {
        StopCoroutine(target);
        co_await rl::NextFrame();
        note("child");
    }
};

TEST(Routines, StoppedByAConditionItEndsAtOnceAndByARoutineItStartedAtItsNextWait) {
    rl::World world;
    auto* s = world.createObject("S")->AddComponent<Interrupter>();
    world.frame(); // frame 1
    s->target = s->StartCoroutine(s->ticking());
    const rl::RoutineHandle stopper = s->StartCoroutine(s->stoppingFromACondition());
    world.runFrames(3);
    EXPECT_EQ(s->log, std::vector<std::string>{"tick@2"}) << "stopped by the condition right after it ran";
    EXPECT_FALSE(world.routineRunning(s->target));

    s->StopCoroutine(stopper);
    s->log.clear();
    s->target = s->StartCoroutine(s->starter());
    world.runFrames(3); // frames 5-7
    EXPECT_EQ(s->log, (std::vector<std::string>{"starter runs on@5", "child@6"}));
    EXPECT_FALSE(world.routineRunning(s->target));
}

// Waits for the end of the frame and for a physics step set the world's own flags: a routine that
// takes turns between them resumes after each in order, once a frame for the physics step even when a
// frame takes two steps.
class Stepper : public rl::Component {
public:
    std::vector<std::string> log;
    void note(const std::string& what) {
        log.push_back(what + "@" + std::to_string(world().time().frameCount));
    }
    rl::Routine run() {
        co_await rl::WaitForFixedUpdate();
        note("step");
        co_await rl::WaitForFixedUpdate();
        note("step");
        co_await rl::EndOfFrame();
        note("end");
        co_await rl::EndOfFrame();
        note("end");
        co_await rl::WaitForFixedUpdate();
        note("step");
        co_await rl::WaitForSeconds(0.0);
        note("seconds");
    }
};

TEST(Routines, EndOfFrameAndPhysicsStepWaitsTakeTurns) {
    rl::WorldOptions options;
    options.fixedDeltaTime = static_cast<float>(1.0 / 120.0); // two physics steps a frame
    rl::World world(std::move(options));
    auto* s = world.createObject("S")->AddComponent<Stepper>();
    world.frame(); // frame 1
    s->StartCoroutine(s->run());
    world.runFrames(8);
    EXPECT_EQ(s->log,
              (std::vector<std::string>{"step@2", "step@3", "end@3", "end@4", "step@5", "seconds@6"}));
    EXPECT_EQ(world.routineCount(), 0u);
}

// While every routine waits for a time that has not come, frames skip the walk; each way a new or
// nearer wait can come about must bring it back in time. Every case has a routine waiting ten seconds
// (so that frames skip) and then makes a wait of another kind or a nearer one in its own way.
class Sleeper : public rl::Component {
public:
    std::vector<std::string> log;
    bool flag = false;
    bool startInUpdate = false;
    void note(const std::string& what) {
        log.push_back(what + "@" + std::to_string(world().time().frameCount));
    }
    void Update() override {
        if (startInUpdate) {
            startInUpdate = false;
            StartCoroutine(seconds(0.5, "from Update"));
        }
    }
    rl::Routine seconds(double s, std::string what) {
        co_await rl::WaitForSeconds(s);
        note(what);
    }
    rl::Routine realSeconds(double s) {
        co_await rl::WaitForSecondsRealtime(s);
        note("real");
    }
    rl::Routine endOfFrameThenSeconds() {
        co_await rl::EndOfFrame();
        note("end");
        co_await rl::WaitForSeconds(0.5);
        note("after the end");
    }
    rl::Routine stepThenSeconds() {
        co_await rl::WaitForSeconds(0.1); // a physics step comes before the frame's walk: not the first
        note("tenth");
        co_await rl::WaitForFixedUpdate();
        note("step");
        co_await rl::WaitForSeconds(0.5);
        note("after the step");
    }
    rl::Routine nearerAfterFarther() {
        co_await rl::WaitForSeconds(1.0);
        note("one second");
        co_await rl::WaitForSeconds(0.25); // nearer than the ten-second wait
        note("a quarter more");
    }
    rl::Routine starter() {
        co_await rl::WaitForSeconds(1.0);
        StartCoroutine(seconds(0.25, "started inside"));
    }
    rl::Routine ticks() {
        for (int i = 0; i < 3; ++i) {
            co_await rl::NextFrame();
            note("tick");
        }
    }
    rl::Routine untilFlag() {
        co_await rl::WaitUntil([this] { return flag; });
        note("until");
    }
};

struct SkipCase {
    const char* name;
    void (*start)(Sleeper&); // on frame 5, after the frames of the ten-second wait alone
    std::vector<std::string> expected;
};
void PrintTo(const SkipCase& c, std::ostream* os) {
    *os << c.name;
}

class SkippedWalk : public ::testing::TestWithParam<SkipCase> {};

TEST_P(SkippedWalk, MissesNoWait) {
    const SkipCase& c = GetParam();
    rl::World world; // 1/60 s a frame: half a second from frame 5 ends on frame 35
    auto* s = world.createObject("S")->AddComponent<Sleeper>();
    world.frame(); // frame 1
    s->StartCoroutine(s->seconds(10.0, "ten seconds"));
    world.runFrames(4); // frames 2-5: the walk learns there is nothing to do for ten seconds
    c.start(*s);
    for (int f = 6; f <= 100; ++f) {
        s->flag = f == 40; // the condition holds on frame 40 only
        world.frame();
    }
    EXPECT_EQ(s->log, c.expected);
}

const SkipCase kSkips[] = {
    {"StartedOutsideAnyRoutine", [](Sleeper& s) { s.StartCoroutine(s.seconds(0.5, "half")); }, {"half@35"}},
    {"StartedInUpdate", [](Sleeper& s) { s.startInUpdate = true; }, {"from Update@36"}},
    {"OnTheOtherClock", [](Sleeper& s) { s.StartCoroutine(s.realSeconds(0.5)); }, {"real@35"}},
    {"AfterTheEndOfAFrame",
     [](Sleeper& s) { s.StartCoroutine(s.endOfFrameThenSeconds()); },
     {"end@6", "after the end@36"}},
    {"AfterAPhysicsStep",
     [](Sleeper& s) { s.StartCoroutine(s.stepThenSeconds()); },
     {"tenth@11", "step@12", "after the step@42"}},
    {"ANearerWaitAfterAFartherOne",
     [](Sleeper& s) { s.StartCoroutine(s.nearerAfterFarther()); },
     {"one second@65", "a quarter more@80"}},
    {"StartedInsideAnotherRoutine", [](Sleeper& s) { s.StartCoroutine(s.starter()); }, {"started inside@80"}},
    {"TheNextFrame", [](Sleeper& s) { s.StartCoroutine(s.ticks()); }, {"tick@6", "tick@7", "tick@8"}},
    {"ACondition", [](Sleeper& s) { s.StartCoroutine(s.untilFlag()); }, {"until@40"}},
};

INSTANTIATE_TEST_SUITE_P(Routines, SkippedWalk, ::testing::ValuesIn(kSkips),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(Routines, ASkippedWalkStillResumesTheFarthestWaitOnTime) {
    rl::World world;
    auto* s = world.createObject("S")->AddComponent<Sleeper>();
    world.frame(); // frame 1
    s->StartCoroutine(s->seconds(1.0, "one"));
    s->StartCoroutine(s->seconds(2.0, "two"));
    world.setTimeScale(0.5f); // scaled waits take twice the frames from frame 2 on
    world.runFrames(300);
    world.setTimeScale(1.0f);
    EXPECT_EQ(s->log, (std::vector<std::string>{"one@121", "two@241"}));
}

// ---------------------------------------------------------------------------------------------------

class Ticker : public rl::Component {
public:
    std::vector<std::int64_t> at;
    void Tick() { at.push_back(world().time().frameCount); }
    void Other() {}
    static void describe(rl::ClassBuilder<Ticker>& c) {
        c.op("Tick", &Ticker::Tick).op("Other", &Ticker::Other);
    }
};

struct InvokeFixture : ::testing::Test {
    rl::World world;
    Ticker* t = nullptr;
    void SetUp() override {
        rl::registerClass<Ticker>("Ticker");
        t = world.createObject("T")->AddComponent<Ticker>();
        world.frame(); // frame 1
    }
};

TEST_F(InvokeFixture, OnceAfterADelay) {
    t->Invoke("Tick", 0.5f);
    world.runFrames(60);
    EXPECT_EQ(t->at, std::vector<std::int64_t>{31});
}

TEST_F(InvokeFixture, RepeatingUntilCancelledByName) {
    t->InvokeRepeating("Tick", 1.0f, 1.0f);
    t->InvokeRepeating("Other", 1.0f, 1.0f);
    world.runFrames(180); // to frame 181
    EXPECT_EQ(t->at, (std::vector<std::int64_t>{61, 121, 181}));
    t->CancelInvoke("Tick");
    EXPECT_FALSE(t->IsInvoking("Tick"));
    EXPECT_TRUE(t->IsInvoking("Other"));
    world.runFrames(120);
    EXPECT_EQ(t->at.size(), 3u);
    t->CancelInvoke();
    EXPECT_FALSE(t->IsInvoking());
}

TEST_F(InvokeFixture, TwoRepeatingCallsOfOneNameStack) {
    t->InvokeRepeating("Tick", 1.0f, 1.0f);
    t->InvokeRepeating("Tick", 1.0f, 1.0f);
    world.runFrames(60);
    EXPECT_EQ(t->at.size(), 2u);
}

TEST_F(InvokeFixture, StandsStillAtTimeScaleZero) {
    t->Invoke("Tick", 0.1f);
    world.setTimeScale(0);
    world.runFrames(100);
    EXPECT_TRUE(t->at.empty());
    world.setTimeScale(1);
    world.runFrames(10);
    EXPECT_EQ(t->at.size(), 1u);
}

TEST_F(InvokeFixture, GoesOnWhileTheObjectIsInactiveAndEndsWithIt) {
    t->InvokeRepeating("Tick", 0.0f, 0.5f);
    t->gameObject()->SetActive(false);
    world.runFrames(60); // due at frames 2, 31 and 61
    EXPECT_EQ(t->at.size(), 3u);
    rl::Ref<Ticker> ref(t);
    world.destroy(t->gameObject());
    world.runFrames(60); // the calls went with the component: nothing runs on freed memory
    EXPECT_FALSE(ref);
}

TEST_F(InvokeFixture, AnUnknownOperationIsRefusedWithAWarning) {
    auto cap = std::make_shared<rl::CaptureSink>();
    rl::logger().addSink(cap);
    t->Invoke("Nope", 0);
    rl::logger().removeSink(cap);
    EXPECT_TRUE(cap->contains("Trying to Invoke method: Ticker.Nope couldn't be called."));
    EXPECT_FALSE(t->IsInvoking());
}

} // namespace
