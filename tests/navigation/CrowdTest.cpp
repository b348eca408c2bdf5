// Many agents: they keep apart, come and go with their objects, and walk the same way every run.
#include "NavigationFixture.h"

#include <DetourCrowd.h>
#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

using namespace navtest;

namespace {

// A square of ground size metres across, its top at y = 0, with a 2 m crate in the middle of every
// 6 m cell, half cells each way from the middle.
void crateSquare(rl::World& world, float size, int half) {
    rl::GameObject* ground = world.createObject("Square");
    ground->transform().setPosition({0, -0.1f, 0});
    ground->AddComponent<rl::NavMeshSource>()->size = {size, 0.2f, size};
    for (int x = -half; x < half; ++x) {
        for (int z = -half; z < half; ++z) {
            rl::GameObject* crate = world.createObject("Crate");
            crate->transform().setPosition(
                {6.0f * static_cast<float>(x) + 3, 0.5f, 6.0f * static_cast<float>(z) + 3});
            crate->AddComponent<rl::NavMeshObstacle>()->size = {2, 1, 2};
        }
    }
}

// Walkers as the stops' passengers are (0.4 m wide, 3 m/s), each made under parent and listed in the
// order made.
struct Walkers {
    rl::World& world;
    rl::GameObject* parent;
    std::vector<rl::NavMeshAgent*> agents;

    rl::NavMeshAgent* add(const std::string& name, const rl::Vec3& at) {
        rl::GameObject* o = world.createObject(name, parent);
        o->transform().setPosition(at);
        rl::NavMeshAgent* agent = o->AddComponent<rl::NavMeshAgent>();
        agent->radius = 0.4f;
        agent->speed = 3.0f;
        agents.push_back(agent);
        return agent;
    }
};

// A square 30 m x 30 m, its top at y = 0.
class Square : public NavigationFixture {
public:
    Square() { pavement("Square", 0, 0, 30, 30); }

    float closest(const std::vector<rl::NavMeshAgent*>& agents) const {
        float best = std::numeric_limits<float>::infinity();
        for (std::size_t i = 0; i < agents.size(); ++i) {
            for (std::size_t j = i + 1; j < agents.size(); ++j) {
                best = std::min(best, flatDistance(where(agents[i]), where(agents[j])));
            }
        }
        return best;
    }
};

TEST_F(Square, TwoAgentsWalkingHeadOnPassEachOther) {
    rl::NavMeshAgent* a = walker("A", {-10, 0, 0});
    rl::NavMeshAgent* b = walker("B", {10, 0, 0});
    a->SetDestination({10, 0, 0});
    b->SetDestination({-10, 0, 0});
    float nearest = std::numeric_limits<float>::infinity();
    for (int i = 0; i < 600; ++i) {
        frames(1);
        nearest = std::min(nearest, closest({a, b}));
    }
    EXPECT_GE(nearest, 0.8f * (a->radius + b->radius));
    EXPECT_LT(distance(where(a), {10, 0, 0}), 0.2f);
    EXPECT_LT(distance(where(b), {-10, 0, 0}), 0.2f);
}

TEST_F(Square, AgentsSentToOnePointCrowdAroundItWithoutOverlapping) {
    std::vector<rl::NavMeshAgent*> agents;
    for (int i = 0; i < 6; ++i) {
        agents.push_back(walker("P" + std::to_string(i), {-8.0f + 3.0f * static_cast<float>(i), 0, -10}));
        agents.back()->SetDestination({0, 0, 8});
    }
    frames(900);
    EXPECT_GE(closest(agents), 0.8f * 2 * agents[0]->radius);
    for (const rl::NavMeshAgent* agent : agents) {
        EXPECT_LT(flatDistance(where(agent), {0, 0, 8}), 3.0f) << agent->gameObject()->name();
    }
}

// Walkers sent to a bus door, with others standing or walking near it. Like passengers boarding, a
// walker within 0.1 m of the door is taken out (every quarter of a second); each must get there.
struct DoorCase {
    const char* name;
    std::vector<rl::Vec3> walkers;    // sent to the door at (0, 0, 0)
    std::vector<rl::Vec3> bystanders; // standing, with no destination
};
void PrintTo(const DoorCase& c, std::ostream* os) {
    *os << c.name;
}

class ToTheDoor : public Square, public ::testing::WithParamInterface<DoorCase> {
public:
    rl::NavMeshAgent* passenger(const std::string& name, const rl::Vec3& at) {
        rl::NavMeshAgent* agent = walker(name, at);
        agent->radius = 0.4f; // the game's passengers
        agent->speed = 3.0f;
        return agent;
    }
};

TEST_P(ToTheDoor, EveryWalkerReachesTheDoorWhateverStandsAroundIt) {
    const rl::Vec3 door{0, 0, 0};
    std::vector<rl::NavMeshAgent*> walkers;
    for (std::size_t i = 0; i < GetParam().walkers.size(); ++i) {
        walkers.push_back(passenger("Walker" + std::to_string(i), GetParam().walkers[i]));
    }
    for (std::size_t i = 0; i < GetParam().bystanders.size(); ++i) {
        passenger("Bystander" + std::to_string(i), GetParam().bystanders[i]);
    }
    for (rl::NavMeshAgent* w : walkers) {
        ASSERT_TRUE(w->SetDestination(door));
    }
    for (int quarter = 0; quarter < 4 * 15; ++quarter) {
        frames(15);
        for (rl::NavMeshAgent* w : walkers) {
            if (w->gameObject()->activeSelf() && distance(where(w), door) < 0.1f) {
                w->gameObject()->SetActive(false);
            }
        }
    }
    for (rl::NavMeshAgent* w : walkers) {
        EXPECT_FALSE(w->gameObject()->activeSelf())
            << w->gameObject()->name() << " still " << flatDistance(where(w), door) << " m from the door";
    }
}

const DoorCase kDoorCases[] = {
    {"OneMetreAwayWithSomeoneStandingNearby", {{0, 0, -1}}, {{3.5f, 0, 0.5f}}},
    {"PastThreeStandingAroundTheDoor", {{0, 0, -4}}, {{1.5f, 0, 0.5f}, {-2, 0, 1}, {2.5f, 0, -2}}},
    {"TwoSideBySideFromFiveMetres", {{-0.5f, 0, -5}, {0.5f, 0, -5}}, {}},
    {"FourInARowWithABystander", {{-3, 0, -6}, {-1, 0, -6}, {1, 0, -6}, {3, 0, -6}}, {{2, 0, 1.5f}}},
};
INSTANTIATE_TEST_SUITE_P(Crowd, ToTheDoor, ::testing::ValuesIn(kDoorCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(Square, DeactivatingAnAgentTakesItOutOfTheCrowdAndActivatingPutsItBack) {
    rl::NavMeshAgent* agent = walker("Passenger", {-10, 0, 0});
    rl::NavMeshAgent* other = walker("Other", {-10, 0, 5});
    agent->SetDestination({10, 0, 0});
    frames(30);
    const auto inCrowd = [&](const rl::NavMeshAgent* a) {
        const std::vector<rl::NavMeshAgent*> crowd = navigation->crowdAgents();
        return std::find(crowd.begin(), crowd.end(), a) != crowd.end();
    };
    ASSERT_TRUE(inCrowd(agent));
    ASSERT_TRUE(inCrowd(other));

    agent->gameObject()->SetActive(false);
    EXPECT_FALSE(inCrowd(agent));
    EXPECT_TRUE(inCrowd(other));
    EXPECT_FALSE(agent->isOnNavMesh());
    EXPECT_FALSE(agent->hasPath());
    const rl::Vec3 left = where(agent);
    frames(30);
    EXPECT_EQ(where(agent), left);

    // Back, it stands where its object is; it walks when sent.
    agent->gameObject()->transform().setPosition({0, 0, -5});
    agent->gameObject()->SetActive(true);
    EXPECT_TRUE(inCrowd(agent));
    EXPECT_TRUE(agent->isOnNavMesh());
    EXPECT_LT(flatDistance(where(agent), {0, 0, -5}), 1e-4f);
    frames(30);
    EXPECT_LT(flatDistance(where(agent), {0, 0, -5}), 1e-4f);
    ASSERT_TRUE(agent->SetDestination({5, 0, -5}));
    frames(300);
    EXPECT_LT(distance(where(agent), {5, 0, -5}), 0.1f);
}

TEST_F(Square, DisablingTheComponentAlsoTakesItOut) {
    rl::NavMeshAgent* agent = walker("Passenger", {-10, 0, 0});
    agent->SetDestination({10, 0, 0});
    frames(10);
    agent->setEnabled(false);
    EXPECT_TRUE(navigation->crowdAgents().empty());
    agent->setEnabled(true);
    EXPECT_EQ(navigation->crowdAgents().size(), 1u);
}

TEST_F(Square, DestroyedAgentsLeaveTheCrowd) {
    rl::NavMeshAgent* gone = walker("Gone", {-10, 0, 0});
    rl::NavMeshAgent* stays = walker("Stays", {-10, 0, 4});
    gone->SetDestination({10, 0, 0});
    stays->SetDestination({10, 0, 4});
    frames(10);
    world.destroy(gone->gameObject());
    frames(1);
    EXPECT_EQ(navigation->crowdAgents(), std::vector<rl::NavMeshAgent*>{stays});
    walkUntilStill(stays);
    EXPECT_LT(distance(where(stays), {10, 0, 4}), 0.1f);
}

TEST_F(Square, MoreAgentsThanTheCrowdFirstHoldsAllWalk) {
    const int count = navigation->settings().initialAgentCapacity + 6;
    std::vector<rl::NavMeshAgent*> agents;
    for (int i = 0; i < count; ++i) {
        const float x = -13.0f + 2.0f * static_cast<float>(i % 14);
        const float z = -13.0f + 2.0f * static_cast<float>(i / 14);
        agents.push_back(walker("P" + std::to_string(i), {x, 0, z}));
        agents.back()->SetDestination({x, 0, z + 1});
    }
    frames(1);
    EXPECT_EQ(navigation->crowdAgents().size(), static_cast<std::size_t>(count));
    frames(120);
    for (const rl::NavMeshAgent* agent : agents) {
        EXPECT_GT(where(agent).z, agent->destination().z - 0.5f) << agent->gameObject()->name();
    }
}

// A crossing of eight walkers, some stopping and walking on; every position of every frame.
std::vector<rl::Vec3> crossing() {
    rl::World world;
    backends::RecastNavigation navigation(world);
    rl::GameObject* ground = world.createObject("Square");
    ground->transform().setPosition({0, -0.1f, 0});
    ground->AddComponent<rl::NavMeshSource>()->size = {30, 0.2f, 30};
    std::vector<rl::NavMeshAgent*> agents;
    for (int i = 0; i < 8; ++i) {
        const float a = static_cast<float>(i) * rl::kPi / 4;
        rl::GameObject* o = world.createObject("P" + std::to_string(i));
        o->transform().setPosition({10 * std::cos(a), 0, 10 * std::sin(a)});
        agents.push_back(o->AddComponent<rl::NavMeshAgent>());
        agents.back()->speed = 2.0f + 0.25f * static_cast<float>(i);
        agents.back()->SetDestination({-10 * std::cos(a), 0, -10 * std::sin(a)});
    }
    std::vector<rl::Vec3> trace;
    for (int f = 0; f < 600; ++f) {
        if (f == 100) {
            agents[2]->isStopped = true;
        }
        if (f == 200) {
            agents[2]->isStopped = false;
            agents[5]->SetDestination({0, 0, 12});
        }
        world.frame();
        for (const rl::NavMeshAgent* agent : agents) {
            trace.push_back(agent->gameObject()->transform().position());
        }
    }
    return trace;
}

TEST(Determinism, TwoRunsOfTheSameCrowdGiveTheSamePositions) {
    const std::vector<rl::Vec3> first = crossing();
    const std::vector<rl::Vec3> second = crossing();
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        ASSERT_EQ(first[i], second[i]) << "position " << i;
    }
}

// Passengers under one parent: some never sent anywhere standing in the walkers' way, walkers that
// stop, drop their paths and walk on, the parent moved (far enough for them to go along, and later,
// when all stand, by a hair), a bystander moved by the game and then sent off, a source added (the
// surface rebuilt) and a height offset changed. Every frame's position, rotation, velocity and
// distance left of every agent.
std::vector<float> busyStop(bool reuseKnownResults) {
    rl::World world;
    backends::NavigationSettings settings;
    settings.reuseKnownResults = reuseKnownResults;
    backends::RecastNavigation navigation(world, settings);
    rl::GameObject* ground = world.createObject("Square");
    ground->transform().setPosition({0, -0.1f, 0});
    ground->AddComponent<rl::NavMeshSource>()->size = {30, 0.2f, 30};
    rl::GameObject* passengers = world.createObject("Passengers");
    Walkers walkers{world, passengers, {}};
    std::vector<rl::NavMeshAgent*>& agents = walkers.agents;
    const auto add = [&](const std::string& name, const rl::Vec3& at) { return walkers.add(name, at); };
    for (int i = 0; i < 3; ++i) {
        add("Bystander" + std::to_string(i),
            {-1.0f + static_cast<float>(i), 0, 0.3f * static_cast<float>(i)});
    }
    for (int i = 0; i < 4; ++i) {
        add("Walker" + std::to_string(i), {-6.0f + 0.9f * static_cast<float>(i), 0, -6})
            ->SetDestination({1.0f - 0.5f * static_cast<float>(i), 0, 7});
    }
    std::vector<float> trace;
    for (int f = 0; f < 700; ++f) {
        switch (f) {
        case 100:
            agents[3]->isStopped = true;
            break;
        case 150:
            agents[4]->ResetPath();
            break;
        case 200:
            agents[3]->isStopped = false;
            break;
        case 250:
            passengers->transform().setPosition({0.5f, 0, 0});
            break;
        case 300:
            agents[4]->SetDestination({-5, 0, 5});
            break;
        case 350:
            agents[0]->gameObject()->transform().setPosition({4, 0, 4});
            break;
        case 400:
            agents[1]->SetDestination({6, 0, -6});
            break;
        case 420: {
            rl::GameObject* step = world.createObject("Step");
            step->transform().setPosition({0, -0.1f, 20});
            step->AddComponent<rl::NavMeshSource>()->size = {10, 0.2f, 10};
            break;
        }
        case 450:
            agents[2]->baseOffset = 0.25f;
            break;
        case 650: // too little for them to go along: each is put back where it stands
            passengers->transform().setPosition({0.5005f, 0, 0});
            break;
        default:
            break;
        }
        world.frame();
        for (const rl::NavMeshAgent* agent : agents) {
            const rl::Transform& t = agent->gameObject()->transform();
            const rl::Vec3 p = t.position();
            const rl::Quat q = t.rotation();
            const rl::Vec3 v = agent->velocity();
            trace.insert(trace.end(),
                         {p.x, p.y, p.z, q.x, q.y, q.z, q.w, v.x, v.y, v.z, agent->remainingDistance()});
        }
    }
    return trace;
}

TEST(Determinism, SkippingWorkWhoseOutcomeIsKnownChangesNoPositionByABit) {
    const std::vector<float> reused = busyStop(true);
    const std::vector<float> workedOut = busyStop(false);
    ASSERT_EQ(reused.size(), workedOut.size());
    for (std::size_t i = 0; i < reused.size(); ++i) {
        // Bit for bit: an infinite distance left compares equal to itself, and -0 is told from 0.
        ASSERT_EQ(std::bit_cast<std::uint32_t>(reused[i]), std::bit_cast<std::uint32_t>(workedOut[i]))
            << "frame " << i / (7 * 11) << ", agent " << i / 11 % 7 << ", value " << i % 11;
    }
}

} // namespace

namespace {

// Passengers waiting at the stops of a square with crates on it (a surface of many polygons, so that
// long walks wait for Detour's path queue and paths get tidied): two groups standing apart, two
// standing too close (the crowd pushes them apart), a group stopped with its paths found, waiting for
// the bus, and walkers. One walker passes by a waiting group and stops next to it, then walks on; a
// waiting passenger grows (and then stands too close to its neighbour), another leaves (its object
// switched off) and comes back, one is moved by the game, one of the stopped walks on alone; then
// everyone waiting is sent across the square at once (the time each waited decides the order of their
// searches), the stopped walk on, and all stand where they arrive. One sent to an island it can't
// reach stands at the end of its partial path (which the crowd plans again now and then). Every frame's
// position, velocity and distance left of every agent, and how many agents rested in all.
struct StopsTrace {
    std::vector<float> values;
    std::vector<std::vector<std::uint32_t>> crowd; // each frame's crowd states, agent by agent
    int rested = 0;
};

StopsTrace waitingAtStops(bool reuseKnownResults) {
    rl::World world;
    backends::NavigationSettings settings;
    settings.reuseKnownResults = reuseKnownResults;
    backends::RecastNavigation navigation(world, settings);
    crateSquare(world, 60, 5);
    Walkers walkers{world, nullptr, {}};
    std::vector<rl::NavMeshAgent*>& agents = walkers.agents;
    const auto add = [&](const std::string& name, const rl::Vec3& at) { return walkers.add(name, at); };
    for (int i = 0; i < 4; ++i) { // the first stop: 0 to 3
        add("First" + std::to_string(i), {20.0f + 1.2f * static_cast<float>(i), 0, 20});
    }
    for (int i = 0; i < 3; ++i) { // the second stop: 4 to 6
        add("Second" + std::to_string(i), {-20.0f, 0, 20.0f + 1.5f * static_cast<float>(i)});
    }
    add("CloseA", {20, 0, -20}); // 7 and 8: too close together
    add("CloseB", {20.3f, 0, -20});
    rl::NavMeshAgent* passer = add("Passer", {-25, 0, -25}); // 9
    passer->SetDestination({21.8f, 0, 18.8f});
    rl::NavMeshAgent* walker = add("Walker", {-25, 0, 25}); // 10
    walker->SetDestination({25, 0, -25});
    for (int i = 0; i < 4; ++i) { // 11 to 14: waiting for the bus, their paths to its door found
        rl::NavMeshAgent* agent = add("Stopped" + std::to_string(i), {1.5f * static_cast<float>(i), 0, -27});
        agent->SetDestination({0, 0, 27});
        agent->isStopped = true;
    }
    // 15: sent to an island it can't reach, it stands at the nearest point (a partial path).
    rl::GameObject* island = world.createObject("Island");
    island->transform().setPosition({45, -0.1f, 0});
    island->AddComponent<rl::NavMeshSource>()->size = {8, 0.2f, 8};
    add("Stray", {25, 0, 0})->SetDestination({45, 0, 0});
    StopsTrace trace;
    for (int f = 0; f < 1600; ++f) {
        switch (f) {
        case 400:
            agents[1]->radius = 0.9f; // now within reach of its neighbour
            break;
        case 450:
            passer->SetDestination({-25, 0, -25});
            break;
        case 500:
            agents[5]->gameObject()->SetActive(false);
            break;
        case 560:
            agents[5]->gameObject()->SetActive(true);
            break;
        case 600:
            agents[6]->gameObject()->transform().setPosition({-18, 0, 24});
            break;
        case 650:
            agents[12]->isStopped = false;
            break;
        case 700:
            for (int i = 0; i < 9; ++i) {
                agents[static_cast<std::size_t>(i)]->SetDestination(
                    {-24.0f + 0.9f * static_cast<float>(i), 0, i % 2 == 0 ? -24.0f : 24.0f});
            }
            break;
        case 900:
            for (int i = 11; i < 15; ++i) {
                agents[static_cast<std::size_t>(i)]->isStopped = false;
            }
            break;
        default:
            break;
        }
        world.frame();
        trace.rested += navigation.restingAgentCount();
        for (const rl::NavMeshAgent* agent : agents) {
            const rl::Vec3 p = agent->gameObject()->transform().position();
            const rl::Vec3 v = agent->velocity();
            trace.values.insert(trace.values.end(),
                                {p.x, p.y, p.z, v.x, v.y, v.z, agent->remainingDistance()});
            trace.crowd.push_back(navigation.crowdStateBits(*agent));
        }
    }
    return trace;
}

TEST(Determinism, PassengersAtRestLeftOutOfTheCrowdsUpdateStandAndWalkAsIfUpdated) {
    const StopsTrace reused = waitingAtStops(true);
    const StopsTrace workedOut = waitingAtStops(false);
    EXPECT_GT(reused.rested, 1000); // the waiting groups rested most of the time
    EXPECT_EQ(workedOut.rested, 0);
    ASSERT_EQ(reused.values.size(), workedOut.values.size());
    for (std::size_t i = 0; i < reused.values.size(); ++i) {
        ASSERT_EQ(std::bit_cast<std::uint32_t>(reused.values[i]),
                  std::bit_cast<std::uint32_t>(workedOut.values[i]))
            << "frame " << i / (16 * 7) << ", agent " << i / 7 % 16 << ", value " << i % 7;
    }
    // And what the crowd keeps of each: its corridor, corners, neighbours and timers too.
    ASSERT_EQ(reused.crowd.size(), workedOut.crowd.size());
    for (std::size_t i = 0; i < reused.crowd.size(); ++i) {
        ASSERT_EQ(reused.crowd[i], workedOut.crowd[i]) << "frame " << i / 16 << ", agent " << i % 16;
    }
}

} // namespace

namespace {

// More passengers than Detour's neighbour search takes near one place: two long queues waiting
// beside a pavement (out of reach of those walking along it, but in the cells their search looks
// at, and looked at first), and a file of walkers going past them and on. Every frame's crowd state
// of every agent, and how many rested.
StopsTrace pastTheQueues(bool reuseKnownResults) {
    rl::World world;
    backends::NavigationSettings settings;
    settings.reuseKnownResults = reuseKnownResults;
    backends::RecastNavigation navigation(world, settings);
    rl::GameObject* ground = world.createObject("Square");
    ground->transform().setPosition({0, -0.1f, 0});
    ground->AddComponent<rl::NavMeshSource>()->size = {60, 0.2f, 60};
    std::vector<rl::NavMeshAgent*> agents;
    const auto add = [&](const rl::Vec3& at) {
        rl::GameObject* o = world.createObject("Passenger");
        o->transform().setPosition(at);
        rl::NavMeshAgent* agent = o->AddComponent<rl::NavMeshAgent>();
        agent->radius = 0.4f;
        agent->speed = 2.0f;
        agents.push_back(agent);
        return agent;
    };
    for (int i = 0; i < 6; ++i) {
        add({-16.0f + 1.2f * static_cast<float>(i), 0, 1.5f})
            ->SetDestination({26.0f + 1.2f * static_cast<float>(i), 0, 1.5f});
    }
    for (int i = 0; i < 26; ++i) {
        add({-15.0f + 1.2f * static_cast<float>(i), 0, -3.5f});
        add({-15.0f + 1.2f * static_cast<float>(i), 0, -5.0f});
    }
    StopsTrace trace;
    for (int f = 0; f < 1500; ++f) {
        world.frame();
        trace.rested += navigation.restingAgentCount();
        for (const rl::NavMeshAgent* agent : agents) {
            trace.crowd.push_back(navigation.crowdStateBits(*agent));
        }
    }
    return trace;
}

TEST(Determinism, PassengersAtRestAmongMoreThanDetourSearchesForStayIn) {
    const StopsTrace reused = pastTheQueues(true);
    const StopsTrace workedOut = pastTheQueues(false);
    EXPECT_GT(reused.rested, 10000); // the queues rested once the walkers had gone
    ASSERT_EQ(reused.crowd.size(), workedOut.crowd.size());
    for (std::size_t i = 0; i < reused.crowd.size(); ++i) {
        ASSERT_EQ(reused.crowd[i], workedOut.crowd[i]) << "frame " << i / 58 << ", agent " << i % 58;
    }
}

} // namespace

namespace {

// Passengers standing at two stops of a square with crates on it (so that long walks wait for
// Detour's path queue, and a search for a path to an island nobody reaches takes many updates) and
// a runner. Whenever all of them stand, the crowd's update has nothing to
// do and is left out, unless a request is still in the path queue: here three are left there, the
// runner's and two passengers' (reset, sent elsewhere, and switched off while their paths were
// being searched), and later walks ask the queue again. Every frame's position, velocity and
// distance left of every agent, its crowd state, how many updates were left out, and how many
// requests were left behind while being searched.
struct IdleTrace {
    StopsTrace stops;
    std::int64_t idle = 0;
    int leftBehindWhileSearched = 0;
};

IdleTrace idleWithRequestsLeftBehind(bool reuseKnownResults) {
    rl::World world;
    backends::NavigationSettings settings;
    settings.reuseKnownResults = reuseKnownResults;
    backends::RecastNavigation navigation(world, settings);
    crateSquare(world, 120, 10);
    // An island no walk reaches: a search for a path there looks at the whole square.
    rl::GameObject* island = world.createObject("Island");
    island->transform().setPosition({80, -0.1f, 0});
    island->AddComponent<rl::NavMeshSource>()->size = {8, 0.2f, 8};
    Walkers walkers{world, nullptr, {}};
    std::vector<rl::NavMeshAgent*>& agents = walkers.agents;
    const auto add = [&](const std::string& name, const rl::Vec3& at) { return walkers.add(name, at); };
    for (int i = 0; i < 4; ++i) { // the first stop: 0 to 3
        add("First" + std::to_string(i), {22.5f + 1.0f * static_cast<float>(i), 0, 18});
    }
    for (int i = 0; i < 3; ++i) { // the second stop: 4 to 6
        add("Second" + std::to_string(i), {-18.0f, 0, 22.5f + 1.5f * static_cast<float>(i)});
    }
    rl::NavMeshAgent* runner = add("Runner", {-55, 0, -55}); // 7
    IdleTrace trace;
    // Whether the agent waits for its path from the queue (its request is being searched).
    const auto searched = [&](const rl::NavMeshAgent* agent) {
        const std::vector<std::uint32_t> bits = navigation.crowdStateBits(*agent);
        return bits.size() > 2 && bits[2] == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
    };
    for (int f = 0; f < 1500; ++f) {
        switch (f) {
        case 100: // five long walks at once: the queue searches them in turn
            for (int i = 0; i < 4; ++i) {
                agents[static_cast<std::size_t>(i)]->SetDestination(
                    {-54.0f + 1.2f * static_cast<float>(i), 0, -54});
            }
            runner->SetDestination({55, 0, 55});
            break;
        case 101: // all called off, three of them reset, one sent elsewhere, one switched off
            for (int i = 0; i < 4; ++i) {
                trace.leftBehindWhileSearched += searched(agents[static_cast<std::size_t>(i)]) ? 1 : 0;
            }
            trace.leftBehindWhileSearched += searched(runner) ? 1 : 0;
            agents[0]->ResetPath();
            agents[1]->ResetPath();
            runner->ResetPath();
            agents[2]->SetDestination({24.5f, 0, 17});
            agents[3]->gameObject()->SetActive(false);
            break;
        case 150:
            agents[3]->gameObject()->SetActive(true);
            break;
        case 400: // to the island, and called off while searched
            agents[4]->SetDestination({80, 0, 0});
            agents[5]->SetDestination({80, 0, 1});
            break;
        case 401:
            trace.leftBehindWhileSearched += searched(agents[4]) ? 1 : 0;
            trace.leftBehindWhileSearched += searched(agents[5]) ? 1 : 0;
            agents[4]->ResetPath();
            agents[5]->ResetPath();
            break;
        case 700: // long walks again, through the queue
            agents[1]->SetDestination({-54, 0, -54});
            agents[5]->SetDestination({54, 0, -54});
            break;
        default:
            break;
        }
        world.frame();
        trace.stops.rested += navigation.restingAgentCount();
        for (const rl::NavMeshAgent* agent : agents) {
            const rl::Vec3 p = agent->gameObject()->transform().position();
            const rl::Vec3 v = agent->velocity();
            trace.stops.values.insert(trace.stops.values.end(),
                                      {p.x, p.y, p.z, v.x, v.y, v.z, agent->remainingDistance()});
            trace.stops.crowd.push_back(navigation.crowdStateBits(*agent));
        }
    }
    trace.idle = navigation.idleUpdateCount();
    return trace;
}

TEST(Determinism, CrowdUpdatesLeftOutWhileAllRestKeepThePathQueueAsUpdated) {
    const IdleTrace reused = idleWithRequestsLeftBehind(true);
    const IdleTrace workedOut = idleWithRequestsLeftBehind(false);
    EXPECT_GT(reused.idle, 100); // everyone stood for long stretches (debug builds check every other)
    EXPECT_EQ(workedOut.idle, 0);
    // Requests were left behind while the queue searched them (or had them waiting their turn).
    EXPECT_GE(reused.leftBehindWhileSearched, 3);
    EXPECT_EQ(reused.leftBehindWhileSearched, workedOut.leftBehindWhileSearched);
    ASSERT_EQ(reused.stops.values.size(), workedOut.stops.values.size());
    for (std::size_t i = 0; i < reused.stops.values.size(); ++i) {
        ASSERT_EQ(std::bit_cast<std::uint32_t>(reused.stops.values[i]),
                  std::bit_cast<std::uint32_t>(workedOut.stops.values[i]))
            << "frame " << i / (8 * 7) << ", agent " << i / 7 % 8 << ", value " << i % 7;
    }
    ASSERT_EQ(reused.stops.crowd.size(), workedOut.stops.crowd.size());
    for (std::size_t i = 0; i < reused.stops.crowd.size(); ++i) {
        ASSERT_EQ(reused.stops.crowd[i], workedOut.stops.crowd[i])
            << "frame " << i / 8 << ", agent " << i % 8;
    }
}

} // namespace
