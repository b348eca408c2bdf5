// Reachability probes as real GET requests to a server on 127.0.0.1, each on a worker thread of its
// own: answering, refusing, failing with 500, slower than the time-out; and the ads manager's checks
// with the server going away and coming back in the middle of a run.
#include "backends/net/HttpProbe.h"

#include "AdsManagerFixture.h"
#include "LocalServer.h"
#include "Pump.h"

namespace adstest {
namespace {

using Delivery = backends::HttpProbeOptions::Delivery;

enum class Server { Answers200, Answers204, Answers500, Refuses, TooSlow };

struct ProbeCase {
    const char* name;
    Server server;
    Delivery delivery;
    bool succeeds;
    const char* error; // the start of the failure's reason
};

class HttpProbeAnswers : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(HttpProbeAnswers, SucceedOnlyWhenTheServerAnswersWithoutAnError) {
    const ProbeCase& c = GetParam();
    rl::World world;
    LocalServer server{1};
    switch (c.server) {
    case Server::Answers200:
        break;
    case Server::Answers204:
        server.answer(204, "");
        break;
    case Server::Answers500:
        server.answer(500, "broken");
        break;
    case Server::Refuses:
        server.stop();
        break;
    case Server::TooSlow:
        server.answer(200, "{}", true);
        break;
    }
    backends::HttpProbeOptions options;
    options.url = server.url();
    options.timeout = std::chrono::milliseconds(300);
    options.delivery = c.delivery;
    backends::HttpProbe probes(world, options);

    const auto probe = probes.SendProbe(game::ProbeAddress::Main);
    EXPECT_FALSE(probe->isDone()); // never inside the call that sent it
    if (c.delivery == Delivery::NextFrame) {
        world.frame();
        EXPECT_TRUE(probe->isDone()); // the frame after, whatever the server took
    } else {
        settle(world, probe);
    }
    ASSERT_TRUE(probe->isDone());
    EXPECT_EQ(probe->succeeded(), c.succeeds);
    EXPECT_TRUE(probe->error().starts_with(c.error)) << probe->error();
    EXPECT_EQ(probe->address(), server.url());
    server.stop(); // lets a held answer go
}

INSTANTIATE_TEST_SUITE_P(
    Servers, HttpProbeAnswers,
    ::testing::Values(
        ProbeCase{"Answers", Server::Answers200, Delivery::AsAnswered, true, ""},
        ProbeCase{"AnswersNextFrame", Server::Answers200, Delivery::NextFrame, true, ""},
        ProbeCase{"NoContent", Server::Answers204, Delivery::AsAnswered, true, ""},
        ProbeCase{"ServerError", Server::Answers500, Delivery::AsAnswered, false, "answered HTTP 500"},
        ProbeCase{"ServerErrorNextFrame", Server::Answers500, Delivery::NextFrame, false,
                  "answered HTTP 500"},
        ProbeCase{"Refused", Server::Refuses, Delivery::AsAnswered, false, "no answer"},
        ProbeCase{"RefusedNextFrame", Server::Refuses, Delivery::NextFrame, false, "no answer"},
        ProbeCase{"SlowerThanTheTimeOut", Server::TooSlow, Delivery::AsAnswered, false, "no answer"},
        ProbeCase{"SlowerThanTheTimeOutNextFrame", Server::TooSlow, Delivery::NextFrame, false, "no answer"}),
    [](const ::testing::TestParamInfo<ProbeCase>& p) { return std::string(p.param.name); });

TEST(HttpProbe, ProbesInFlightTogetherEachGetTheirOwnAnswerAndTheSecondAddressDefaultsToTheMain) {
    rl::World world;
    LocalServer server{1};
    server.delayAnswers(std::chrono::milliseconds(50));
    backends::HttpProbe probes(world,
                               {server.url(), "", std::chrono::milliseconds(2000), Delivery::AsAnswered});
    EXPECT_EQ(probes.address(game::ProbeAddress::Second), server.url());
    std::vector<std::shared_ptr<game::ProbeRequest>> sent;
    for (int i = 0; i < 4; ++i) {
        sent.push_back(probes.SendProbe(i % 2 ? game::ProbeAddress::Second : game::ProbeAddress::Main));
    }
    EXPECT_EQ(probes.inFlight(), 4u);
    for (const auto& p : sent) {
        settle(world, p);
        EXPECT_TRUE(p->succeeded());
    }
    EXPECT_EQ(server.hits(), 4);
    EXPECT_EQ(probes.sent(), 4);
    EXPECT_EQ(probes.inFlight(), 0u);
}

TEST(HttpProbe, WithoutAnAddressAProbeFailsOnTheNextFrame) {
    rl::World world;
    backends::HttpProbe probes(world, {});
    const auto probe = probes.SendProbe(game::ProbeAddress::Main);
    world.frame();
    ASSERT_TRUE(probe->isDone());
    EXPECT_FALSE(probe->succeeded());
}

TEST(HttpProbe, DestroyedWithAProbeUnderWayWaitsForItsThread) {
    LocalServer server{1};
    server.answer(200, "{}", true);
    {
        rl::World world;
        backends::HttpProbe probes(world,
                                   {server.url(), "", std::chrono::milliseconds(200), Delivery::AsAnswered});
        probes.SendProbe(game::ProbeAddress::Main);
    }
    server.stop();
}

// The ads manager asks a real server: it goes away in the middle of a run (the port refuses), the
// game freezes behind the panel, a retry while it is away fails, and once it is back a retry runs
// the game again.
class ManagerOverHttp : public AdsManagerTest {
public:
    ManagerOverHttp()
        : probes(world, {server.url(), "", std::chrono::milliseconds(500), Delivery::NextFrame}) {
        world.provide<game::ReachabilityProbe>(&probes);
        retryPanel = world.createObject("Retry", manager->gameObject());
        waitPopUp = world.createObject("Wait", manager->gameObject());
        retryPanel->SetActive(false);
        waitPopUp->SetActive(false);
        manager->RetryPanel = retryPanel;
        manager->ResoponseWaitPopUp = waitPopUp;
    }
    LocalServer server{1};
    backends::HttpProbe probes;
    rl::GameObject* retryPanel = nullptr;
    rl::GameObject* waitPopUp = nullptr;
};

TEST_F(ManagerOverHttp, TheNetworkGoesAndComesBackInTheMiddleOfARun) {
    arrive();
    world.runSeconds(8.5); // one probe answered
    EXPECT_EQ(server.hits(), 2);
    EXPECT_FALSE(manager->noInternet);

    server.stop();
    world.runSeconds(5.0);
    EXPECT_TRUE(manager->noInternet);
    EXPECT_TRUE(retryPanel->activeSelf());
    EXPECT_FLOAT_EQ(world.timeScale(), 0.0f);
    EXPECT_TRUE(logged("Tarvin Network not working"));

    manager->CheckInternetAgain();
    world.runSeconds(2.2);
    EXPECT_TRUE(retryPanel->activeSelf());
    EXPECT_FLOAT_EQ(world.timeScale(), 0.0f);

    LocalServer back{1};
    probes.setAddresses(back.url());
    manager->CheckInternetAgain();
    world.runSeconds(2.2);
    EXPECT_FALSE(manager->noInternet);
    EXPECT_FALSE(retryPanel->activeSelf());
    EXPECT_FALSE(waitPopUp->activeSelf());
    EXPECT_FLOAT_EQ(world.timeScale(), 1.0f);
    EXPECT_TRUE(logged("Tarvin Network working"));
    EXPECT_EQ(back.hits(), 1);
}

} // namespace
} // namespace adstest
